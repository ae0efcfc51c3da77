// The names every ready-made vehicle reads from the virtual input layer, and the hook through
// which the game tells these components which vehicle the player drives right now. The
// on-screen panels, the keyboard and game-controller bindings and the autopilot all feed the
// same names, so the player and the autopilot drive the vehicles the same way.
#pragma once
#include <functional>

#include "platform/object/object.h"

namespace ir::vehicle_input {

// Axes, -1..1. One panel is shown at a time, so the robot's joystick, the car's pedals and
// the aeroplane's joystick may share an axis; the aeroplane's pitch has its own ("Pitch",
// aeroplane.h).
inline constexpr const char* kHorizontal = "Horizontal";  // steer right / roll right / walk right
inline constexpr const char* kVertical = "Vertical";      // throttle / walk forward
inline constexpr const char* kYaw = "Yaw";                // aeroplane rudder, right positive
inline constexpr const char* kThrottle = "Throttle";      // aeroplane throttle rate, up positive

// Buttons of the car control panel (held state).
inline constexpr const char* kAccelerate = "Accelerate";
inline constexpr const char* kBrake = "Brake";  // brakes; held at a standstill it reverses
inline constexpr const char* kSteerLeft = "SteerLeft";
inline constexpr const char* kSteerRight = "SteerRight";
inline constexpr const char* kHandbrake = "Handbrake";

// Buttons of the aeroplane panel (held state); "Brake" doubles as wheel brakes and air brakes.
inline constexpr const char* kThrottleUp = "ThrottleUp";
inline constexpr const char* kThrottleDown = "ThrottleDown";

// Character.
inline constexpr const char* kJump = "Jump";  // pressed this frame

// Look values fed by the touch look pad and a right stick: degrees-ish units per frame.
inline constexpr const char* kLookX = "Mouse X";
inline constexpr const char* kLookY = "Mouse Y";

}  // namespace ir::vehicle_input

namespace ir {

// Which object the player controls now. The game installs this once (its mission director
// knows the active vehicle); the car camera rig's re-target reads it. Without a source, the
// re-target falls back to the first active car whose control is enabled.
using ActiveVehicleSource = std::function<Object*()>;
void setActiveVehicleSource(ActiveVehicleSource source);
// The source's answer, or nullptr when no source is installed.
Object* activeVehicle();

}  // namespace ir

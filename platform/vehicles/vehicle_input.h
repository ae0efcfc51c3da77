// The names every ready-made vehicle reads from the virtual input layer, and the hook through
// which the game tells these components which vehicle the player drives right now. The
// on-screen panels, the keyboard and game-controller bindings and the autopilot all feed the
// same names, so the player and the autopilot drive the vehicles the same way.
#pragma once
#include <functional>

#include "platform/object/object.h"

namespace ir::vehicle_input {

// Axes, -1..1. The robot's joystick and the aeroplane's roll share "Horizontal"; each vehicle
// reads its own names otherwise, so a key reaches a vehicle one way.
inline constexpr const char* kHorizontal = "Horizontal";  // roll right / walk right
inline constexpr const char* kVertical = "Vertical";      // walk forward
inline constexpr const char* kYaw = "Yaw";                // aeroplane rudder, right positive
inline constexpr const char* kThrottle = "Throttle";      // aeroplane throttle rate, up positive

// The car's own analog axes, -1..1 (a controller's left stick, the autopilot): steer right
// positive; pedal forward accelerates, back brakes.
inline constexpr const char* kSteer = "Steer";
inline constexpr const char* kPedal = "Pedal";

// Buttons of the car control panel (held state).
inline constexpr const char* kAccelerate = "Accelerate";
inline constexpr const char* kBrake = "Brake";  // brakes; held at a standstill it reverses
inline constexpr const char* kSteerLeft = "SteerLeft";
inline constexpr const char* kSteerRight = "SteerRight";
inline constexpr const char* kHandbrake = "Handbrake";

// Buttons of the aeroplane panel (held state); "AirBrake" is its wheel and air brake.
inline constexpr const char* kThrottleUp = "ThrottleUp";
inline constexpr const char* kThrottleDown = "ThrottleDown";
inline constexpr const char* kAirBrake = "AirBrake";
// The aeroplane's pitch axis, -1..1, nose up positive. Apart from "Vertical" so that the keys
// and stick that walk the robot and drive the car never reach the elevator while W/S are the
// aeroplane's throttle.
inline constexpr const char* kPitch = "Pitch";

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

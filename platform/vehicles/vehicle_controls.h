// What the player asks of a vehicle this frame, filled from virtual input names only: the
// on-screen panels, the binding table (keys and controllers) and the autopilot feed the same
// names, so every source reaches a vehicle one way.
#pragma once
#include <algorithm>

#include "platform/input/input.h"
#include "platform/vehicles/vehicle_input.h"

namespace ir {

struct DriveControls {
    float steer = 0;   // -1..1, right positive
    float accel = 0;   // 0..1
    float brake = 0;   // 0..1; held at a standstill the car reverses
    bool handbrake = false;
};

struct FlightControls {
    float roll = 0, pitch = 0, yaw = 0;  // -1..1: roll right, nose up, rudder right
    float throttle = 0;                  // rate, -1..1
    bool brake = false;
};

struct WalkControls {
    float horizontal = 0, vertical = 0;  // -1..1: right, forward
    bool jump = false;                   // pressed this frame
};

namespace vehicle_input {

inline float held(const InputSystem& in, const char* name) { return in.getButton(name) ? 1.0f : 0.0f; }

// The car panel's buttons and the car's axes.
inline DriveControls readDrive(const InputSystem& in) {
    const float pedal = in.getAxis(kPedal);
    DriveControls c;
    c.steer = std::clamp(in.getAxis(kSteer) + held(in, kSteerRight) - held(in, kSteerLeft), -1.0f, 1.0f);
    c.accel = std::clamp(std::max(pedal, 0.0f) + held(in, kAccelerate), 0.0f, 1.0f);
    c.brake = std::clamp(std::max(-pedal, 0.0f) + held(in, kBrake), 0.0f, 1.0f);
    c.handbrake = in.getButton(kHandbrake);
    return c;
}

inline FlightControls readFlight(const InputSystem& in) {
    FlightControls c;
    c.roll = std::clamp(in.getAxis(kHorizontal), -1.0f, 1.0f);
    c.pitch = std::clamp(in.getAxis(kPitch), -1.0f, 1.0f);
    c.yaw = std::clamp(in.getAxis(kYaw), -1.0f, 1.0f);
    c.throttle = std::clamp(in.getAxis(kThrottle) + held(in, kThrottleUp) - held(in, kThrottleDown), -1.0f, 1.0f);
    c.brake = in.getButton(kAirBrake);
    return c;
}

inline WalkControls readWalk(const InputSystem& in) {
    WalkControls c;
    c.horizontal = std::clamp(in.getAxis(kHorizontal), -1.0f, 1.0f);
    c.vertical = std::clamp(in.getAxis(kVertical), -1.0f, 1.0f);
    c.jump = in.getButtonDown(kJump);
    return c;
}

}  // namespace vehicle_input
}  // namespace ir

// What the mission core asks of avatar components that live in the avatars module (which
// depends on the core, not the other way round). The avatars implement these interfaces and the
// core finds them with getComponent, so the compiler checks every call it makes upward.
#pragma once
#include "platform/object/object.h"

namespace core {

class CameraTargetSource {
public:
    virtual ~CameraTargetSource() = default;
    // The follow camera's target for this avatar: for the robot the first child of its
    // dummyUperRotation, for the ship its shipCamTarget. nullptr when not set up.
    virtual ir::Transform* followCameraTarget() const = 0;
};

// The walking robot's own controller (PlayerController): its presence makes a vehicle the robot
// for the transformation, the death animation and the enemies that run it down.
class RobotAvatar : public CameraTargetSource {
public:
    // The shooting level's weapons: the shoulder camera, the fire and missile buttons.
    virtual void activateShootingMode() = 0;
    // The controller itself on or off (the transformation switches it off while the car drives).
    virtual void setControllerEnabled(bool on) = 0;
};

// The ship's movement (ShipMovement): its presence makes a vehicle the ship.
class ShipAvatar : public CameraTargetSource {};

// A car's engine sound (VehicleSoundController), switched with control of the car.
class EngineSound {
public:
    virtual ~EngineSound() = default;
    virtual void setSoundEnabled(bool on) = 0;
};

}  // namespace core

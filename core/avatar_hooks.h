// What the mission core reads from avatar components that live in the avatars module (which
// depends on the core, not the other way round). The robot's PlayerController and the ship's
// ShipMovement implement CameraTargetSource; the core finds it with getComponent.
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

}  // namespace core

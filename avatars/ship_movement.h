// The ship the player steers: pushed along its forward axis while the throttle slider is open,
// or while the "ShipForward" button is held, turned by the "Left" and "Right" buttons while
// moving, with four wake effects.
#pragma once

#include "core/avatar_hooks.h"
#include "platform/object/reflect.h"
#include "platform/particles/particles.h"
#include "platform/physics/physics.h"

namespace avatars {

class ShipMovement : public ir::Behaviour, public core::ShipAvatar {
    IR_COMPONENT(ShipMovement)
public:
    float speed = 0;  // forward acceleration, units/s², while moving
    float accel = 0.2f;
    float rotSpeed = 5;  // degrees per second
    float maxSpeed = 5;
    float frwd = 0;  // the throttle value of the last physics step
    bool isPressed = false;
    ir::Handle<ir::ParticleSystem> waterFXLeft;
    ir::Handle<ir::ParticleSystem> waterFXLeft1;
    ir::Handle<ir::ParticleSystem> waterFXRight;
    ir::Handle<ir::ParticleSystem> waterFXRight1;
    ir::Handle<ir::Object> shipCamTarget;

    void start() override;
    void fixedUpdate() override;
    static void reflect(ir::Reflector<ShipMovement>& r);

    ir::Transform* followCameraTarget() const override;
    bool isMoving() const { return shipMoving; }

private:
    void updateWake();
    bool shipMoving = false;
    ir::Handle<ir::Rigidbody> rb;
};

}  // namespace avatars

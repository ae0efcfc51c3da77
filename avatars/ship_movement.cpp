// Ship throttle, steering and wake.
#include "avatars/ship_movement.h"

#include "core/kit.h"
#include "core/vocabulary.h"
#include "platform/input/input.h"
#include "screens/ui_manager.h"

using namespace ir;

namespace avatars {

// Drives the ship once per physics step: the throttle and buttons decide whether it is moving, a
// moving ship is pushed and turned, and then the four wake effects are matched to that state.
// shipMoving carries the decision from fixedUpdate to updateWake. start has to come first, because
// the push goes through the rigid body it looks up.
void ShipMovement::start() { rb = getComponent<Rigidbody>(); }

Transform* ShipMovement::followCameraTarget() const {
    // Null is an ordinary answer, since reflect lets shipCamTarget stay empty.
    return shipCamTarget ? &shipCamTarget->transform() : nullptr;
}

void ShipMovement::fixedUpdate() {
    InputSystem& in = input(world());
    const screens::UIManager* screens = screens::UIManager::of(core::director());
    if (!screens) throw MissingReference("the director has no mission screens");
    frwd = screens->shipfrwdValue;
    // Any open throttle gives the same push: the slider opens or closes it, it does not scale.
    // The ship takes orders only while the player is in control (not in the briefing, not dead).
    shipMoving = core::director().playerInControl() && (frwd != 0 || in.getButton(core::inputs::ShipForward));
    if (shipMoving) {
        const float dt = world().time().deltaTime;
        // VelocityChange ignores mass, so dt makes speed an acceleration: speed 10 in a 0.02 s
        // step adds 0.2 units/s.
        rb->addForce(transform().forward() * speed * dt, ForceMode::VelocityChange);
        // Left wins when both buttons are held.
        if (in.getButton(core::inputs::Left))
            transform().rotate({0, -rotSpeed * dt, 0}, Space::Self);
        else if (in.getButton(core::inputs::Right))
            transform().rotate({0, rotSpeed * dt, 0}, Space::Self);
    }
    // Runs outside the branch so that a ship which has just stopped also loses its wake.
    updateWake();
}

void ShipMovement::updateWake() {
    ParticleSystem* wake[] = {waterFXLeft.get(), waterFXRight.get(), waterFXLeft1.get(),
                              waterFXRight1.get()};
    bool anyPlaying = false, anyStopped = false;
    for (auto* w : wake) {
        if (!w) throw MissingReference(object().path() + ": a wake effect is not set");
        (w->isPlaying() ? anyPlaying : anyStopped) = true;
    }
    // A mixed set restarts all four effects; when they already agree with shipMoving, nothing is
    // called.
    if (shipMoving && anyStopped)
        for (auto* w : wake) w->play();
    else if (!shipMoving && anyPlaying)
        for (auto* w : wake) w->stop();
}

void ShipMovement::reflect(Reflector<ShipMovement>& r) {
    r.referencesRequired()
        .field("speed", &ShipMovement::speed)
        .field("accel", &ShipMovement::accel)
        .field("rotSpeed", &ShipMovement::rotSpeed)
        .field("maxSpeed", &ShipMovement::maxSpeed)
        .field("frwd", &ShipMovement::frwd)
        .field("isPressed", &ShipMovement::isPressed)
        .field("waterFXLeft", &ShipMovement::waterFXLeft)
        .field("waterFXLeft1", &ShipMovement::waterFXLeft1)
        .field("waterFXRight", &ShipMovement::waterFXRight)
        .field("waterFXRight1", &ShipMovement::waterFXRight1)
        .field("shipCamTarget", &ShipMovement::shipCamTarget, FieldFlag::MayBeEmpty);
}

}  // namespace avatars

// Engine audio gate, pitch by speed, and ramming ground enemies.
#include "avatars/vehicle_sound.h"

#include "combat/combat_rules.h"
#include "combat/enemies.h"
#include "core/kit.h"
#include "core/vehicle_kind.h"
#include "core/vocabulary.h"
#include "platform/vehicles/car_controller.h"

#include <algorithm>

using namespace ir;
using core::need;

namespace avatars {

namespace {
constexpr float kRamSpeed = 10;  // the car controller's speed value a run-down needs to exceed
}

void VehicleSoundController::start() {
    myAudio = getComponent<AudioSource>();
    rb = getComponent<Rigidbody>();
    directionalArrow->setActive(true);
}

void VehicleSoundController::update() {
    core::GameManager& gm = core::director();
    // Only while the player drives some car; otherwise every car keeps its last audio state.
    if (gm.activePlayer && core::vehicleKindOf(*gm.activePlayer) == core::VehicleKind::Car) {
        if (gm.carAudio) {
            myAudio->setEnabled(true);
            if (engineStartSound && engineStart) {
                engineStart = false;
                myAudio->playOneShot(engineStartSound);
            }
        } else {
            myAudio->setEnabled(false);
        }
    }
    myAudio->pitch = pitchAt(glm::length(rb->velocity()));
}

// Without gears linear and unclamped: below minVelocity the pitch falls under minPitch. With
// them first gear sweeps from idle and each later gear from 45 % to all of its top pitch; the top rises from 60 % of the range
// in first gear to maxPitch in the last, which goes on rising past maxVelocity.
float VehicleSoundController::pitchAt(float v) const {
    const float f = (v - minVelocity) / (maxVelocity - minVelocity);
    if (gears <= 1) return minPitch + f * (maxPitch - minPitch);
    const float band = std::max(f, 0.0f) * float(gears);
    const int gear = std::min(int(band), gears - 1);
    const float within = band - float(gear);
    const float rev = gear == 0 ? within : 0.45f + 0.55f * within;  // first gear from idle
    const float top = 0.6f + 0.4f * float(gear) / float(gears - 1);
    return minPitch + (maxPitch - minPitch) * top * rev;
}

void VehicleSoundController::fixedUpdate() {
    if (auto* car = getComponent<CarController>()) speedIntoStep = car->currentSpeed();
}

void VehicleSoundController::onCollisionEnter(const Collision& collision) {
    playImpact(collision);
    Object& other = core::hitObject(collision);
    if (!other.compareTag(core::tags::Enemy)) return;
    need<CarController>(*this);
    const float speed = speedIntoStep;
    if (!(speed > kRamSpeed)) return;
    need<Animator>(other).setTrigger(core::anim::HitByCar);
    if (auto* turret = combat::enemyComponentFor<combat::EnemyFireGrounded>(other, core::tags::Enemy))
        turret->ReduceEnemyHealth(speed);
}

void VehicleSoundController::playImpact(const Collision& collision) {
    const float hit = glm::length(collision.relativeVelocity);
    if (!impactSound || !(hit >= impactSpeed) || !myAudio.get()) return;
    myAudio->playOneShot(impactSound, std::clamp(hit / (impactSpeed * 4), 0.25f, 1.0f));
}

void VehicleSoundController::reflect(Reflector<VehicleSoundController>& r) {
    r.referencesRequired()
        .field("rb", &VehicleSoundController::rb, FieldFlag::MayBeEmpty)
        .field("minPitch", &VehicleSoundController::minPitch)
        .field("maxPitch", &VehicleSoundController::maxPitch)
        .field("minVelocity", &VehicleSoundController::minVelocity)
        .field("maxVelocity", &VehicleSoundController::maxVelocity)
        .field("gears", &VehicleSoundController::gears)
        .field("engineStartSound", &VehicleSoundController::engineStartSound)
        .field("impactSound", &VehicleSoundController::impactSound)
        .field("impactSpeed", &VehicleSoundController::impactSpeed)
        .field("directionalArrow", &VehicleSoundController::directionalArrow);
}

}  // namespace avatars

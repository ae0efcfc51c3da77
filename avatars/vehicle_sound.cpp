// Engine audio gate, pitch by speed, and ramming ground enemies.
#include "avatars/vehicle_sound.h"

#include "combat/combat_rules.h"
#include "combat/enemies.h"
#include "core/kit.h"
#include "core/vehicle_kind.h"
#include "core/vocabulary.h"
#include "platform/vehicles/car_controller.h"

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
    // Linear and unclamped: below minVelocity the pitch falls under minPitch.
    const float v = glm::length(rb->velocity());
    myAudio->pitch = minPitch + (v - minVelocity) * (maxPitch - minPitch) / (maxVelocity - minVelocity);
}

void VehicleSoundController::fixedUpdate() {
    if (auto* car = getComponent<CarController>()) speedIntoStep = car->currentSpeed();
}

void VehicleSoundController::onCollisionEnter(const Collision& collision) {
    Object& other = core::hitObject(collision);
    if (!other.compareTag(core::tags::Enemy)) return;
    need<CarController>(*this);
    const float speed = speedIntoStep;
    if (!(speed > kRamSpeed)) return;
    need<Animator>(other).setTrigger(core::anim::HitByCar);
    if (auto* turret = combat::enemyComponentFor<combat::EnemyFireGrounded>(other, core::tags::Enemy))
        turret->ReduceEnemyHealth(speed);
}

void VehicleSoundController::reflect(Reflector<VehicleSoundController>& r) {
    r.referencesRequired()
        .field("rb", &VehicleSoundController::rb, FieldFlag::MayBeEmpty)
        .field("minPitch", &VehicleSoundController::minPitch)
        .field("maxPitch", &VehicleSoundController::maxPitch)
        .field("minVelocity", &VehicleSoundController::minVelocity)
        .field("maxVelocity", &VehicleSoundController::maxVelocity)
        .field("engineStartSound", &VehicleSoundController::engineStartSound)
        .field("directionalArrow", &VehicleSoundController::directionalArrow);
}

}  // namespace avatars

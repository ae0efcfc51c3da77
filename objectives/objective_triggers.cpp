// Parking, refuelling and ring-remover volumes.
#include "objectives/objective_triggers.h"

#include "avatars/ship_movement.h"
#include "avatars/vehicle_sound.h"
#include "core/kit.h"
#include "core/vocabulary.h"
#include "platform/log/log.h"
#include "platform/vehicles/aeroplane.h"
#include "platform/vehicles/car_controller.h"

using namespace ir;
namespace tags = core::tags;
using core::director;
using core::reportObjective;

namespace objectives {

namespace {
// A parked vehicle keeps its place: the car is made kinematic, the ship and aeroplane lose
// their movement components. A vehicle of no known kind is left as it is.
void freezeVehicle(Object& vehicle) {
    if (auto* car = vehicle.getComponent<CarController>()) {
        core::need<Rigidbody>(vehicle).setKinematic(true);
        car->controlEnabled = false;
    } else if (auto* ship = vehicle.getComponent<avatars::ShipMovement>()) {
        ship->setEnabled(false);
    } else if (auto* plane = vehicle.getComponent<AeroplaneController>()) {
        plane->setEnabled(false);
        if (auto* user = vehicle.getComponent<AeroplaneUserControl>()) user->setEnabled(false);
    }
}
}  // namespace

// --- CheckParkingSpot ----------------------------------------------------------------------

void CheckParkingSpot::onTriggerEnter(Collider& other) {
    if (other.compareTag(tags::Player)) {
        OnSpot = true;
        invoke(&CheckParkingSpot::Park, 2);  // every entry schedules its own check
    }
    if (other.compareTag(tags::CharPlayer)) reportObjective();  // the robot parks at once
}

void CheckParkingSpot::onTriggerExit(Collider& other) {
    if (other.compareTag(tags::Player)) OnSpot = false;
}

void CheckParkingSpot::Park() {
    // The only test is that a vehicle is still inside when the check comes due.
    if (!OnSpot) return;
    OnSpot = false;
    core::GameManager& gm = director();
    Object& vehicle = gm.activePlayer.require();
    freezeVehicle(vehicle);
    if (parkInDummy) {
        gm.parkCount += 1;
        vehicle.transform().setParent(&gm.dummyTruck->transform(), true);
        vehicle.transform().setPosition(transform().position());
        vehicle.transform().setLocalEulerAngles({0, 0, 0});
    }
    if (auto* sound = vehicle.getComponent<avatars::VehicleSoundController>())
        sound->directionalArrow->setActive(false);
    invoke(&CheckParkingSpot::NewObjective, 0.6f);
}

void CheckParkingSpot::NewObjective() {
    if (!once) return;
    once = false;
    core::GameManager& gm = director();
    if (gm.parkCount == 2) gm.dummyTruck->setActive(false);  // both cars ride away with it
    reportObjective();
}

void CheckParkingSpot::reflect(Reflector<CheckParkingSpot>& r) {
    r.field("parkInDummy", &CheckParkingSpot::parkInDummy)
        .method("Park", &CheckParkingSpot::Park)
        .method("NewObjective", &CheckParkingSpot::NewObjective);
}

// --- RefeulingAnim -------------------------------------------------------------------------

void RefeulingAnim::onTriggerEnter(Collider& other) {
    if (!other.compareTag(tags::Player)) return;
    OnSpot = true;
    logInfo("Checking");
    invoke(&RefeulingAnim::CheckRefeul, 2);
}

void RefeulingAnim::CheckRefeul() {
    // No leave handler: a vehicle that drove off within the 2 s is still snapped back.
    if (!OnSpot) return;
    OnSpot = false;
    director().activePlayer->transform().setPositionAndRotation(transform().position(),
                                                                transform().rotation());
}

void RefeulingAnim::NewObjective() {
    if (!once) return;
    once = false;
    logInfo("NewObjectives");
    reportObjective();
}

void RefeulingAnim::reflect(Reflector<RefeulingAnim>& r) {
    r.method("CheckRefeul", &RefeulingAnim::CheckRefeul)
        .method("NewObjective", &RefeulingAnim::NewObjective);
}

// --- DestroyRingsChallenge -----------------------------------------------------------------

void DestroyRingsChallenge::onTriggerEnter(Collider& other) {
    if (!other.compareTag(tags::Rings) || !once) return;
    once = false;
    Destroy(other.object());
}

void DestroyRingsChallenge::reflect(Reflector<DestroyRingsChallenge>& r) {
    r.field("once", &DestroyRingsChallenge::once);
}

}  // namespace objectives

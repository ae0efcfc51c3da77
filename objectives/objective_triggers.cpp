// Parking, refuelling and ring-remover volumes.
#include "objectives/objective_triggers.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "avatars/ship_movement.h"
#include "avatars/vehicle_sound.h"
#include "core/kit.h"
#include "core/vehicle_kind.h"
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

// The corners of the vehicle's footprint in world space: its solid box colliders' corners
// (exact, turned with the vehicle), and the bounding boxes of any other solid colliders. A
// vehicle without colliders is the point it stands on.
std::vector<glm::vec3> footprint(Object& vehicle) {
    std::vector<glm::vec3> corners;
    auto add = [&](auto& self, Object& o) -> void {
        if (!o.activeInHierarchy()) return;
        for (Collider* c : o.getComponents<Collider>()) {
            if (c->isTrigger || !c->enabled()) continue;
            if (auto* box = dynamic_cast<BoxCollider*>(c)) {
                const glm::vec3 h = box->size * 0.5f;
                for (int i = 0; i < 8; ++i)
                    corners.push_back(o.transform().transformPoint(
                        box->center + glm::vec3(i & 1 ? h.x : -h.x, i & 2 ? h.y : -h.y, i & 4 ? h.z : -h.z)));
            } else {
                const Bounds b = c->bounds();
                for (int i = 0; i < 4; ++i)
                    corners.push_back({i & 1 ? b.max().x : b.min().x, b.center.y, i & 2 ? b.max().z : b.min().z});
            }
        }
        for (Transform* child : o.transform().children()) self(self, child->object());
    };
    add(add, vehicle);
    if (corners.empty()) corners.push_back(vehicle.transform().position());
    return corners;
}
}  // namespace

// Every corner of the footprint lies inside the bay's box, seen from above (height is not
// asked: a tall vehicle in a low volume is still parked).
bool footprintInside(Object& vehicle, const BoxCollider& bay) {
    const Transform& t = bay.transform();
    const glm::vec3 half = bay.size * 0.5f;
    for (const glm::vec3& corner : footprint(vehicle)) {
        const glm::vec3 p = t.inverseTransformPoint(corner) - bay.center;
        if (std::abs(p.x) > half.x || std::abs(p.z) > half.z) return false;
    }
    return true;
}

float horizontalSpeedKmh(const Object& vehicle) {
    const auto* rb = vehicle.getComponent<Rigidbody>();
    if (!rb || rb->isKinematic) return 0;
    const glm::vec3 v = rb->velocity();
    return glm::length(glm::vec2(v.x, v.z)) * 3.6f;
}

// --- CheckParkingSpot ----------------------------------------------------------------------

void CheckParkingSpot::onTriggerEnter(Collider& other) {
    if (other.compareTag(tags::Player)) {
        ++m_touching;
        OnSpot = true;
    }
    if (other.compareTag(tags::CharPlayer)) reportObjective();  // the robot parks at once
}

void CheckParkingSpot::onTriggerExit(Collider& other) {
    if (!other.compareTag(tags::Player)) return;
    m_touching = std::max(0, m_touching - 1);
    OnSpot = m_touching > 0;
}

void CheckParkingSpot::fixedUpdate() { count(world().time().deltaTime); }

// One physics step of the count: it grows while the active vehicle is wholly inside and slow,
// and starts again from nothing the moment either fails.
void CheckParkingSpot::count(float dt) {
    core::GameManager* gm = core::GameManager::instance.get();
    Object* vehicle = gm ? gm->activePlayer.get() : nullptr;
    if (m_parked || !once || !OnSpot || !vehicle || !vehicle->compareTag(tags::Player)) {
        m_stayed = 0;
        publish(false, false, false);
        return;
    }
    const auto* bay = getComponent<BoxCollider>();
    const bool whole = bay && footprintInside(*vehicle, *bay);
    // A car must be (nearly) stopped; a ship has no brake and drifts, so being wholly inside
    // is enough for it, as for an aeroplane.
    const bool slow = core::vehicleKindOf(*vehicle) != core::VehicleKind::Car ||
                      horizontalSpeedKmh(*vehicle) <= maxParkSpeed;
    m_stayed = whole && slow ? m_stayed + dt : 0;
    publish(true, whole, slow);
    if (m_stayed >= parkTime - 1e-4f) Park();
}

void CheckParkingSpot::publish(bool inBay, bool wholeInside, bool slow) {
    core::GameManager* gm = core::GameManager::instance.get();
    if (!gm || (!inBay && !m_shown)) return;
    m_shown = inBay;
    gm->hud.parking = {inBay, wholeInside, slow, std::clamp(m_stayed / std::max(parkTime, 0.01f), 0.0f, 1.0f)};
}

void CheckParkingSpot::onDisable() {
    m_touching = 0;
    OnSpot = false;
    m_stayed = 0;
    publish(false, false, false);
}

void CheckParkingSpot::Park() {
    if (!OnSpot || m_parked) return;
    m_parked = true;
    m_stayed = 0;
    publish(false, false, false);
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
        .field("parkTime", &CheckParkingSpot::parkTime)
        .field("maxParkSpeed", &CheckParkingSpot::maxParkSpeed)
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

// The car camera rig: behind the car, damped, looking a little ahead of it.
#include "platform/vehicles/car_camera_rig.h"

#include "platform/physics/physics.h"
#include "platform/vehicles/car_controller.h"
#include "platform/vehicles/vehicle_input.h"
#include "platform/vehicles/vehicle_util.h"

namespace ir {

using namespace vehicle_detail;

void CarCameraRig::reflect(Reflector<CarCameraRig>& r) {
    r.field("target", &CarCameraRig::target)
        .field("distance", &CarCameraRig::distance)
        .field("height", &CarCameraRig::height)
        .field("lookHeight", &CarCameraRig::lookHeight)
        .field("lookAhead", &CarCameraRig::lookAhead)
        .field("followDamping", &CarCameraRig::followDamping)
        .field("turnDamping", &CarCameraRig::turnDamping)
        .field("snapOnRetarget", &CarCameraRig::snapOnRetarget)
        .field("avoidWalls", &CarCameraRig::avoidWalls)
        .method("Retarget", &CarCameraRig::Retarget)
        .method("SetTarget", &CarCameraRig::SetTarget)
        .method("Snap", &CarCameraRig::Snap);
}

// Re-enabled after something else placed the rig (a stop zone), it eases back from there.
void CarCameraRig::onEnable() { m_haveRel = false; }

void CarCameraRig::SetTarget(Handle<Object> car) {
    target = car;
    m_haveBehind = false;
    m_haveRel = false;
    if (snapOnRetarget) Snap();
}

void CarCameraRig::Retarget() {
    Object* car = activeVehicle();
    if (!car) {
        for (auto* c : world().findObjectsOfType<CarController>())
            if (c->isActiveAndEnabled() && c->controlEnabled) {
                car = &c->object();
                break;
            }
    }
    if (!car) {
        logWarning("CarCameraRig on " + object().path() + ": no active car to follow");
        return;
    }
    SetTarget(car);
}

void CarCameraRig::Snap() {
    Object* car = target.get();
    if (!car) return;
    const Transform& t = car->transform();
    m_behind = -flat(t.forward());
    m_haveBehind = true;
    m_rel = wantedPosition(t, m_behind) - t.position();
    m_haveRel = true;
    m_placed = t.position() + m_rel;
    transform().setPosition(m_placed);
    transform().lookAt(lookPoint(t));
}

glm::vec3 CarCameraRig::wantedPosition(const Transform& car, const glm::vec3& behind) const {
    return car.position() + behind * distance + glm::vec3(0, height, 0);
}

// A point above the car, pushed ahead along its velocity so the view leads into turns.
glm::vec3 CarCameraRig::lookPoint(const Transform& car) const {
    glm::vec3 p = car.position() + glm::vec3(0, lookHeight, 0);
    if (auto* rb = car.object().getComponent<Rigidbody>()) {
        glm::vec3 v = rb->velocity();
        if (std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z))
            p += glm::vec3(v.x, 0, v.z) * lookAhead;
    }
    return p;
}

void CarCameraRig::lateUpdate() {
    Object* car = target.get();
    if (!car) return;
    const Transform& t = car->transform();
    const float dt = world().time().deltaTime;
    if (!m_haveBehind) {
        Snap();
        return;
    }
    // Swing round towards the car's back at turnDamping; the car's heading, not its velocity,
    // so a reversing car keeps the camera behind it rather than in front.
    float have = yawOf(m_behind);
    float want = yawOf(-flat(t.forward(), -m_behind));
    m_behind = dirOfYaw(have + deltaAngle(have, want) * damp(turnDamping, dt));
    // The offset from the car eases towards the wanted one; the car's own motion is followed
    // exactly, so speed never drags the camera out of line behind it.
    if (!m_haveRel) m_rel = transform().position() - t.position();
    else m_rel += transform().position() - m_placed;  // moved by someone else: ease back from there
    m_haveRel = true;
    m_rel += (wantedPosition(t, m_behind) - t.position() - m_rel) * damp(followDamping, dt);
    m_placed = t.position() + m_rel;
    if (avoidWalls)
        m_placed =
            unobstructed(world(), t.position() + glm::vec3(0, lookHeight, 0), m_placed, 0.3f);
    transform().setPosition(m_placed);
    transform().lookAt(lookPoint(t));
}

}  // namespace ir

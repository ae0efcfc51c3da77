// Scorch, tyre marks and dents.
#include "core/ground_marks.h"

#include <cmath>

#include "platform/physics/physics.h"
#include "core/vocabulary.h"
#include "platform/render/decals.h"
#include "platform/render/mesh_raycast.h"
#include "platform/vehicles/car_controller.h"

using namespace ir;

namespace core {

namespace {

// A turn for each mark worked out from where it lies, so marks differ without drawing on the
// game's random numbers (which would change how a recorded run plays).
glm::vec3 turnAt(const glm::vec3& p) {
    const float a = std::fmod(std::abs(p.x * 12.9898f + p.z * 78.233f), 6.2831853f);
    return {std::cos(a), 0, std::sin(a)};
}

}  // namespace

void GroundMark::reflect(Reflector<GroundMark>& r) {
    r.field("texture", &GroundMark::texture)
        .field("colour", &GroundMark::colour)
        .field("size", &GroundMark::size)
        .field("reach", &GroundMark::reach)
        .field("capacity", &GroundMark::capacity)
        .field("life", &GroundMark::life)
        .field("fade", &GroundMark::fade);
}

void GroundMark::start() {
    Decals* pools = decals(world());
    if (!pools) return;
    const glm::vec3 from = transform().position() + glm::vec3(0, 0.5f, 0);
    RaycastHit hit;
    if (!Physics::raycast(world(), from, glm::vec3(0, -1, 0), hit, reach + 0.5f)) return;
    if (hit.rigidbody()) return;
    pools->place(DecalStyle{texture, colour, capacity, life, fade}, hit.point, hit.normal,
                 turnAt(hit.point), glm::vec2(size, size));
}

void TyreMarks::reflect(Reflector<TyreMarks>& r) {
    r.field("texture", &TyreMarks::texture)
        .field("colour", &TyreMarks::colour)
        .field("width", &TyreMarks::width)
        .field("segment", &TyreMarks::segment)
        .field("minSpeed", &TyreMarks::minSpeed)
        .field("skidBelow", &TyreMarks::skidBelow)
        .field("hardBrake", &TyreMarks::hardBrake)
        .field("capacity", &TyreMarks::capacity)
        .field("life", &TyreMarks::life)
        .field("fade", &TyreMarks::fade);
}

void TyreMarks::update() {
    auto* car = object().getComponent<CarController>();
    RaycastVehicle* v = car ? car->vehicle() : nullptr;
    Decals* pools = decals(world());
    if (!v || !pools || v->wheelCount() < 4) return;
    const bool fast = car->currentSpeed() >= minSpeed;
    const bool braking = fast && (car->brakeInput() >= hardBrake || car->handbrakeInput()) &&
                         car->forwardSpeed() > 0;
    for (int i = 0; i < 2; ++i) {
        const int wheel = 2 + i;  // the rear wheels
        Trail& t = m_trail[size_t(i)];
        const bool sliding =
            fast && v->isGrounded(wheel) && (braking || v->skid(wheel) < skidBelow);
        if (!sliding) {
            t.on = false;
            continue;
        }
        const glm::vec3 p = v->groundPoint(wheel);
        if (!t.on) {
            t = {true, p};
            continue;
        }
        const glm::vec3 step = p - t.last;
        const float length = glm::length(step);
        if (length < segment) continue;
        if (length > segment * 6) {  // a jump (a teleport, a reset): start a new strip here
            t.last = p;
            continue;
        }
        pools->place(DecalStyle{texture, colour, capacity, life, fade}, (t.last + p) * 0.5f,
                     v->groundNormal(wheel), step, glm::vec2(width, length));
        t.last = p;
    }
}

bool takesDents(const Object& o) {
    for (std::string_view tag : {tags::Player, tags::CharPlayer, tags::Enemy, tags::EnemyCar, tags::EnemyTank})
        if (o.compareTag(tag)) return true;
    return false;
}

void Dents::reflect(Reflector<Dents>& r) {
    r.field("texture", &Dents::texture)
        .field("colour", &Dents::colour)
        .field("size", &Dents::size)
        .field("capacity", &Dents::capacity)
        .field("life", &Dents::life)
        .field("fade", &Dents::fade);
}

void Dents::strike(Object& hit, const glm::vec3& point, const glm::vec3& direction) {
    Decals* pools = decals(world());
    if (!pools || !takesDents(hit) || glm::dot(direction, direction) < 1e-8f) return;
    // The collider is only near the drawn surface: look for that surface along the shot's line
    // from a little before the contact to a little beyond it.
    constexpr float kBefore = 1.5f, kBeyond = 1.5f;
    const glm::vec3 dir = glm::normalize(direction);
    MeshRayHit surface;
    if (!raycastMeshes(hit, point - dir * kBefore, dir, kBefore + kBeyond, surface)) return;
    // The dent's turn comes from where it lies on its part, so a replay lays the same dents.
    const glm::vec3 local = surface.part->transform().inverseTransformPoint(surface.point);
    const glm::vec3 turn = turnAt(local * 37.0f + glm::vec3(0, 0, local.y * 53.0f));
    pools->placeOn(DecalStyle{texture, colour, capacity, life, fade}, *surface.part, surface.point, surface.normal,
                   surface.part->transform().transformDirection(turn), glm::vec2(size, size));
}

}  // namespace core

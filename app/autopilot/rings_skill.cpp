// Flying a ring course: the aeroplane heads for the next ring of the current objective at the
// ring's height, at cruise power, with full bank-to-turn. The next ring is the first ring child
// left under the marker, shown or not yet shown: a passed ring is destroyed at once, the next one
// appears 3 s later, and the plane must already be on its way. Take-off and the flying itself are
// the aeroplane skill's; this skill only picks the point and asks to pass it rather than land.
#include <algorithm>

#include "app/autopilot/skills.h"
#include "core/game_manager.h"
#include "core/vocabulary.h"
#include "platform/input/input.h"
#include "platform/vehicles/aeroplane.h"
#include "platform/vehicles/vehicle_input.h"

namespace autopilot {
using namespace ir;

namespace {
constexpr float kRingSpeed = 42;  // m/s through a ring course
constexpr float kLookAhead = 90;  // m along the ring's axis

// The first ring under the current objective's marker, or null when the objective has none.
Object* nextRing(core::GameManager& gm) {
    Object* marker = gm.activeObjective.get();
    if (!marker) return nullptr;
    for (Transform* child : marker->transform().children())
        if (child->object().compareTag(core::tags::Rings)) return &child->object();
    return nullptr;
}

// A point on the ring's axis a little ahead of the plane: the plane first joins the line that
// crosses the ring square, then follows it through, instead of chasing the centre and swinging
// past it sideways.
glm::vec3 guidePoint(const glm::vec3& plane, const Transform& ring) {
    const glm::vec3 centre = ring.position();
    glm::vec3 axis = ring.forward();
    axis.y = 0;
    if (glm::length(axis) < 1e-3f) return centre;
    axis = glm::normalize(axis);
    if (glm::dot(axis, centre - plane) < 0) axis = -axis;
    const float along = glm::dot(plane - centre, axis);  // negative before the ring
    const float ahead = along + kLookAhead;
    return ahead < 0 ? centre + axis * ahead : centre;
}

class RingsSkill : public Skill {
public:
    RingsSkill() : m_plane(makePlaneSkill()) {}

    bool handles(const Object& v) const override {
        core::GameManager* gm = core::GameManager::instance.get();
        return v.getComponent<AeroplaneController>() && gm && nextRing(*gm);
    }
    float passRadius() const override { return m_plane->passRadius(); }
    void setWorld(World& world) override {
        Skill::setWorld(world);
        m_plane->setWorld(world);
    }

    void drive(Object& plane, const Goal& goal, core::GameManager& gm, float dt) override {
        Object* ring = nextRing(gm);
        if (!ring) {
            m_plane->drive(plane, goal, gm, dt);
            return;
        }
        Goal through;
        through.valid = true;
        through.finalGoal = false;  // fly through at height, do not glide down to it
        through.point = guidePoint(plane.transform().position(), ring->transform());
        m_plane->drive(plane, through, gm, dt);
        // Through the rings at a speed the bank-to-turn can follow (the aeroplane skill cruises
        // at full power between route points).
        auto& ctl = *plane.getComponent<AeroplaneController>();
        if (!ctl.isGrounded()) {
            const float want = std::clamp(0.5f + (kRingSpeed - ctl.forwardSpeed()) * 0.08f, 0.15f, 1.0f);
            input(world()).setAxis(vehicle_input::kThrottle,
                                   std::clamp((want - ctl.throttle()) * 4.0f, -1.0f, 1.0f));
        }
    }

    void release() override { m_plane->release(); }

private:
    std::unique_ptr<Skill> m_plane;
};
}  // namespace

std::unique_ptr<Skill> makeRingsSkill() { return std::make_unique<RingsSkill>(); }

}  // namespace autopilot

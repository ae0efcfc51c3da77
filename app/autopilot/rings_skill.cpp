// Flying a ring course: the aeroplane heads for the next ring of the current objective at the
// ring's height, at cruise power, with full bank-to-turn. The next ring is the first ring child
// left under the marker, shown or not yet shown: a passed ring is destroyed at once, the next one
// appears 3 s later, and the plane must already be on its way. Take-off and the flying itself are
// the aeroplane skill's; this skill only picks the point and asks to pass it rather than land.
#include <algorithm>

#include "app/autopilot/skills.h"
#include "core/game_manager.h"
#include "core/vocabulary.h"
#include "platform/vehicles/aeroplane.h"

namespace autopilot {
using namespace ir;

namespace {
// The first ring under the current objective's marker, or null when the objective has none.
Object* nextRing(core::GameManager& gm) {
    Object* marker = gm.activeObjective.get();
    if (!marker) return nullptr;
    for (Transform* child : marker->transform().children())
        if (child->object().compareTag(core::tags::Rings)) return &child->object();
    return nullptr;
}

class RingsSkill : public Skill {
public:
    RingsSkill() : m_plane(makePlaneSkill()) {}

    bool handles(const Object& v) const override {
        core::GameManager* gm = core::GameManager::instance.get();
        return v.getComponent<AeroplaneController>() && gm && nextRing(*gm);
    }
    float passRadius() const override { return m_plane->passRadius(); }

    void drive(Object& plane, const Goal& goal, core::GameManager& gm, float dt) override {
        Object* ring = nextRing(gm);
        if (!ring) {
            m_plane->drive(plane, goal, gm, dt);
            return;
        }
        Goal through;
        through.valid = true;
        through.finalGoal = false;  // fly through at height, do not glide down to it
        through.point = ring->transform().position();
        m_plane->drive(plane, through, gm, dt);
    }

    void release() override { m_plane->release(); }

private:
    std::unique_ptr<Skill> m_plane;
};
}  // namespace

std::unique_ptr<Skill> makeRingsSkill() { return std::make_unique<RingsSkill>(); }

}  // namespace autopilot

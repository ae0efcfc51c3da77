// Route hints and the objective's aim point.
#include "app/autopilot/route.h"

#include <string>

#include "core/game_manager.h"
#include "core/vocabulary.h"

namespace autopilot {
using namespace ir;

namespace {
bool isGroupMember(const Object& o) { return o.compareTag(core::tags::Rings) || o.compareTag(core::tags::Enemy); }

// The point the objective is reached at: an explicit "AutopilotGoal" child; for a ring course or
// an enemy group the first active member, else the next one to be shown, and nothing once all
// are gone (the director closes the objective shortly); otherwise the marker itself.
bool objectivePoint(const Object& marker, bool group, glm::vec3& out) {
    const Transform& t = marker.transform();
    if (Transform* g = t.find("AutopilotGoal")) {
        out = g->position();
        return true;
    }
    if (!group) {
        out = t.position();
        return true;
    }
    const Transform* waiting = nullptr;
    for (Transform* child : t.children()) {
        if (!isGroupMember(child->object())) continue;
        if (child->object().activeInHierarchy()) {
            out = child->position();
            return true;
        }
        if (!waiting) waiting = child;
    }
    if (waiting) out = waiting->position();
    return waiting != nullptr;
}
}  // namespace

void Route::reset() {
    m_objective = -1;
    m_level = nullptr;
    m_points.clear();
    m_next = 0;
    m_group = false;
}

void Route::load(core::GameManager& gm) {
    m_points.clear();
    m_next = 0;
    m_group = false;
    m_objective = gm.objCount;
    m_level = gm.activeLevel.get();
    if (!m_level) return;
    Transform* route = m_level->transform().find("AutopilotRoutes/Route" + std::to_string(gm.objCount));
    if (Object* marker = gm.activeObjective.get())
        for (Transform* child : marker->transform().children()) m_group = m_group || isGroupMember(child->object());
    if (!route) return;
    for (Transform* p : route->children()) m_points.push_back(p->position());
}


Goal Route::next(core::GameManager& gm, const Object& vehicle, float passRadius) {
    if (gm.objCount != m_objective || gm.activeLevel.get() != m_level) load(gm);
    const glm::vec3 at = vehicle.transform().position();
    while (m_next < m_points.size() && flatDistance(at, m_points[m_next]) < passRadius) ++m_next;
    Goal g;
    if (m_next < m_points.size()) {
        g.point = m_points[m_next];
        g.finalGoal = false;
        g.valid = true;
        return g;
    }
    Object* marker = gm.activeObjective.get();
    if (!marker) return g;
    g.valid = objectivePoint(*marker, m_group, g.point);
    return g;
}

}  // namespace autopilot

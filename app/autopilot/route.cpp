// Route hints and the objective's aim point.
#include "app/autopilot/route.h"

#include <string>

#include "core/game_manager.h"
#include "core/vocabulary.h"

namespace autopilot {
using namespace ir;

void Route::reset() {
    m_objective = -1;
    m_level = nullptr;
    m_points.clear();
    m_next = 0;
}

void Route::load(core::GameManager& gm) {
    m_points.clear();
    m_next = 0;
    m_objective = gm.objCount;
    m_level = gm.activeLevel.get();
    if (!m_level) return;
    Transform* route = m_level->transform().find("AutopilotRoutes/Route" + std::to_string(gm.objCount));
    if (!route) return;
    for (Transform* p : route->children()) m_points.push_back(p->position());
}

namespace {
// The point the objective is reached at: its first active ring or enemy, an explicit
// "AutopilotGoal" child, or the marker itself.
bool objectivePoint(const Object& marker, glm::vec3& out) {
    const Transform& t = marker.transform();
    // A ring course or enemy group whose last child is gone: the director closes it shortly.
    if (t.childCount() == 0) return false;
    if (Transform* g = t.find("AutopilotGoal")) {
        out = g->position();
        return true;
    }
    for (Transform* child : t.children()) {
        const Object& o = child->object();
        if (o.activeInHierarchy() && (o.compareTag(core::tags::Rings) || o.compareTag(core::tags::Enemy))) {
            out = child->position();
            return true;
        }
    }
    out = t.position();
    return true;
}
}  // namespace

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
    g.valid = objectivePoint(*marker, g.point);
    return g;
}

}  // namespace autopilot

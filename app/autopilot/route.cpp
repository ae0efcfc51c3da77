// Route hints, then the objective's point (core/objective_point.h).
#include "app/autopilot/route.h"

#include <string>

#include "core/game_manager.h"
#include "core/objective_point.h"

namespace autopilot {
using namespace ir;

// With the level forgotten, the following next() sees a mismatch as soon as a level is active, and
// loads again.
void Route::reset() {
    m_objective = -1;
    m_level = nullptr;
    m_points.clear();
    m_next = 0;
    m_group = false;
}

// Records the objective and level before the early returns, so a level without hints is not
// searched again every frame.
void Route::load(core::GameManager& gm) {
    m_points.clear();
    m_next = 0;
    m_group = false;
    m_objective = gm.objCount;
    m_level = gm.activeLevel.get();
    if (!m_level) return;
    // Hints are found by objective number: objCount 2 reads the children of
    // "AutopilotRoutes/Route2", in child order.
    Transform* route = m_level->transform().find("AutopilotRoutes/Route" + std::to_string(gm.objCount));
    if (Object* marker = gm.activeObjective.get()) m_group = core::isObjectiveGroup(*marker);
    if (!route) return;
    for (Transform* p : route->children()) m_points.push_back(p->position());
}


Goal Route::next(core::GameManager& gm, const Object& vehicle, float passRadius) {
    // The level is compared too, since two levels can share an objective number.
    if (gm.objCount != m_objective || gm.activeLevel.get() != m_level) load(gm);
    const glm::vec3 at = vehicle.transform().position();
    while (m_next < m_points.size() && flatDistance(at, m_points[m_next]) < passRadius) ++m_next;
    // Starts as an invalid final goal, which is what the caller gets when no marker is active.
    Goal g;
    if (m_next < m_points.size()) {
        g.point = m_points[m_next];
        g.finalGoal = false;
        g.valid = true;
        return g;
    }
    Object* marker = gm.activeObjective.get();
    if (!marker) return g;
    // Asked afresh on each call once the hints are used up, so the goal follows the marker's
    // current state.
    g.valid = core::objectivePoint(*marker, m_group, g.point);
    return g;
}

}  // namespace autopilot

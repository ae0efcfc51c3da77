// The way to the current objective: the route hint points of the level for this objective (in
// order, each passed once), then the objective itself. A ring course or an enemy group aims at
// the first active ring or enemy under the marker (else the next one to be shown); a marker may
// name its own aim point with a child "AutopilotGoal".
#pragma once
#include <vector>

#include "app/autopilot/skill.h"

namespace autopilot {

class Route {
public:
    // The goal for this frame; `passRadius` says when a route point counts as passed.
    Goal next(core::GameManager& gm, const ir::Object& vehicle, float passRadius);
    void reset();

private:
    void load(core::GameManager& gm);
    int m_objective = -1;
    const ir::Object* m_level = nullptr;
    std::vector<glm::vec3> m_points;
    size_t m_next = 0;
    bool m_group = false;  // the marker's children are rings or enemies
};

}  // namespace autopilot

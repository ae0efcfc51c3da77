// Where the current objective is, for everything that leads the player (or the autopilot) to
// it: an explicit "AutopilotGoal" child of the marker (a bay set apart from its marker); for a
// ring course or an enemy group the first active member, else the next one to be shown, and
// nothing once all are gone (the director closes the objective shortly); for a shooting target
// the target, which may drive away from its marker (a chase); otherwise the marker itself.
#pragma once
#include <glm/glm.hpp>

#include "platform/object/object.h"

namespace core {

// The marker's children are rings or enemies: it is reached through them.
bool isObjectiveGroup(const ir::Object& marker);
// The point to lead to; false when there is none. `group` is isObjectiveGroup as it was when
// the objective began (its members disappear as they are done).
bool objectivePoint(const ir::Object& marker, bool group, glm::vec3& out);

}  // namespace core

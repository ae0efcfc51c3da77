// Small geometry helpers shared by the skills.
#include <cmath>

#include "app/autopilot/skill.h"

namespace autopilot {

float yawOf(const glm::vec3& dir) { return glm::degrees(std::atan2(dir.x, dir.z)); }

float turnAngle(float fromYaw, float toYaw) {
    float d = std::fmod(toYaw - fromYaw + 540.0f, 360.0f) - 180.0f;
    return d;
}

float flatDistance(const glm::vec3& a, const glm::vec3& b) {
    return glm::length(glm::vec2(a.x - b.x, a.z - b.z));
}

}  // namespace autopilot

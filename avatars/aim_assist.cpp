// The aim assist's choice of target; see the header.
#include "avatars/aim_assist.h"

#include <cmath>

#include "core/vocabulary.h"

using namespace ir;

namespace avatars {

namespace {
// A walking robot drops its health bar when it falls; it stays on the ground a while after.
bool liveTarget(const Object& o) {
    if (!o.activeInHierarchy()) return false;
    if (o.compareTag(core::tags::ShootTarget)) return true;
    if (!o.compareTag(core::tags::Enemy)) return false;
    const Transform* bar = o.transform().find("HealthBar");
    return !bar || bar->object().activeSelf();
}
}  // namespace

bool aimAssistTarget(const Object* marker, const glm::vec3& from, const glm::vec3& facing, glm::vec3& out) {
    if (!marker || !marker->activeInHierarchy()) return false;
    const glm::vec2 ahead = glm::normalize(glm::vec2(facing.x, facing.z));
    const float minCos = std::cos(glm::radians(kAimAssistCone));
    float best = kAimAssistRange;
    bool found = false;
    for (Transform* child : marker->transform().children()) {
        if (!liveTarget(child->object())) continue;
        const glm::vec3 p = child->position();
        const glm::vec2 to(p.x - from.x, p.z - from.z);
        const float distance = glm::length(to);
        if (distance < 1 || distance > best) continue;
        const float along = glm::dot(to, ahead);
        const float side = std::abs(ahead.x * to.y - ahead.y * to.x);
        const bool inCone = along >= distance * minCos || (side <= kAimAssistSide && along >= distance * 0.5f);
        if (!inCone) continue;
        best = distance;
        out = p;
        found = true;
    }
    return found;
}

}  // namespace avatars

// The HUD's mission state; see the header.
#include "core/hud_feed.h"

#include <algorithm>

namespace core {

float ViewShake::at(double now) const {
    // The duration test also keeps the division below from dividing by zero.
    if (started < 0 || duration <= 0 || now < started) return 0;
    // A 0.12 m shake lasting 0.3 s has 0.06 m left after 0.15 s.
    const float left = 1.0f - float(now - started) / duration;
    return left > 0 ? strength * left : 0.0f;
}

void HudFeed::recordHit(double now, const glm::vec3& from, float damage) {
    lastHit.count += 1;
    lastHit.time = now;
    lastHit.from = from;
    lastHit.damage = damage;
}

void HudFeed::shakeView(double now, float strength, float duration) {
    // A tie keeps the running shake and its start time.
    if (strength <= shake.at(now)) return;
    shake.strength = strength;
    // With a zero duration, at() would return 0 and the shake would not show.
    shake.duration = std::max(duration, 0.01f);
    shake.started = now;
}

}  // namespace core

// The rules every shooter and damage-taker in the game shares: the repeating-shot cadence, the
// enemy health pattern and hits on tagged objects. Header-only, so the robot's weapons use them
// without linking against the enemies. The kit they all share (the director, needed components,
// effects, ranges, random draws) is the core's: core/kit.h.
#pragma once
#include <string>
#include <string_view>

#include "platform/log/log.h"
#include "platform/object/object.h"

namespace combat {

// Repeating shots: when the clock passes the stored next time plus the rate, the next time
// becomes now, the action runs and the rate is added again. Consecutive actions are therefore
// at least twice the rate apart; players learned the game with that rhythm, so it stays.
// Returns whether the action ran.
template <class Action>
bool fireOnCadence(float& nextTime, float rate, double now, Action&& action) {
    if (!(now > double(nextTime) + double(rate))) return false;
    nextTime = float(now);
    action();
    nextTime += rate;
    return true;
}

// Enemy health: subtract, show the new value on the bar (negative values included), and say
// whether the enemy is now dead (0 counts as dead). Slider is any handle to a widget with
// setValue(float); an unset bar throws MissingReference like every missing scene reference.
template <class SliderHandle>
bool applyEnemyDamage(float& health, const SliderHandle& healthSlider, float damage) {
    health -= damage;
    healthSlider->setValue(health);
    return health <= 0;
}

// A hit object whose tag promises an enemy component: the component, or nullptr with a warning
// when the level data tagged an object without giving it the component (the hit is ignored).
template <class T>
T* enemyComponentFor(ir::Object& hit, std::string_view tag) {
    if (T* c = hit.getComponent<T>()) return c;
    ir::logWarning("hit on " + hit.path() + " tagged \"" + std::string(tag) + "\" without " +
                   std::string(T::kClassName) + "; ignored");
    return nullptr;
}

}  // namespace combat

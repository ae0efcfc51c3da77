// The rules every shooter and damage-taker in the game shares: the repeating-shot cadence, the
// squared-range test, the enemy health pattern, hits on tagged objects, short-lived effects and
// the game's random draws. Header-only, so avatars and objectives use them without linking
// against the enemies.
#pragma once
#include <glm/glm.hpp>
#include <string>
#include <string_view>

#include "platform/log/log.h"
#include "platform/loop/random.h"
#include "platform/loop/world.h"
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

// Ranges are stored squared in the scene (a maxRange of 900 means 30 units), and compared as is.
inline bool withinSquaredRange(const glm::vec3& offset, float maxRange) {
    return glm::dot(offset, offset) < maxRange;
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

// A component this behaviour needs from its own object; a missing one stops the calling
// operation with a located MissingReference (the frame loop logs it), never a crash.
template <class T>
T& need(const ir::Component& self) {
    if (T* c = self.getComponent<T>()) return *c;
    throw ir::MissingReference(self.object().path() + " has no " + std::string(T::kClassName));
}

template <class T>
T& need(const ir::Object& o) {
    if (T* c = o.getComponent<T>()) return *c;
    throw ir::MissingReference(o.path() + " has no " + std::string(T::kClassName));
}

// True when the object carries a component registered under `className`. Used where a module
// only asks whether a component of a module above it is present (the robot's PlayerController).
inline bool hasComponentNamed(const ir::Object& o, std::string_view className) {
    for (auto& c : o.components())
        if (c->className() == className) return true;
    return false;
}

// Explosions, blasts and other effects: a copy of the template, removed `lifetime` s later.
inline ir::Object& spawnEffect(const ir::Handle<ir::Object>& effect, const glm::vec3& position,
                               const glm::quat& rotation, float lifetime) {
    ir::Object& copy = ir::Instantiate(effect.require(), position, rotation);
    ir::Destroy(copy, lifetime);
    return copy;
}

// The game's random draws come from the engine's one seeded generator, so headless runs repeat.
// A whole number from lo to hiExclusive - 1; lo when the range is empty.
inline int randomInt(int lo, int hiExclusive) { return ir::Random::range(lo, hiExclusive); }
inline float randomFloat(float lo, float hi) { return ir::Random::range(lo, hi); }
// A point inside the unit circle, uniformly.
inline glm::vec2 randomInsideUnitCircle() {
    for (;;) {
        glm::vec2 p(randomFloat(-1, 1), randomFloat(-1, 1));
        if (glm::dot(p, p) <= 1) return p;
    }
}

}  // namespace combat

// The game's shared kit: what the mission core, the avatars, the objectives and the enemies all
// reach for. The director of the running mission and its completion report, the components an
// operation cannot go on without, the body a contact is with, short-lived effects, the squared
// range test and the game's random draws.
#pragma once
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <string>

#include "core/game_manager.h"
#include "platform/object/object.h"

namespace ir {
struct Collision;
}

namespace core {

// The mission director of the running scene; throws MissingReference when there is none.
GameManager& director();

// Reports the running objective done by the director's completion protocol: arm, then update.
void reportObjective();

// A component this behaviour (or this object) needs; a missing one stops the calling operation
// with a located MissingReference (the frame loop logs it), never a crash.
template <class T>
T& need(const ir::Object& o) {
    if (T* c = o.getComponent<T>()) return *c;
    throw ir::MissingReference(o.path() + " has no " + std::string(T::kClassName));
}

template <class T>
T& need(const ir::Component& self) {
    return need<T>(self.object());
}

// The body a contact is with: the other side's rigid body object when it has one (a vehicle
// whose colliders sit on child objects is still the tagged vehicle), else the collider's object.
ir::Object& hitObject(const ir::Collision& c);

// Notes on the running director's fight clock that fighting goes on now (enemies engaging or
// shooting, the player's weapons firing); nothing happens outside a mission.
void noteFighting(const ir::Component& self);

// Hides the object's own minimap marker; nothing happens when it carries none.
void hideMinimapMarker(ir::Object& o);

// Explosions, blasts and other effects: a copy of the template, removed `lifetime` s later.
ir::Object& spawnEffect(const ir::Handle<ir::Object>& effect, const glm::vec3& position,
                        const glm::quat& rotation, float lifetime);

// Ranges are stored squared in the scene (a maxRange of 900 means 30 units), and compared as is.
inline bool withinSquaredRange(const glm::vec3& offset, float maxRange) {
    return glm::dot(offset, offset) < maxRange;
}

// The game's random draws come from the engine's one seeded generator, so headless runs repeat.
// A whole number from lo to hiExclusive - 1; lo when the range is empty.
int randomInt(int lo, int hiExclusive);
float randomFloat(float lo, float hi);
// A point inside the unit circle, uniformly.
glm::vec2 randomInsideUnitCircle();

}  // namespace core

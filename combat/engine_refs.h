// What the game's avatars, objectives and enemies use from the engine and the mission core,
// in one place: the platform headers, the director, and the small lookups the missions repeat.
#pragma once
#include "combat/combat_rules.h"
#include "core/game_manager.h"
#include "platform/anim/anim.h"
#include "platform/nav/nav.h"
#include "platform/audio/audio.h"
#include "platform/particles/particles.h"
#include "platform/physics/physics.h"
#include "platform/ui/widgets.h"
#include "platform/vehicles/minimap.h"

namespace combat {

// The mission director of the running scene; throws MissingReference when there is none.
inline core::GameManager& director() {
    if (core::GameManager* gm = core::GameManager::instance.get()) return *gm;
    throw ir::MissingReference("no GameManager in the scene");
}

// Reports the running objective done by the director's completion protocol: arm, then update.
inline void reportObjective() {
    core::GameManager& gm = director();
    gm.updateOnce = true;
    gm.updateObjective();
}

// The body a contact is with: the other side's rigid body object when it has one (a vehicle
// whose colliders sit on child objects is still the tagged vehicle), else the collider's object.
inline ir::Object& hitObject(const ir::Collision& c) {
    if (ir::Rigidbody* rb = c.rigidbody.get()) return rb->object();
    return c.gameObject();
}

// Hides the object's own minimap marker, if it has one.
inline void hideMinimapMarker(ir::Object& o) {
    if (auto* m = o.getComponent<ir::MinimapMarker>()) m->Hide();
}

}  // namespace combat

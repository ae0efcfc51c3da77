// The game's shared kit; see the header.
#include "core/kit.h"

#include "platform/loop/random.h"
#include "platform/loop/world.h"
#include "platform/physics/physics.h"
#include "platform/vehicles/minimap.h"

namespace core {

// Small helpers that game code shares: some reach the director through GameManager::instance, the
// rest deal with contacts, markers, effects and random draws. Code that cannot go on without a
// director calls director(), which throws; noteFighting tests the handle itself and so does
// nothing when there is none.
GameManager& director() {
    if (GameManager* gm = GameManager::instance.get()) return *gm;
    throw ir::MissingReference("no GameManager in the scene");
}

void reportObjective() {
    GameManager& gm = director();
    // Set before the call, so that updateObjective finds the flag already true.
    gm.updateOnce = true;
    gm.updateObjective();
}

ir::Object& hitObject(const ir::Collision& c) {
    if (ir::Rigidbody* rb = c.rigidbody.get()) return rb->object();
    return c.gameObject();
}

void noteFighting(const ir::Component& self) {
    if (GameManager* gm = GameManager::instance.get()) gm->hud.fight.note(self.world().time().time);
}

void hideMinimapMarker(ir::Object& o) {
    if (auto* m = o.getComponent<ir::MinimapMarker>()) m->Hide();
}

ir::Object& spawnEffect(const ir::Handle<ir::Object>& effect, const glm::vec3& position,
                        const glm::quat& rotation, float lifetime) {
    ir::Object& copy = ir::Instantiate(effect.require(), position, rotation);
    // Removal is scheduled here, so a caller must not keep the returned reference beyond
    // `lifetime` seconds.
    ir::Destroy(copy, lifetime);
    return copy;
}

int randomInt(int lo, int hiExclusive) { return ir::Random::range(lo, hiExclusive); }
float randomFloat(float lo, float hi) { return ir::Random::range(lo, hi); }

glm::vec2 randomInsideUnitCircle() {
    for (;;) {
        // Draws from the square and keeps only points in the circle, about 79% of them: (0.5, 0.5)
        // gives 0.5 and is kept, (0.9, 0.9) gives 1.62 and is drawn again.
        glm::vec2 p(randomFloat(-1, 1), randomFloat(-1, 1));
        if (glm::dot(p, p) <= 1) return p;
    }
}

}  // namespace core

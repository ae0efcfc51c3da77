// Private to platform/nav: what a navigation bake is made from besides the geometry (the
// scene's NavMeshSettings, checked), and the turn an agent makes towards where it walks; both
// navigation backends use them.
#pragma once
#include <glm/glm.hpp>
#include <vector>

#include "platform/loop/world.h"

namespace ir {
class NavMeshAgent;

namespace detail {

struct BakeSettings {
    float radius = 0.5f, height = 2, climb = 0.4f, slope = 45, cellSize = 0, cellHeight = 0;
    glm::vec3 boundsCenter{0}, boundsSize{0};
    friend bool operator==(const BakeSettings&, const BakeSettings&) = default;
};

// The first active NavMeshSettings of the world, a bad value logged and replaced by its default.
BakeSettings readSettings(World& world);

// The box a bake covers: the geometry's, cut to the settings' bounds when they have a size.
// False when nothing is left to bake (no triangles, or bounds that miss the geometry).
bool bakeBounds(const std::vector<glm::vec3>& verts, const std::vector<int>& tris, const BakeSettings& s,
                glm::vec3& lo, glm::vec3& hi);

// `v` when finite and at least `lo`, else `fallback`.
float sane(float v, float fallback, float lo);

// Turns the agent's object towards its horizontal velocity at its angular speed (updateRotation).
void turnTowards(NavMeshAgent& agent, const glm::vec3& velocity, float dt);

}  // namespace detail
}  // namespace ir

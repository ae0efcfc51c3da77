// Rays against the meshes an object draws, for marks that must lie on the surface a player sees
// rather than on the simpler shape the physics collides with (a car's box, a robot's capsule).
#pragma once
#include <glm/glm.hpp>

#include "platform/object/object.h"

namespace ir {

struct MeshRayHit {
    Object* part = nullptr;   // the object whose mesh was hit (a limb, a turret's head)
    glm::vec3 point{0};       // world space
    glm::vec3 normal{0, 1, 0};  // world space, of the face hit, towards the ray's origin
    float distance = 0;       // metres along the ray
};

// The nearest face turned towards the ray among the drawn meshes (an enabled MeshRenderer with
// a MeshFilter) of `root` and its active descendants, within `maxDistance` from `origin`.
// False when none is hit or the world has no renderer.
bool raycastMeshes(Object& root, const glm::vec3& origin, const glm::vec3& direction, float maxDistance,
                   MeshRayHit& out);

}  // namespace ir

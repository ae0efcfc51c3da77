// Private to platform/nav's desktop backend: the baked Detour tile data. Recast and Detour
// headers are included by its files and nowhere outside.
#pragma once
#include <memory>
#include <vector>

#include "platform/nav/backend.h"

namespace ir::detail {

// Detour tile data, as made by the baker; each navmesh gets its own copy (Detour writes into it).
struct NavBlob : NavBake {
    std::vector<unsigned char> data;  // empty: nothing walkable, or the bake failed
    bool walkable() const override { return !data.empty(); }
};

// Bakes triangles (world space) into navmesh data. Thread-safe: touches nothing shared.
std::shared_ptr<const NavBlob> bakeNavMesh(const std::vector<glm::vec3>& verts, const std::vector<int>& tris,
                                           const BakeSettings& s);

}  // namespace ir::detail

// Private to platform/nav: a walkable grid baked from world triangles, and paths on it. The
// browser build walks its agents on this where it has no WebAssembly build of Recast and Detour;
// the desktop compiles it too, for its tests.
//
// The ground is cut into square cells; a cell holds one node per walkable surface in it with
// the agent's height of headroom (floors of a building stack). Triangles steeper than the
// walkable slope are walls: they close the nodes whose headroom they cross. Nodes within the
// agent radius of a closed or missing neighbour are closed too, so paths keep that far from
// walls and edges. Neighbouring nodes connect when their heights differ by at most the climb;
// diagonal steps need both straight steps open. Paths are A* over the nodes, pulled straight
// where the line between two corners stays on open nodes.
#pragma once
#include <memory>
#include <vector>

#include <glm/glm.hpp>

#include "platform/nav/settings.h"

namespace ir::detail {

class NavGrid {
public:
    // Null when nothing is walkable.
    static std::shared_ptr<const NavGrid> bake(const std::vector<glm::vec3>& verts, const std::vector<int>& tris,
                                               const BakeSettings& s);

    size_t nodeCount() const { return m_height.size(); }
    float cellSize() const { return m_cs; }

    // The open node nearest `p` within `ext` (half sizes of a box around p), and the point on
    // it nearest p; -1 when there is none.
    int nearest(const glm::vec3& p, const glm::vec3& ext, glm::vec3& onGrid) const;
    // The node under `p` reached from `node` (the same node, or one a step away); -1 when p's
    // cell has no open node joined to it. `p`'s height is ignored.
    int follow(int node, const glm::vec3& p) const;
    float height(int node) const { return m_height[size_t(node)]; }

    // Corners from `a` (on node `from`) to `b` (on node `to`), ending with b, or with the
    // nearest point that can be reached when b cannot (`complete` false). False when `from`
    // is not a node.
    bool findPath(int from, const glm::vec3& a, int to, const glm::vec3& b, std::vector<glm::vec3>& corners,
                  bool& complete) const;

private:
    int cellOf(const glm::vec3& p) const;  // -1 outside the grid
    glm::vec3 centre(int node) const;
    int neighbour(int node, int dx, int dz) const;  // the joined node a step away, or -1
    bool straight(int node, const glm::vec3& a, const glm::vec3& b) const;

    int m_w = 0, m_h = 0;
    float m_cs = 1, m_climb = 0.4f;
    glm::vec2 m_origin{0};
    std::vector<int> m_first;     // per cell, its first node; m_first[cell + 1] ends it
    std::vector<float> m_height;  // per node
    std::vector<int> m_cell;      // per node
    std::vector<char> m_open;     // per node
};

}  // namespace ir::detail

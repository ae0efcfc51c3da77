// The walkable grid: baking (surfaces and walls per cell, headroom, erosion by the agent
// radius) and A* paths pulled straight.
#include "platform/nav/grid.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <queue>

namespace ir::detail {

namespace {
constexpr int kMaxCells = 768;        // per side of the grid; larger areas get coarser cells
constexpr int kMaxLayers = 8;         // walkable surfaces kept per cell, lowest first
constexpr size_t kMaxExpanded = 200000;  // A* nodes looked at before the nearest reached is taken
constexpr float kRoot2 = 1.41421356f;

// A ground cell near a wall triangle, with the lowest and highest y of the whole triangle, not
// just of the part in this cell.
struct Wall {
    int cell;
    float lo, hi;
};

// Signed area test of p against the triangle's projection on the ground; barycentric weights.
bool insideXZ(const glm::vec3& a, const glm::vec3& b, const glm::vec3& c, glm::vec2 p, float& u, float& v) {
    // Twice the signed area of the projection, near zero for a vertical triangle, which has no
    // inside on the ground. u and v are then left unset, so read them only after a true result. u
    // weighs b, v weighs c, and p.y holds a world z.
    float d = (b.x - a.x) * (c.z - a.z) - (c.x - a.x) * (b.z - a.z);
    if (std::fabs(d) < 1e-12f) return false;
    u = ((p.x - a.x) * (c.z - a.z) - (c.x - a.x) * (p.y - a.z)) / d;
    v = ((b.x - a.x) * (p.y - a.z) - (p.x - a.x) * (b.z - a.z)) / d;
    // The slack lets a centre on an edge shared by two triangles count for both, so rounding can't
    // leave a hole along the seam. bake merges the double hit.
    const float e = -1e-4f;
    return u >= e && v >= e && u + v <= 1 - e;
}

float segmentDistance(glm::vec2 p, glm::vec2 a, glm::vec2 b) {
    glm::vec2 ab = b - a;
    float len2 = glm::dot(ab, ab);
    float t = len2 > 0 ? std::clamp(glm::dot(p - a, ab) / len2, 0.0f, 1.0f) : 0.0f;
    return glm::length(p - (a + ab * t));
}

// Distance on the ground from p to the triangle's projection (0 inside it).
float distanceXZ(const glm::vec3& a, const glm::vec3& b, const glm::vec3& c, glm::vec2 p) {
    float u, v;
    // A vertical triangle fails this test too and is measured by its edges, which is how an
    // upright wall gets a distance.
    if (insideXZ(a, b, c, p, u, v)) return 0;
    glm::vec2 A(a.x, a.z), B(b.x, b.z), C(c.x, c.z);
    return std::min({segmentDistance(p, A, B), segmentDistance(p, B, C), segmentDistance(p, C, A)});
}

float flat(const glm::vec3& a, const glm::vec3& b) { return glm::length(glm::vec2(a.x - b.x, a.z - b.z)); }
}  // namespace

std::shared_ptr<const NavGrid> NavGrid::bake(const std::vector<glm::vec3>& verts, const std::vector<int>& tris,
                                             const BakeSettings& s) {
    glm::vec3 lo, hi;
    if (!bakeBounds(verts, tris, s, lo, hi)) return nullptr;
    auto grid = std::make_shared<NavGrid>();
    NavGrid& g = *grid;
    // Without a cell size the bake takes a third of the agent radius, but no less than 0.05. A
    // radius of 0.5 over 300 m would need 1800 cells a side, so the cells grow to 300 / 768, about
    // 0.39.
    float cs = std::max(s.cellSize > 0 ? s.cellSize : s.radius / 3, 0.05f);
    float extent = std::max(hi.x - lo.x, hi.z - lo.z);
    if (extent / cs > kMaxCells) cs = extent / kMaxCells;
    g.m_cs = cs;
    g.m_climb = s.climb;
    g.m_origin = {lo.x, lo.z};
    g.m_w = std::max(1, int(std::ceil((hi.x - lo.x) / cs)));
    g.m_h = std::max(1, int(std::ceil((hi.z - lo.z) / cs)));

    // Surfaces (walkable triangles under a cell's centre) and walls (steeper triangles within
    // half a cell of it), cell by cell.
    std::vector<std::pair<int, float>> surfaces;
    std::vector<Wall> walls;
    // A slope of 45 degrees asks for an upward share of at least 0.707. The sign of n.y is dropped
    // below, so winding doesn't matter.
    const float minUp = std::cos(glm::radians(s.slope));
    for (size_t t = 0; t + 2 < tris.size(); t += 3) {
        const glm::vec3& a = verts[size_t(tris[t])];
        const glm::vec3& b = verts[size_t(tris[t + 1])];
        const glm::vec3& c = verts[size_t(tris[t + 2])];
        glm::vec3 n = glm::cross(b - a, c - a);
        float len = glm::length(n);
        if (!(len > 0)) continue;
        bool walkable = std::fabs(n.y) / len >= minUp;
        float margin = walkable ? 0 : cs * 0.5f;
        float x0 = std::min({a.x, b.x, c.x}) - margin, x1 = std::max({a.x, b.x, c.x}) + margin;
        float z0 = std::min({a.z, b.z, c.z}) - margin, z1 = std::max({a.z, b.z, c.z}) + margin;
        // Cell x has its centre at lo.x + (x + 0.5) * cs, hence the - 0.5. With 0.5 cells, a
        // walkable triangle from 1 to 2 past lo.x gives 1.5 and 3.5, rounded outwards to cells 1
        // to 4; the test at each centre then leaves 2 and 3.
        int cx0 = std::max(0, int(std::floor((x0 - lo.x) / cs - 0.5f)));
        int cx1 = std::min(g.m_w - 1, int(std::ceil((x1 - lo.x) / cs - 0.5f)));
        int cz0 = std::max(0, int(std::floor((z0 - lo.z) / cs - 0.5f)));
        int cz1 = std::min(g.m_h - 1, int(std::ceil((z1 - lo.z) / cs - 0.5f)));
        float ylo = std::min({a.y, b.y, c.y}), yhi = std::max({a.y, b.y, c.y});
        for (int z = cz0; z <= cz1; ++z)
            for (int x = cx0; x <= cx1; ++x) {
                glm::vec2 p(lo.x + (float(x) + 0.5f) * cs, lo.z + (float(z) + 0.5f) * cs);
                int cell = z * g.m_w + x;
                if (walkable) {
                    float u, v;
                    if (!insideXZ(a, b, c, p, u, v)) continue;
                    float y = a.y + u * (b.y - a.y) + v * (c.y - a.y);
                    if (y >= lo.y && y <= hi.y) surfaces.emplace_back(cell, y);
                } else if (distanceXZ(a, b, c, p) <= cs * 0.5f) {
                    walls.push_back({cell, ylo, yhi});
                }
            }
    }
    if (surfaces.empty()) return nullptr;
    // The sweep below needs this order: si and wi only move forward through the cells, and merging
    // compares each height with the one below it.
    std::sort(surfaces.begin(), surfaces.end());
    std::sort(walls.begin(), walls.end(), [](const Wall& x, const Wall& y) { return x.cell < y.cell; });

    // Nodes: surfaces within a climb of each other are one (the higher); a surface with less
    // than the agent's height below the next one up is no place to stand.
    g.m_first.assign(size_t(g.m_w) * size_t(g.m_h) + 1, 0);
    size_t si = 0, wi = 0;
    std::vector<float> ys;
    for (int cell = 0; cell < g.m_w * g.m_h; ++cell) {
        g.m_first[size_t(cell)] = int(g.m_height.size());
        ys.clear();
        for (; si < surfaces.size() && surfaces[si].first == cell; ++si) {
            float y = surfaces[si].second;
            // Compares with the last height kept, which rises as surfaces merge: with a climb of
            // 0.4, heights 0, 0.3 and 0.6 all become one at 0.6.
            if (!ys.empty() && y - ys.back() <= s.climb)
                ys.back() = y;
            else
                ys.push_back(y);
        }
        size_t w0 = wi;
        for (; wi < walls.size() && walls[wi].cell == cell; ++wi) {
        }
        int kept = 0;
        for (size_t k = 0; k < ys.size() && kept < kMaxLayers; ++k) {
            // With a height of 2, surfaces at 0, 1.5 and 5 leave nodes at 1.5 and 5. Skipped
            // surfaces don't count towards kMaxLayers, but nodes closed by a wall do.
            if (k + 1 < ys.size() && ys[k + 1] - ys[k] < s.height) continue;
            // A wall closes the node if it rises above what the agent can step over and starts
            // below its head. For a floor at 0, climb 0.4 and height 2, walls from 0 to 0.3 or
            // from 2.5 to 3 leave it open, one from 0 to 3 closes it.
            bool open = true;
            for (size_t w = w0; w < wi && open; ++w)
                open = !(walls[w].hi > ys[k] + s.climb && walls[w].lo < ys[k] + s.height);
            g.m_height.push_back(ys[k]);
            g.m_cell.push_back(cell);
            g.m_open.push_back(open ? 1 : 0);
            ++kept;
        }
    }
    // One entry past the last cell, so its range has an end too. neighbour reads these ranges, so
    // this must come before erosion.
    g.m_first.back() = int(g.m_height.size());

    // Erosion: the distance, in cells, from each open node to the nearest closed or missing
    // neighbour; nodes nearer than the agent radius close.
    const float keep = s.radius / cs;
    std::vector<float> dist(g.m_height.size(), std::numeric_limits<float>::max());
    using Entry = std::pair<float, int>;
    std::priority_queue<Entry, std::vector<Entry>, std::greater<>> queue;
    for (int n = 0; n < int(g.m_height.size()); ++n) {
        if (!g.m_open[size_t(n)]) continue;
        float d = std::numeric_limits<float>::max();
        for (int dz = -1; dz <= 1; ++dz)
            for (int dx = -1; dx <= 1; ++dx)
                if ((dx || dz) && g.neighbour(n, dx, dz) < 0) d = std::min(d, dx && dz ? kRoot2 : 1.0f);
        if (d < keep) queue.emplace(dist[size_t(n)] = d, n);
    }
    // Dijkstra inwards from the border nodes, smallest distance first. With a radius of 0.5 and
    // 0.2 cells keep is 2.5: nodes at 1, 1.41, 2 and 2.41 are recorded, while one at 3 isn't
    // queued and stays open.
    while (!queue.empty()) {
        auto [d, n] = queue.top();
        queue.pop();
        if (d > dist[size_t(n)]) continue;
        for (int dz = -1; dz <= 1; ++dz)
            for (int dx = -1; dx <= 1; ++dx) {
                if (!dx && !dz) continue;
                int m = g.neighbour(n, dx, dz);
                float nd = d + (dx && dz ? kRoot2 : 1.0f);
                if (m >= 0 && nd < keep && nd < dist[size_t(m)]) queue.emplace(dist[size_t(m)] = nd, m);
            }
    }
    bool any = false;
    // Closing waits until the distances are final, because neighbour reads m_open and would
    // otherwise see the border creep inwards.
    for (size_t n = 0; n < dist.size(); ++n) {
        if (dist[n] < keep) g.m_open[n] = 0;
        any = any || g.m_open[n];
    }
    return any ? grid : nullptr;
}

int NavGrid::cellOf(const glm::vec3& p) const {
    // Converting NaN or infinity to int is undefined, so they go first. After the range test both
    // values are non-negative and int() rounds down.
    if (!std::isfinite(p.x) || !std::isfinite(p.z)) return -1;
    float fx = (p.x - m_origin.x) / m_cs, fz = (p.z - m_origin.y) / m_cs;
    if (fx < 0 || fz < 0 || fx >= float(m_w) || fz >= float(m_h)) return -1;
    return int(fz) * m_w + int(fx);
}

glm::vec3 NavGrid::centre(int node) const {
    int cell = m_cell[size_t(node)];
    return {m_origin.x + (float(cell % m_w) + 0.5f) * m_cs, m_height[size_t(node)],
            m_origin.y + (float(cell / m_w) + 0.5f) * m_cs};
}

int NavGrid::neighbour(int node, int dx, int dz) const {
    int cell = m_cell[size_t(node)];
    int x = cell % m_w + dx, z = cell / m_w + dz;
    if (x < 0 || z < 0 || x >= m_w || z >= m_h) return -1;
    // Keeps paths from cutting corners. The recursion is one level deep, since each inner call has
    // a zero offset.
    if (dx && dz && (neighbour(node, dx, 0) < 0 || neighbour(node, 0, dz) < 0)) return -1;
    int next = z * m_w + x, best = -1;
    // Starting at the climb makes it the upper limit; the loop then picks the open layer closest
    // in height, which keeps a path on its own floor where floors stack. On a tie the higher layer
    // wins.
    float y = m_height[size_t(node)], bestDy = m_climb;
    for (int k = m_first[size_t(next)]; k < m_first[size_t(next) + 1]; ++k) {
        float dy = std::fabs(m_height[size_t(k)] - y);
        if (m_open[size_t(k)] && dy <= bestDy) {
            best = k;
            bestDy = dy;
        }
    }
    return best;
}

int NavGrid::follow(int node, const glm::vec3& p) const {
    int target = cellOf(p);
    if (node < 0 || target < 0) return -1;
    int tx = target % m_w, tz = target / m_w;
    // Walks towards the target, diagonally until one axis lines up. Each step gets closer, so the
    // loop ends at the target or at a missing neighbour. It doesn't look for a way round
    // obstacles; findPath does.
    while (m_cell[size_t(node)] != target) {
        int cell = m_cell[size_t(node)];
        int dx = (tx > cell % m_w) - (tx < cell % m_w), dz = (tz > cell / m_w) - (tz < cell / m_w);
        int next = neighbour(node, dx, dz);
        // Across a corner, either straight step will do.
        if (next < 0 && dx && dz) next = neighbour(node, dx, 0) >= 0 ? neighbour(node, dx, 0) : neighbour(node, 0, dz);
        if (next < 0) return -1;
        node = next;
    }
    return m_open[size_t(node)] ? node : -1;
}

int NavGrid::nearest(const glm::vec3& p, const glm::vec3& ext, glm::vec3& onGrid) const {
    if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z)) return -1;
    int cx = int(std::floor((p.x - m_origin.x) / m_cs)), cz = int(std::floor((p.z - m_origin.y) / m_cs));
    int reach = int(std::ceil(std::max(ext.x, ext.z) / m_cs)) + 1;
    // No further than the grid's far side.
    reach = std::min(reach, std::max({std::abs(cx), std::abs(cx - m_w), std::abs(cz), std::abs(cz - m_h)}) + 1);
    int best = -1;
    float bestD = std::numeric_limits<float>::max();
    auto look = [&](int x, int z) {
        if (x < 0 || z < 0 || x >= m_w || z >= m_h) return;
        int cell = z * m_w + x;
        float x0 = m_origin.x + float(x) * m_cs, z0 = m_origin.y + float(z) * m_cs;
        // The point stays 1% inside the cell, so that cellOf maps it back here and not, through
        // rounding, to the next cell.
        glm::vec3 q(std::clamp(p.x, x0 + 0.01f * m_cs, x0 + 0.99f * m_cs), 0,
                    std::clamp(p.z, z0 + 0.01f * m_cs, z0 + 0.99f * m_cs));
        if (std::fabs(q.x - p.x) > ext.x || std::fabs(q.z - p.z) > ext.z) return;
        for (int k = m_first[size_t(cell)]; k < m_first[size_t(cell) + 1]; ++k) {
            if (!m_open[size_t(k)] || std::fabs(m_height[size_t(k)] - p.y) > ext.y) continue;
            q.y = m_height[size_t(k)];
            float d = glm::length(q - p);
            if (d < bestD) {
                bestD = d;
                best = k;
                onGrid = q;
            }
        }
    };
    for (int r = 0; r <= reach; ++r) {
        // A cell in ring r is at least r - 1 whole cells away on the ground, so once that exceeds
        // the best distance no later ring can win. The first hit alone isn't enough: a surface
        // nearer in height may lie a ring further out.
        if (best >= 0 && float(r - 1) * m_cs > bestD) break;
        for (int z = std::max(cz - r, 0); z <= std::min(cz + r, m_h - 1); ++z) {
            if (std::abs(z - cz) == r) {
                for (int x = std::max(cx - r, 0); x <= std::min(cx + r, m_w - 1); ++x) look(x, z);
            } else {
                look(cx - r, z);
                if (r) look(cx + r, z);
            }
        }
    }
    return best;
}

bool NavGrid::straight(int node, const glm::vec3& a, const glm::vec3& b) const {
    float length = flat(a, b);
    // Samples at most half a cell apart fall in the same or adjoining cells: 1 m over 0.25 cells
    // takes 8. Two points on the same spot take none, and only the validity of node counts.
    int steps = int(std::ceil(length / (m_cs * 0.5f)));
    for (int i = 1; i <= steps && node >= 0; ++i) node = follow(node, a + (b - a) * (float(i) / float(steps)));
    return node >= 0;
}

bool NavGrid::findPath(int from, const glm::vec3& a, int to, const glm::vec3& b, std::vector<glm::vec3>& corners,
                       bool& complete) const {
    corners.clear();
    complete = false;
    if (from < 0 || size_t(from) >= m_height.size()) return false;
    const size_t n = m_height.size();
    std::vector<float> cost(n, std::numeric_limits<float>::max());
    std::vector<int> parent(n, -1);
    // Without a target node the search heads for b itself. k == to can't hold then, so complete
    // stays false.
    glm::vec3 goal = to >= 0 ? centre(to) : b;
    auto estimate = [&](int k) {
        glm::vec3 c = centre(k);
        float dx = std::fabs(c.x - goal.x), dz = std::fabs(c.z - goal.z);
        // Shortest way over an eight-way grid: 3 across and 1 along give 3.41. Height differences
        // only add to the real cost, so this doesn't overestimate it.
        return std::max(dx, dz) + (kRoot2 - 1) * std::min(dx, dz);
    };
    using Entry = std::pair<float, int>;
    std::priority_queue<Entry, std::vector<Entry>, std::greater<>> open;
    cost[size_t(from)] = 0;
    open.emplace(estimate(from), from);
    int reached = from;
    float reachedH = estimate(from);
    size_t expanded = 0;
    while (!open.empty() && expanded < kMaxExpanded) {
        auto [f, k] = open.top();
        open.pop();
        float g = cost[size_t(k)];
        if (f - estimate(k) > g + 1e-4f) continue;  // a stale entry
        ++expanded;
        float h = estimate(k);
        if (h < reachedH) {
            reached = k;
            reachedH = h;
        }
        if (k == to) {
            reached = k;
            complete = true;
            break;
        }
        for (int dz = -1; dz <= 1; ++dz)
            for (int dx = -1; dx <= 1; ++dx) {
                if (!dx && !dz) continue;
                int m = neighbour(k, dx, dz);
                if (m < 0) continue;
                // Climbing costs its height on top: a straight step of 0.25 that rises 0.3 costs
                // 0.55, so level ways are preferred.
                float step = (dx && dz ? kRoot2 : 1.0f) * m_cs + std::fabs(m_height[size_t(m)] - m_height[size_t(k)]);
                if (g + step < cost[size_t(m)]) {
                    cost[size_t(m)] = g + step;
                    parent[size_t(m)] = k;
                    open.emplace(g + step + estimate(m), m);
                }
            }
    }
    std::vector<int> nodes;
    for (int k = reached; k >= 0; k = parent[size_t(k)]) nodes.push_back(k);
    std::reverse(nodes.begin(), nodes.end());
    glm::vec3 end = complete ? b : centre(reached);
    // Pull the path straight: from each corner, on to the furthest node still in plain sight.
    glm::vec3 anchor = a;
    int anchorNode = from;
    size_t i = 0;
    while (i + 1 < nodes.size()) {
        if (straight(anchorNode, anchor, end)) break;
        // The next node is taken without a test, which guarantees progress. The scan stops at the
        // first node out of sight, so one visible again further on isn't found.
        size_t j = i + 1;
        while (j + 1 < nodes.size() && straight(anchorNode, anchor, centre(nodes[j + 1]))) ++j;
        anchor = centre(nodes[j]);
        anchorNode = nodes[j];
        corners.push_back(anchor);
        i = j;
    }
    // Added for a path of a single node too, so corners isn't empty on true. The start a isn't
    // among them.
    corners.push_back(end);
    return true;
}

}  // namespace ir::detail

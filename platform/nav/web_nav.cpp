// The browser's navigation backend where no WebAssembly build of Recast and Detour was made
// (scripts/web_deps.sh): agents walk on a walkable grid (grid.h) baked from the same static geometry and
// settings as the desktop's mesh. Differences from the desktop: agents steer along their path
// one by one and do not avoid each other; heights follow the grid's cells.
#include <algorithm>
#include <cmath>

#include "platform/nav/backend.h"
#include "platform/nav/grid.h"

namespace ir::detail {

namespace {

struct GridBake : NavBake {
    std::shared_ptr<const NavGrid> grid;
    bool walkable() const override { return grid != nullptr; }
};

struct GridAgent : NavAgentRecord {
    std::vector<glm::vec3> corners;  // the path left, its end last
    size_t next = 0;                 // the corner walked to
};

GridAgent& own(NavAgentRecord& r) { return static_cast<GridAgent&>(r); }

class GridBackend final : public NavBackend {
public:
    std::shared_ptr<const NavBake> bake(const std::vector<glm::vec3>& verts, const std::vector<int>& tris,
                                        const BakeSettings& s) const override {
        auto b = std::make_shared<GridBake>();
        b->grid = NavGrid::bake(verts, tris, s);
        b->polygons = b->grid ? b->grid->nodeCount() : 0;
        return b;
    }

    bool use(const std::shared_ptr<const NavBake>& bake, const BakeSettings&) override {
        m_grid = bake ? static_cast<const GridBake&>(*bake).grid : nullptr;
        return m_grid != nullptr;
    }
    bool hasMesh() const override { return m_grid != nullptr; }

    bool nearest(const glm::vec3& p, const glm::vec3& ext, glm::vec3& out) const override {
        return m_grid && m_grid->nearest(p, ext, out) >= 0;
    }

    bool path(const glm::vec3& from, const glm::vec3& to, std::vector<glm::vec3>& corners,
              bool& complete) const override {
        glm::vec3 a, b;
        int ra = m_grid->nearest(from, {2, 4, 2}, a), rb = m_grid->nearest(to, {2, 4, 2}, b);
        if (ra < 0 || rb < 0) return false;
        m_grid->findPath(ra, a, rb, b, corners, complete);
        corners.insert(corners.begin(), a);
        return true;
    }

    std::unique_ptr<NavAgentRecord> newAgent() const override { return std::make_unique<GridAgent>(); }

    bool place(NavAgentRecord& r, const glm::vec3& at, const glm::vec3& ext) override {
        GridAgent& rec = own(r);
        rec.corners.clear();
        glm::vec3 pos;
        int node = m_grid->nearest(at, ext, pos);
        if (node < 0) return false;
        rec.slot = node;
        rec.position = pos;
        return true;
    }

    void unplace(NavAgentRecord& r) override {
        r.slot = -1;
        own(r).corners.clear();
    }

    bool head(NavAgentRecord& r, const glm::vec3& target, const glm::vec3& ext, glm::vec3& snapped) override {
        int to = m_grid->nearest(target, ext, snapped);
        if (to < 0) return false;
        repath(own(r), to, snapped);
        return true;
    }

    void stopHeading(NavAgentRecord& r) override { own(r).corners.clear(); }

    void step(const std::vector<std::unique_ptr<NavAgentRecord>>& agents, float dt) override {
        for (auto& rp : agents)
            if (rp->slot >= 0) walk(own(*rp), dt);
    }

private:
    // A path from where the agent is to node `to` at `dest` (the nearest point reachable when
    // it cannot be reached).
    void repath(GridAgent& rec, int to, const glm::vec3& dest) {
        rec.corners.clear();
        rec.next = 0;
        rec.arrived = false;
        bool complete = false;
        m_grid->findPath(rec.slot, rec.position, to, dest, rec.corners, complete);
        rec.remaining = 0;
        glm::vec3 prev = rec.position;
        for (auto& c : rec.corners) {
            rec.remaining += glm::length(c - prev);
            prev = c;
        }
    }

    // One agent's step: towards its next corner at up to its speed, braking in time to stop at
    // the stopping distance, its velocity changing at most by its acceleration.
    void walk(GridAgent& rec, float dt) {
        NavMeshAgent& a = *rec.agent;
        float top = sane(a.speed, 0, 0), accel = sane(a.acceleration, 0, 0);
        float stop = std::max(a.stoppingDistance, kArrive);
        // Pushed away after arriving: walk back.
        if (rec.arrived && a.hasPath() && flatDistance(rec.position, a.destination()) > a.stoppingDistance + 0.5f) {
            glm::vec3 dest;
            int to = m_grid->nearest(a.destination(), {2, 4, 2}, dest);
            repath(rec, to, to >= 0 ? dest : a.destination());
        }
        bool go = a.hasPath() && !a.isStopped && !rec.arrived && rec.next < rec.corners.size();
        glm::vec3 wanted(0);
        if (go) {
            float reach = std::max(0.1f, glm::length(rec.velocity) * dt);
            while (rec.next + 1 < rec.corners.size() && flatDistance(rec.position, rec.corners[rec.next]) <= reach)
                ++rec.next;
            glm::vec3 to = rec.corners[rec.next] - rec.position;
            to.y = 0;
            float speed = std::min(top, std::max(0.1f, std::sqrt(2 * accel * std::max(0.0f, rec.remaining - stop))));
            if (glm::length(to) > 1e-4f) wanted = glm::normalize(to) * speed;
        }
        glm::vec3 change = wanted - rec.velocity;
        float most = accel * dt;
        if (glm::length(change) > most) change = glm::normalize(change) * most;
        rec.velocity += change;
        rec.velocity.y = 0;

        glm::vec3 step = rec.velocity * dt;
        int node = -1;
        glm::vec3 at = rec.position;
        // Along a wall when straight on is closed.
        for (glm::vec3 tryStep : {step, glm::vec3(step.x, 0, 0), glm::vec3(0, 0, step.z)}) {
            node = m_grid->follow(rec.slot, rec.position + tryStep);
            if (node >= 0) {
                at = rec.position + tryStep;
                break;
            }
        }
        if (node < 0) node = rec.slot;
        rec.velocity = (at - rec.position) / dt;
        rec.velocity.y = 0;
        rec.slot = node;
        rec.position = {at.x, m_grid->height(node), at.z};

        if (!a.hasPath()) {
            rec.remaining = 0;
        } else if (rec.next < rec.corners.size()) {
            rec.remaining = glm::length(rec.corners[rec.next] - rec.position);
            for (size_t i = rec.next + 1; i < rec.corners.size(); ++i)
                rec.remaining += glm::length(rec.corners[i] - rec.corners[i - 1]);
            if (go && rec.remaining <= stop) {
                rec.arrived = true;
                rec.velocity = glm::vec3(0);
            }
        }
    }

    std::shared_ptr<const NavGrid> m_grid;
};
}  // namespace

std::unique_ptr<NavBackend> makeNavBackend() { return std::make_unique<GridBackend>(); }

}  // namespace ir::detail

// The desktop's navigation backend: a Detour mesh baked by Recast (bake.cpp), and DetourCrowd
// moving the agents once per frame, steering them around each other.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include <recastnavigation/DetourCrowd.h>
#include <recastnavigation/DetourNavMesh.h>
#include <recastnavigation/DetourNavMeshQuery.h>

#include "platform/log/log.h"
#include "platform/nav/nav_internal.h"

namespace ir::detail {

namespace {
// Runs agents on a Detour crowd over the baked mesh. use() builds mesh, query and crowd from a
// bake and has to succeed before an agent can be placed; freeMesh drops all three together. head()
// records a target and asks the crowd to go there, and step() then feeds the crowd from the
// components, lets it move once and copies the outcome into the records. Two flags carry state
// between those calls: moving mirrors the request held by the crowd, arrived holds an agent still
// while its path is kept.
constexpr int kMaxAgents = 256;
constexpr int kMaxQueryNodes = 4096;

float pathLength(const glm::vec3& from, const float* corners, int n) {
    float d = 0;
    glm::vec3 prev = from;
    for (int i = 0; i < n; ++i) {
        glm::vec3 c(corners[i * 3], corners[i * 3 + 1], corners[i * 3 + 2]);
        d += glm::length(c - prev);
        prev = c;
    }
    return d;
}

struct CrowdAgent : NavAgentRecord {
    bool moving = false;     // a move request is active in the crowd
    // Polygon of the last snapped target, kept so that steer can renew the request without another
    // search.
    dtPolyRef targetRef = 0;
    // Parameters last given to the crowd.
    float speed = -1, accel = -1, radius = -1, height = -1;
};

CrowdAgent& own(NavAgentRecord& r) { return static_cast<CrowdAgent&>(r); }

class DetourBackend final : public NavBackend {
public:
    ~DetourBackend() override { freeMesh(); }

    std::shared_ptr<const NavBake> bake(const std::vector<glm::vec3>& verts, const std::vector<int>& tris,
                                        const BakeSettings& s) const override {
        return bakeNavMesh(verts, tris, s);
    }

    bool use(const std::shared_ptr<const NavBake>& bake, const BakeSettings& s) override {
        // The old crowd goes first, even for a null bake, and its slots lose their meaning; agents
        // must be placed again.
        freeMesh();
        if (!bake) return false;
        auto& blob = static_cast<const NavBlob&>(*bake);
        // The bake is shared and const, while Detour writes links into its tile data and frees it
        // with dtFree, so each mesh gets its own copy.
        auto* data = static_cast<unsigned char*>(dtAlloc(int(blob.data.size()), DT_ALLOC_PERM));
        std::memcpy(data, blob.data.data(), blob.data.size());
        m_mesh = dtAllocNavMesh();
        if (dtStatusFailed(m_mesh->init(data, int(blob.data.size()), DT_TILE_FREE_DATA))) {
            // init takes the data over only on success, so here it is still ours to free.
            dtFree(data);
            logWarning("navigation: the baked mesh could not be loaded");
            freeMesh();
            return false;
        }
        m_query = dtAllocNavMeshQuery();
        m_query->init(m_mesh, kMaxQueryNodes);
        m_crowd = dtAllocCrowd();
        m_crowd->init(kMaxAgents, std::max(2.0f, s.radius * 2), m_mesh);
        return true;
    }
    bool hasMesh() const override { return m_mesh != nullptr; }

    bool nearest(const glm::vec3& p, const glm::vec3& ext, glm::vec3& out) const override {
        dtPolyRef ref;
        return nearestPoly(p, ext, out, ref);
    }

    bool path(const glm::vec3& from, const glm::vec3& to, std::vector<glm::vec3>& corners,
              bool& complete) const override {
        glm::vec3 a, b;
        dtPolyRef ra, rb;
        if (!nearestPoly(from, {2, 4, 2}, a, ra) || !nearestPoly(to, {2, 4, 2}, b, rb)) return false;
        dtPolyRef polys[512];
        int n = 0;
        // The corridor holds at most 512 polygons; a longer route is cut there and then counts as
        // incomplete.
        m_query->findPath(ra, rb, &a.x, &b.x, &m_filter, polys, &n, 512);
        if (n == 0) return false;
        glm::vec3 end = b;
        // The search stopped short of the target's polygon, so the line must end inside the last
        // one reached; b itself lies off the corridor.
        if (polys[n - 1] != rb) m_query->closestPointOnPoly(polys[n - 1], &b.x, &end.x, nullptr);
        float pts[512 * 3];
        int np = 0;
        m_query->findStraightPath(&a.x, &end.x, polys, n, pts, nullptr, nullptr, &np, 512);
        // Appends: corners already in the vector stay.
        for (int i = 0; i < np; ++i) corners.emplace_back(pts[i * 3], pts[i * 3 + 1], pts[i * 3 + 2]);
        complete = polys[n - 1] == rb;
        return np > 0;
    }

    std::unique_ptr<NavAgentRecord> newAgent() const override { return std::make_unique<CrowdAgent>(); }

    bool place(NavAgentRecord& r, const glm::vec3& at, const glm::vec3& ext) override {
        CrowdAgent& rec = own(r);
        glm::vec3 pos;
        dtPolyRef ref;
        if (!m_crowd || !nearestPoly(at, ext, pos, ref)) return false;
        dtCrowdAgentParams p = params(*rec.agent);
        rec.slot = m_crowd->addAgent(&pos.x, &p);
        if (rec.slot < 0) {
            logWarning("navigation: more than " + std::to_string(kMaxAgents) + " agents; " +
                       rec.agent->object().path() + " stays off the mesh");
            return false;
        }
        rec.speed = p.maxSpeed;
        rec.accel = p.maxAcceleration;
        rec.radius = p.radius;
        rec.height = p.height;
        rec.position = pos;
        rec.moving = false;
        return true;
    }

    void unplace(NavAgentRecord& r) override {
        CrowdAgent& rec = own(r);
        if (m_crowd) m_crowd->removeAgent(rec.slot);
        rec.slot = -1;
        rec.moving = false;
    }

    bool head(NavAgentRecord& r, const glm::vec3& target, const glm::vec3& ext, glm::vec3& snapped) override {
        CrowdAgent& rec = own(r);
        dtPolyRef ref;
        if (!nearestPoly(target, ext, snapped, ref)) return false;
        rec.targetRef = ref;
        rec.arrived = false;
        // A straight-line estimate that stands until readBack measures along the path; steer
        // already brakes by it.
        rec.remaining = glm::length(snapped - rec.position);
        // Does nothing while isStopped is set; steer makes the request once the flag is cleared.
        requestMove(rec, snapped);
        return true;
    }

    void stopHeading(NavAgentRecord& r) override {
        m_crowd->resetMoveTarget(r.slot);
        own(r).moving = false;
    }

    bool walking(const NavAgentRecord& rec) const override {
        return rec.slot >= 0 && m_crowd && m_crowd->getAgent(rec.slot)->state == DT_CROWDAGENT_STATE_WALKING;
    }

    void step(const std::vector<std::unique_ptr<NavAgentRecord>>& agents, float dt) override {
        // Agents are steered before the single update, so avoidance works from this step's
        // parameters for each of them.
        for (auto& rp : agents)
            if (rp->slot >= 0) steer(own(*rp));
        m_crowd->update(dt, nullptr);
        for (auto& rp : agents)
            if (rp->slot >= 0) readBack(own(*rp));
    }

private:
    void freeMesh() {
        // Crowd and query point into the mesh, so it goes last. The Detour free functions accept
        // null, so a repeated call does nothing.
        dtFreeCrowd(m_crowd);
        dtFreeNavMeshQuery(m_query);
        dtFreeNavMesh(m_mesh);
        m_crowd = nullptr;
        m_query = nullptr;
        m_mesh = nullptr;
    }

    bool nearestPoly(const glm::vec3& p, const glm::vec3& ext, glm::vec3& out, dtPolyRef& ref) const {
        if (!m_query) return false;
        ref = 0;
        // The query also succeeds when the box holds no polygon, leaving ref 0, so both are
        // tested.
        return !dtStatusFailed(m_query->findNearestPoly(&p.x, &ext.x, &m_filter, &ref, &out.x)) && ref;
    }

    dtCrowdAgentParams params(const NavMeshAgent& a) const {
        dtCrowdAgentParams p{};
        p.radius = sane(a.radius, 0.5f, 0.01f);
        p.height = sane(a.height, 2, 0.01f);
        p.maxAcceleration = sane(a.acceleration, 0, 0);
        p.maxSpeed = sane(a.speed, 0, 0);
        p.collisionQueryRange = p.radius * 12;
        p.pathOptimizationRange = p.radius * 30;
        p.updateFlags = DT_CROWD_ANTICIPATE_TURNS | DT_CROWD_OPTIMIZE_VIS | DT_CROWD_OPTIMIZE_TOPO |
                        DT_CROWD_OBSTACLE_AVOIDANCE | DT_CROWD_SEPARATION;
        p.obstacleAvoidanceType = 3;
        p.separationWeight = 2;
        return p;
    }

    void requestMove(CrowdAgent& rec, const glm::vec3& dest) {
        if (rec.agent->isStopped) return;
        m_crowd->requestMoveTarget(rec.slot, rec.targetRef, &dest.x);
        rec.moving = true;
        rec.arrived = false;
    }

    void stopMoving(CrowdAgent& rec) {
        const float zero[3] = {0, 0, 0};
        // A zero velocity replaces the path request while the agent keeps its slot and can still
        // be pushed aside; moving again takes a new requestMove.
        m_crowd->requestMoveVelocity(rec.slot, zero);
        rec.moving = false;
    }

    // Before the crowd moves: the agent's parameters, braking and whether it goes at all.
    void steer(CrowdAgent& rec) {
        NavMeshAgent& a = *rec.agent;
        dtCrowdAgentParams p = params(a);
        // Brake in time to stop at the stopping distance: never faster than what the
        // acceleration can still take away over the path that is left.
        if (rec.moving && a.hasPath()) {
            float left = std::max(0.0f, rec.remaining - std::max(a.stoppingDistance, kArrive));
            // From v squared = 2 a d: with acceleration 8, 1 m left allows 4 m/s and 0.25 m allows
            // 2. The floor of 0.1 keeps the agent creeping in instead of stalling.
            p.maxSpeed = std::min(p.maxSpeed, std::max(0.1f, std::sqrt(2 * p.maxAcceleration * left)));
        }
        // Comparing four values suffices because the other parameters are fixed or follow from the
        // radius.
        if (p.maxSpeed != rec.speed || p.maxAcceleration != rec.accel || p.radius != rec.radius || p.height != rec.height) {
            m_crowd->updateAgentParameters(rec.slot, &p);
            rec.speed = p.maxSpeed;
            rec.accel = p.maxAcceleration;
            rec.radius = p.radius;
            rec.height = p.height;
        }
        // Pushed away after arriving: walk back.
        if (rec.arrived && a.hasPath() && flatDistance(rec.position, a.destination()) > a.stoppingDistance + 0.5f)
            rec.arrived = false;
        // The half metre above is slack: with stoppingDistance 1, an arrived agent sets off again
        // only beyond 1.5, so small shoves do not restart it. Requests go out only when go and
        // moving differ, as a new one each step would restart planning.
        bool go = a.hasPath() && !a.isStopped && !rec.arrived;
        if (go && !rec.moving) {
            requestMove(rec, a.destination());
        } else if (!go && rec.moving) {
            stopMoving(rec);
        }
    }

    // After the crowd moved: where the agent is, how fast, and how far it has left.
    void readBack(CrowdAgent& rec) {
        NavMeshAgent& a = *rec.agent;
        const dtCrowdAgent* ag = m_crowd->getAgent(rec.slot);
        glm::vec3 pos(ag->npos[0], ag->npos[1], ag->npos[2]);
        float h;
        // The crowd's height follows the coarse polygon; the detail mesh gives a closer one. If
        // the lookup fails, the crowd's height stays.
        if (dtStatusSucceed(m_query->getPolyHeight(ag->corridor.getFirstPoly(), &pos.x, &h))) pos.y = h;
        rec.position = pos;
        rec.velocity = glm::vec3(ag->vel[0], ag->vel[1], ag->vel[2]);
        if (!a.hasPath()) {
            rec.remaining = 0;
        } else if (rec.moving && ag->targetState == DT_CROWDAGENT_TARGET_VALID) {
            rec.remaining = pathLength(pos, ag->cornerVerts, ag->ncorners);
            // The crowd keeps only the next few corners; the end flag tells whether the last of
            // them is the target.
            bool ends = ag->ncorners > 0 && (ag->cornerFlags[ag->ncorners - 1] & DT_STRAIGHTPATH_END);
            if (!ends) {
                const float* last = ag->ncorners > 0 ? &ag->cornerVerts[(ag->ncorners - 1) * 3] : &pos.x;
                // The part beyond the known corners is counted as a straight line: 10 along the
                // corners plus 6 from the last one gives 16.
                rec.remaining += glm::length(glm::vec3(ag->targetPos[0], ag->targetPos[1], ag->targetPos[2]) -
                                             glm::vec3(last[0], last[1], last[2]));
            }
            if (rec.remaining <= std::max(a.stoppingDistance, kArrive)) {
                // Both changes belong together: with moving cleared but arrived unset, the next
                // steer would set off again.
                stopMoving(rec);
                rec.arrived = true;
            }
        } else {
            // Stopped, arrived or still waiting for a path: the straight distance stands in, and
            // arrival is not judged on it.
            rec.remaining = glm::length(a.destination() - pos);
        }
    }

    dtNavMesh* m_mesh = nullptr;
    dtNavMeshQuery* m_query = nullptr;
    dtCrowd* m_crowd = nullptr;
    dtQueryFilter m_filter;
};
}  // namespace

std::unique_ptr<NavBackend> makeNavBackend() { return std::make_unique<DetourBackend>(); }

}  // namespace ir::detail

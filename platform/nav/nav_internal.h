// Private to platform/nav: the baked mesh, the Detour query and crowd behind NavSystem, and
// the per-agent record. Recast and Detour headers are included here and nowhere outside.
#pragma once
#include <future>
#include <memory>
#include <string>
#include <vector>

#include <recastnavigation/DetourCrowd.h>
#include <recastnavigation/DetourNavMesh.h>
#include <recastnavigation/DetourNavMeshQuery.h>

#include "platform/nav/nav.h"
#include "platform/nav/settings.h"

namespace ir {
class PhysicsSystem;

namespace detail {

// Detour tile data, as made by the baker; each navmesh gets its own copy (Detour writes into it).
struct NavBlob {
    std::vector<unsigned char> data;  // empty: nothing walkable, or the bake failed
    size_t polygons = 0;
    std::string error;                // why it failed, for the main thread to log
};

// Bakes triangles (world space) into navmesh data. Thread-safe: touches nothing shared.
std::shared_ptr<const NavBlob> bakeNavMesh(const std::vector<glm::vec3>& verts, const std::vector<int>& tris,
                                           const BakeSettings& s);

struct NavAgentRecord {
    NavSystem::Impl* sys = nullptr;
    NavMeshAgent* agent = nullptr;
    int idx = -1;            // crowd slot; -1 when off the mesh
    bool placeTried = false; // placement failed at the current mesh and position
    glm::vec3 placed{0};     // the object's position after our last write (or look)
    bool arrived = false;    // within stopping distance: held still, path kept
    bool moving = false;     // a move request is active in the crowd
    dtPolyRef targetRef = 0;
    glm::vec3 position{0};   // on the mesh
    glm::vec3 velocity{0};
    float remaining = 0;
    // Parameters last given to the crowd.
    float speed = -1, accel = -1, radius = -1, height = -1;
};

}  // namespace detail

struct NavSystem::Impl {
    explicit Impl(World& w) : world(w) {}
    ~Impl();

    World& world;
    dtNavMesh* mesh = nullptr;
    dtNavMeshQuery* query = nullptr;
    dtCrowd* crowd = nullptr;
    dtQueryFilter filter;
    size_t polygons = 0;
    uint64_t bakedVersion = 0;   // physics static geometry version of the current mesh
    uint64_t bakedHash = 0;
    double lastBakeTime = -1e9;
    bool wanted = false;         // something asked for the mesh since the last scene change
    bool attempted = false;      // tried with the current geometry (nothing walkable)
    detail::BakeSettings settings;  // of the current mesh
    uint64_t bakes = 0, hits = 0;
    std::vector<std::unique_ptr<detail::NavAgentRecord>> agents;

    PhysicsSystem* physics() const;
    std::future<std::shared_ptr<const detail::NavBlob>> pending;  // a bake in the background
    uint64_t pendingHash = 0;
    double pendingDue = 0;
    bool ensure(bool force);
    void finishPending(bool now);
    void remember(uint64_t hash, const std::shared_ptr<const detail::NavBlob>& blob);
    bool install(const std::shared_ptr<const detail::NavBlob>& blob, uint64_t hash);
    void freeMesh();
    void placeAll();
    bool place(detail::NavAgentRecord& rec, const glm::vec3& at);
    void unplace(detail::NavAgentRecord& rec);
    void add(NavMeshAgent& a);
    void remove(NavMeshAgent& a);
    bool nearest(const glm::vec3& p, const glm::vec3& ext, glm::vec3& out, dtPolyRef& ref) const;
    void requestMove(detail::NavAgentRecord& rec);
    dtCrowdAgentParams params(const NavMeshAgent& a) const;
    void update(float dt);
};

}  // namespace ir

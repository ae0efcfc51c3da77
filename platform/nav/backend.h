// Private to platform/nav: what a navigation backend provides to the shared half (system.cpp),
// which owns the bake cache, re-bake timing, agent records, warps and the transforms. The
// desktop's backend is Recast and Detour (detour.cpp), and so is the browser's when a WebAssembly
// build of them was made (scripts/web_deps.sh); else the browser's is the walkable grid (web_nav.cpp). Exactly one backend
// is linked; makeNavBackend() makes it.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "platform/nav/nav.h"
#include "platform/nav/settings.h"

namespace ir::detail {

// One bake's result, shared by the worlds that bake the same input (the bake cache).
struct NavBake {
    virtual ~NavBake() = default;
    virtual bool walkable() const = 0;  // false: nothing walkable, or the bake failed
    size_t polygons = 0;
    std::string error;  // why it failed, for the main thread to log
};

// An agent as the shared half sees it; a backend adds its own state by deriving from it.
struct NavAgentRecord {
    virtual ~NavAgentRecord() = default;
    NavSystem::Impl* sys = nullptr;
    NavMeshAgent* agent = nullptr;
    int slot = -1;           // the backend's handle of the agent on the mesh; -1 when off it
    bool placeTried = false; // placement failed at the current mesh and position
    glm::vec3 placed{0};     // the object's position after our last write (or look)
    bool arrived = false;    // within stopping distance: held still, path kept
    glm::vec3 position{0};   // on the mesh
    glm::vec3 velocity{0};
    float remaining = 0;     // along the path left
};

class NavBackend {
public:
    virtual ~NavBackend() = default;

    // Bakes world triangles. Thread-safe: touches nothing shared (re-bakes run in the background).
    virtual std::shared_ptr<const NavBake> bake(const std::vector<glm::vec3>& verts, const std::vector<int>& tris,
                                                const BakeSettings& s) const = 0;
    // Walks on `bake` from now on (null: on nothing); every agent is off the mesh afterwards.
    // False when it holds nothing walkable.
    virtual bool use(const std::shared_ptr<const NavBake>& bake, const BakeSettings& s) = 0;
    virtual bool hasMesh() const = 0;

    // The mesh point nearest `p` within the box of half sizes `ext` around it.
    virtual bool nearest(const glm::vec3& p, const glm::vec3& ext, glm::vec3& out) const = 0;
    // Corners from `from` to `to`, both snapped to the mesh first (within 2 m sideways and 4 m
    // up or down), starting at `from`'s point; `complete` false when they end at the nearest
    // reachable point instead. False when either is off the mesh.
    virtual bool path(const glm::vec3& from, const glm::vec3& to, std::vector<glm::vec3>& corners,
                      bool& complete) const = 0;

    virtual std::unique_ptr<NavAgentRecord> newAgent() const = 0;
    // Puts the agent on the mesh point nearest `at` within `ext`: sets its slot and position.
    // False when there is none or no room for it.
    virtual bool place(NavAgentRecord& rec, const glm::vec3& at, const glm::vec3& ext) = 0;
    virtual void unplace(NavAgentRecord& rec) = 0;
    // The agent (on the mesh) heads for the mesh point nearest `target` within `ext`, `snapped`
    // gets it; its remaining distance is set and it has not arrived. False (nothing changes)
    // when there is no such point.
    virtual bool head(NavAgentRecord& rec, const glm::vec3& target, const glm::vec3& ext, glm::vec3& snapped) = 0;
    // Drops the agent's path; it slows to a stop.
    virtual void stopHeading(NavAgentRecord& rec) = 0;
    virtual bool walking(const NavAgentRecord& rec) const { return rec.slot >= 0; }
    // Moves every agent on the mesh by `dt`: their position, velocity, remaining and arrived.
    virtual void step(const std::vector<std::unique_ptr<NavAgentRecord>>& agents, float dt) = 0;
};

std::unique_ptr<NavBackend> makeNavBackend();

constexpr float kArrive = 0.05f;  // m: stopping distance 0 still stops this close

inline float flatDistance(glm::vec3 a, glm::vec3 b) {
    a.y = b.y = 0;
    return glm::length(a - b);
}

}  // namespace ir::detail

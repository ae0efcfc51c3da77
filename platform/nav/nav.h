// Navigation: a navigation mesh baked from the scene's static solid colliders (Recast), and
// agents that walk their objects along it (Detour and DetourCrowd, which stay inside
// platform/nav). Units: metres, seconds, degrees.
//
// Geometry: every static solid collider (no rigid body, not a trigger) except those on an
// agent's object or below it. Baking: the mesh is baked on first need (an agent, a query) after the world gets navigation
// or the scene changes, and again when static solid colliders enter or leave the simulation
// (at most once a second; colliders that merely move do not count). Such a re-bake runs off
// the main thread and its mesh takes over 0.5 s of game time later (waiting for it then if
// needed, so runs repeat exactly). Bakes are cached by their input (geometry and settings),
// so reloading a scene or re-activating a level costs a lookup. The agent size and the walkable climb and slope
// come from the scene's NavMeshSettings component (the first active one); without one the
// defaults below apply.
//
// Agents move during the frame's animation phase (after frame callbacks, delayed calls and
// sequences, before after-frame callbacks), so a destination set in a frame callback takes
// effect the same frame. Writing an agent's transform from outside moves it there (a warp).
#pragma once
#include <cstdint>
#include <limits>
#include <memory>
#include <utility>
#include <vector>

#include <glm/glm.hpp>

#include "platform/loop/world.h"
#include "platform/object/reflect.h"

namespace ir {

class NavSystem;
namespace detail {
struct NavAgentRecord;
}

// Scene settings of the baked mesh. Limits: radius and height > 0, climb >= 0, slope in
// [0, 90). A bad value is logged and its default used.
class NavMeshSettings : public Behaviour {
    IR_COMPONENT(NavMeshSettings)
public:
    float agentRadius = 0.5f;   // m: walls are kept this far from the walkable area
    float agentHeight = 2.0f;   // m: headroom needed to walk under something
    float agentClimb = 0.4f;    // m: highest step walked up
    float agentSlope = 45.0f;   // degrees: steepest walkable slope
    float cellSize = 0;         // m, horizontal voxel size; 0 picks agentRadius / 3
    float cellHeight = 0;       // m, vertical voxel size; 0 picks cellSize / 2
    // Only geometry inside this world box is baked (large levels); a zero size bakes all.
    glm::vec3 boundsCenter{0};
    glm::vec3 boundsSize{0};

    static void reflect(Reflector<NavMeshSettings>& r);
};

// Moves its object along the navigation mesh towards a destination. Placed on the mesh when
// enabled, at the nearest mesh point within twice its radius sideways and its height up or
// down (its origin is its feet, less baseOffset); an agent not on the mesh reports
// isOnNavMesh() false and ignores destinations until it is warped or moved onto the mesh.
// It brakes in time to stop at the stopping distance, and walks back if pushed away.
class NavMeshAgent : public Behaviour {
    IR_COMPONENT(NavMeshAgent)
public:
    NavMeshAgent();
    ~NavMeshAgent() override;

    float speed = 3.5f;          // m/s, top speed
    float acceleration = 8.0f;   // m/s²
    float angularSpeed = 120.0f; // degrees/s: how fast the object turns to face where it goes
    float stoppingDistance = 0;  // m: stops when the remaining path is this short
    float radius = 0.5f;         // m, for avoiding other agents
    float height = 2.0f;         // m
    float baseOffset = 0;        // m: the object's origin sits this far above the mesh
    bool isStopped = false;      // holds the agent where it is; the path is kept
    bool updatePosition = true;  // false: the agent simulates but leaves the transform alone
    bool updateRotation = true;  // false: the object is not turned

    // False (and nothing changes) when the agent is off the mesh or disabled, or no point of
    // the mesh lies near `target`; the nearest mesh point is the destination.
    bool setDestination(const glm::vec3& target);
    glm::vec3 destination() const { return m_destination; }
    // Drops the path; the agent slows to a stop.
    void resetPath();
    // Places the agent (and its object) at the nearest mesh point to `position`; false if none.
    bool warp(const glm::vec3& position);

    bool isOnNavMesh() const;
    bool hasPath() const { return m_hasPath; }
    bool pathPending() const { return false; }  // paths are found at once
    // World velocity of the last move, m/s.
    glm::vec3 velocity() const;
    // Along the path to the destination; 0 without a path. A destination that cannot be
    // reached gets a path to the nearest reachable point, and this measures to that point.
    float remainingDistance() const;
    // The agent's simulated position on the mesh (the object's, when updatePosition is set).
    glm::vec3 nextPosition() const;

    void onEnable() override;
    void onDisable() override;

    static void reflect(Reflector<NavMeshAgent>& r);

private:
    friend class NavSystem;
    friend struct detail::NavAgentRecord;
    detail::NavAgentRecord* m_rec = nullptr;
    glm::vec3 m_destination{0};
    bool m_hasPath = false;
};

// Queries on a world's navigation mesh.
namespace NavMesh {
// The nearest mesh point within `maxDistance` of `position`.
bool samplePosition(World& world, const glm::vec3& position, glm::vec3& onMesh, float maxDistance);
// Path corners from `from` to `to`, both snapped to the mesh; false when either is off it.
// `complete` tells whether the path reaches `to` (false: it ends at the nearest point).
bool calculatePath(World& world, const glm::vec3& from, const glm::vec3& to,
                   std::vector<glm::vec3>& corners, bool* complete = nullptr);
NavSystem* system(World& world);  // nullptr if the world has none
}  // namespace NavMesh

// The navigation of one world: the baked mesh, its cache, and the crowd of agents.
class NavSystem : public Subsystem {
public:
    explicit NavSystem(World& world);
    ~NavSystem() override;

    void animate(float dt) override;
    void sceneChanged() override;

    // Bakes now if the mesh is missing or out of date. False when there is nothing walkable.
    bool ensureNavMesh();
    // Forgets the current mesh and the cache; the next need bakes afresh.
    void invalidate();
    bool hasNavMesh() const;
    uint64_t bakeCount() const;       // real bakes (cache misses)
    uint64_t cacheHitCount() const;
    size_t polygonCount() const;
    size_t agentCount() const;        // agents placed on the mesh

    struct Impl;
    Impl& impl() { return *m_impl; }

private:
    std::unique_ptr<Impl> m_impl;
};

NavSystem& installNav(World& world);

}  // namespace ir

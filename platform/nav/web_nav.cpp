// Navigation in the browser build, which has no WebAssembly build of Recast and Detour: the
// world never gets a navigation mesh. Agents behave as agents off the mesh do (isOnNavMesh()
// false, destinations ignored) and queries find no point, so the scenes that use agents load
// and play with their walkers standing; this is said once per world in the log.
#include "platform/log/log.h"
#include "platform/nav/nav.h"
#include "platform/nav/register.h"
#include "platform/physics/register.h"

namespace ir {

struct NavSystem::Impl {
    bool told = false;
    void tell() {
        if (told) return;
        told = true;
        logWarning("navigation: this build has no navigation mesh; walking agents stand still");
    }
};

NavSystem::NavSystem(World&) : m_impl(std::make_unique<Impl>()) {}
NavSystem::~NavSystem() = default;
void NavSystem::animate(float) {}
void NavSystem::sceneChanged() {}
bool NavSystem::ensureNavMesh() {
    m_impl->tell();
    return false;
}
void NavSystem::invalidate() {}
bool NavSystem::hasNavMesh() const { return false; }
uint64_t NavSystem::bakeCount() const { return 0; }
uint64_t NavSystem::cacheHitCount() const { return 0; }
size_t NavSystem::polygonCount() const { return 0; }
size_t NavSystem::agentCount() const { return 0; }

NavSystem& installNav(World& world) {
    if (auto* s = world.subsystem<NavSystem>()) return *s;
    installPhysics(world);
    return world.addSubsystem(std::make_unique<NavSystem>(world));
}

NavMeshAgent::NavMeshAgent() = default;
NavMeshAgent::~NavMeshAgent() = default;

void NavMeshAgent::onEnable() {
    if (NavSystem* s = world().subsystem<NavSystem>()) s->ensureNavMesh();
}
void NavMeshAgent::onDisable() { m_hasPath = false; }
bool NavMeshAgent::isOnNavMesh() const { return false; }
bool NavMeshAgent::setDestination(const glm::vec3&) { return false; }
void NavMeshAgent::resetPath() { m_hasPath = false; }
bool NavMeshAgent::warp(const glm::vec3&) { return false; }
glm::vec3 NavMeshAgent::velocity() const { return glm::vec3(0); }
float NavMeshAgent::remainingDistance() const { return 0; }
glm::vec3 NavMeshAgent::nextPosition() const { return transform().position(); }

namespace NavMesh {

NavSystem* system(World& world) { return world.subsystem<NavSystem>(); }

bool samplePosition(World&, const glm::vec3&, glm::vec3&, float) { return false; }

bool calculatePath(World&, const glm::vec3&, const glm::vec3&, std::vector<glm::vec3>& corners, bool*) {
    corners.clear();
    return false;
}

}  // namespace NavMesh
}  // namespace ir

// NavSystem and NavMeshAgent over either navigation backend (backend.h): the process-wide cache
// of bakes, when to bake and when a background bake takes over, agent records, warps, and
// writing the agents' transforms once the backend has moved them.
#include <algorithm>
#include <cmath>
#ifdef __linux__
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>
#endif

#include "platform/log/log.h"
#include "platform/loop/background.h"
#include "platform/nav/backend.h"
#include "platform/nav/register.h"
#include "platform/physics/physics.h"
#include "platform/physics/register.h"

namespace ir {
using namespace detail;

namespace {
constexpr double kRebakeInterval = 1;  // s of game time between bakes of a changing scene
constexpr size_t kCacheSize = 8;
constexpr double kSwapDelay = 0.5;     // s of game time from a background bake's start to its use

// Who asks for the mesh. The frame loop lets a scene's first bake run in the background, so a
// level's load does not wait for it; a query (an agent placed, a path asked for) needs the mesh
// at once and waits for that bake; a forced ask also bakes a changed scene at once.
enum class Ask { Frame, Query, Force };

// Bakes of this process, newest last, by a hash of their input.
std::vector<std::pair<uint64_t, std::shared_ptr<const NavBake>>>& bakeCache() {
    static std::vector<std::pair<uint64_t, std::shared_ptr<const NavBake>>> cache;
    return cache;
}

uint64_t hashBytes(uint64_t h, const void* data, size_t n) {
    auto* p = static_cast<const unsigned char*>(data);
    for (size_t i = 0; i < n; ++i) h = (h ^ p[i]) * 1099511628211ull;
    return h;
}

// A background bake runs below the frame's threads, so on a machine with one or two cores the
// frames it runs beside (the first of a level among them) keep their pace; it is waited for
// only when due. On Linux the nice value is per thread.
void lowerThisThreadsPriority() {
#ifdef __linux__
    const id_t self = id_t(syscall(SYS_gettid));
    setpriority(PRIO_PROCESS, self, std::min(19, getpriority(PRIO_PROCESS, self) + 10));
#endif
}

bool finite(const glm::vec3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// The box an agent is looked for in around its feet: twice its radius sideways, its height up and down.
glm::vec3 placeBox(const NavMeshAgent& a) {
    float r = sane(a.radius, 0.5f, 0.01f), h = sane(a.height, 2, 0.01f);
    return {std::max(r * 2, 0.5f), std::max(h, 1.0f), std::max(r * 2, 0.5f)};
}

glm::vec3 feet(const NavMeshAgent& a) { return a.transform().position() - glm::vec3(0, a.baseOffset, 0); }
}  // namespace

struct NavSystem::Impl {
    explicit Impl(World& w) : world(w), backend(makeNavBackend()) {}
    ~Impl() {
        for (auto& a : agents) a->agent->m_rec = nullptr;
    }

    World& world;
    std::unique_ptr<NavBackend> backend;
    size_t polygons = 0;
    uint64_t bakedVersion = 0;   // physics static geometry version of the current mesh
    uint64_t bakedHash = 0;
    double lastBakeTime = -1e9;
    bool wanted = false;         // something asked for the mesh since the last scene change
    bool attempted = false;      // tried with the current geometry (nothing walkable)
    BakeSettings settings;       // of the current mesh
    uint64_t bakes = 0, hits = 0;
    std::vector<std::unique_ptr<NavAgentRecord>> agents;
    std::future<std::shared_ptr<const NavBake>> pending;  // a bake in the background
    uint64_t pendingHash = 0;
    double pendingDue = 0;

    bool ensure(Ask ask);
    void finishPending(bool now);
    void remember(uint64_t hash, const std::shared_ptr<const NavBake>& bake);
    bool install(const std::shared_ptr<const NavBake>& bake, uint64_t hash);
    void placeAll();
    bool place(NavAgentRecord& rec, const glm::vec3& at);
    void add(NavMeshAgent& a);
    void remove(NavMeshAgent& a);
    void update(float dt);
};

namespace {
NavSystem::Impl* implOf(World& w) {
    auto* s = w.subsystem<NavSystem>();
    return s ? &s->impl() : nullptr;
}
}  // namespace

// --- the mesh ---------------------------------------------------------------------------------

void NavSystem::Impl::finishPending(bool now) {
    if (!pending.valid() || (!now && world.time().time < pendingDue)) return;
    std::shared_ptr<const NavBake> bake = pending.get();
    ++bakes;
    remember(pendingHash, bake);
    install(bake, pendingHash);
}

void NavSystem::Impl::remember(uint64_t h, const std::shared_ptr<const NavBake>& bake) {
    if (!bake || !bake->walkable()) return;
    auto& cache = bakeCache();
    cache.emplace_back(h, bake);
    if (cache.size() > kCacheSize) cache.erase(cache.begin());
}

bool NavSystem::Impl::ensure(Ask ask) {
    wanted = true;
    auto* phys = world.subsystem<PhysicsSystem>();
    if (!phys) return backend->hasMesh();
    const bool force = ask == Ask::Force;
    // A scene's first bake is waited for by the first query, or installed when due.
    finishPending(force || (ask == Ask::Query && !backend->hasMesh()));
    phys->flush();
    uint64_t version = phys->staticGeometryVersion();
    BakeSettings s = readSettings(world);
    bool mesh = backend->hasMesh();
    if ((mesh || attempted) && version == bakedVersion && s == settings) return mesh;
    double now = world.time().time;
    if (!force && (mesh || attempted) && now - lastBakeTime < kRebakeInterval) return mesh;
    if (!force && pending.valid()) return mesh;  // one bake at a time

    std::vector<glm::vec3> verts;
    std::vector<int> tris;
    // An agent's own colliders are not ground to walk on (nor obstacles to itself).
    phys->staticGeometry(verts, tris, [](const Collider& c) { return !c.object().getComponentInParent<NavMeshAgent>(); });
    uint64_t h = hashBytes(1469598103934665603ull, verts.data(), verts.size() * sizeof(glm::vec3));
    h = hashBytes(h, tris.data(), tris.size() * sizeof(int));
    h = hashBytes(h, &s, sizeof s);
    bakedVersion = version;
    settings = s;
    lastBakeTime = now;
    attempted = true;
    if (mesh && h == bakedHash) return true;

    auto& cache = bakeCache();
    auto it = std::find_if(cache.begin(), cache.end(), [&](auto& e) { return e.first == h; });
    if (it != cache.end()) {
        std::shared_ptr<const NavBake> bake = it->second;
        cache.erase(it);
        cache.emplace_back(h, bake);
        ++hits;
        return install(bake, h);
    }
    if (!force && (mesh || ask == Ask::Frame)) {
        // The scene changed under a working mesh, or a new scene needs its first one: bake off
        // the main thread and swap the new mesh in at a fixed game time (or at the first query),
        // so runs stay the same from one to the next.
        pending = runInBackground([b = backend.get(), verts = std::move(verts), tris = std::move(tris), s] {
            lowerThisThreadsPriority();
            return b->bake(verts, tris, s);
        });
        pendingHash = h;
        pendingDue = now + kSwapDelay;
        return true;
    }
    std::shared_ptr<const NavBake> bake = backend->bake(verts, tris, s);
    ++bakes;
    remember(h, bake);
    return install(bake, h);
}

bool NavSystem::Impl::install(const std::shared_ptr<const NavBake>& bake, uint64_t h) {
    bakedHash = h;
    polygons = 0;
    for (auto& a : agents) a->slot = -1;
    if (bake && !bake->error.empty()) logWarning(bake->error);
    if (!backend->use(bake && bake->walkable() ? bake : nullptr, settings)) return false;
    polygons = bake->polygons;
    placeAll();
    return true;
}

// --- agents -----------------------------------------------------------------------------------

void NavSystem::Impl::add(NavMeshAgent& a) {
    if (a.m_rec) return;
    auto rec = backend->newAgent();
    rec->sys = this;
    rec->agent = &a;
    a.m_rec = rec.get();
    agents.push_back(std::move(rec));
    if (backend->hasMesh()) place(*a.m_rec, feet(a));
}

void NavSystem::Impl::remove(NavMeshAgent& a) {
    NavAgentRecord* rec = a.m_rec;
    if (!rec) return;
    if (rec->slot >= 0) backend->unplace(*rec);
    a.m_rec = nullptr;
    std::erase_if(agents, [&](auto& r) { return r.get() == rec; });
}

void NavSystem::Impl::placeAll() {
    for (auto& r : agents) {
        r->placeTried = false;
        place(*r, feet(*r->agent));
        glm::vec3 dest;
        if (r->slot >= 0 && r->agent->m_hasPath) backend->head(*r, r->agent->m_destination, {2, 4, 2}, dest);
    }
}

bool NavSystem::Impl::place(NavAgentRecord& rec, const glm::vec3& at) {
    if (rec.slot >= 0) backend->unplace(rec);
    rec.slot = -1;
    rec.velocity = glm::vec3(0);
    rec.placeTried = true;
    NavMeshAgent& a = *rec.agent;
    if (!backend->hasMesh() || !finite(at) || !backend->place(rec, at, placeBox(a))) return false;
    rec.arrived = false;
    rec.placeTried = false;
    if (a.updatePosition) a.transform().setPosition(rec.position + glm::vec3(0, a.baseOffset, 0));
    rec.placed = a.transform().position();
    return true;
}

void NavSystem::Impl::update(float dt) {
    if (!backend->hasMesh()) return;
    for (auto& rp : agents) {
        NavAgentRecord& rec = *rp;
        NavMeshAgent& a = *rec.agent;
        // Only a new position counts as a move from outside: game code turning the agent's
        // object (aiming, looking at a target) is not a warp.
        bool moved = glm::length(a.transform().position() - rec.placed) > 1e-3f;
        if (rec.slot >= 0 && a.updatePosition && moved) {  // written from outside: a warp there
            place(rec, feet(a));
            glm::vec3 dest;
            if (rec.slot >= 0 && a.m_hasPath) backend->head(rec, a.m_destination, {2, 4, 2}, dest);
        } else if (rec.slot < 0 && (!rec.placeTried || moved)) {
            place(rec, feet(a));
            rec.placed = a.transform().position();
        }
    }
    backend->step(agents, dt);
    for (auto& rp : agents) {
        NavAgentRecord& rec = *rp;
        if (rec.slot < 0) continue;
        NavMeshAgent& a = *rec.agent;
        glm::vec3 at = rec.position + glm::vec3(0, a.baseOffset, 0);
        if (a.updatePosition && a.transform().position() != at) a.transform().setPosition(at);
        turnTowards(a, rec.velocity, dt);
        rec.placed = a.transform().position();
    }
}

// --- NavSystem --------------------------------------------------------------------------------

NavSystem::NavSystem(World& world) : m_impl(std::make_unique<Impl>(world)) {}
NavSystem::~NavSystem() = default;

void NavSystem::animate(float dt) {
    if (m_impl->agents.empty() && !m_impl->wanted) return;
    m_impl->ensure(Ask::Frame);
    if (dt > 0) m_impl->update(dt);
}

void NavSystem::sceneChanged() {
    if (m_impl->pending.valid()) m_impl->pending.get();  // a bake of the scene that left
    m_impl->wanted = false;
    m_impl->attempted = false;
    m_impl->bakedVersion = 0;
    m_impl->lastBakeTime = -1e9;
}

bool NavSystem::ensureNavMesh() { return m_impl->ensure(Ask::Force); }
void NavSystem::invalidate() {
    for (auto& a : m_impl->agents) a->slot = -1;
    m_impl->backend->use(nullptr, m_impl->settings);
    m_impl->polygons = 0;
    m_impl->attempted = false;
    m_impl->bakedVersion = 0;
    m_impl->bakedHash = 0;
    m_impl->lastBakeTime = -1e9;
    bakeCache().clear();
}
bool NavSystem::hasNavMesh() const { return m_impl->backend->hasMesh(); }
uint64_t NavSystem::bakeCount() const { return m_impl->bakes; }
uint64_t NavSystem::cacheHitCount() const { return m_impl->hits; }
size_t NavSystem::polygonCount() const { return m_impl->polygons; }
size_t NavSystem::agentCount() const {
    return size_t(std::count_if(m_impl->agents.begin(), m_impl->agents.end(), [](auto& a) { return a->slot >= 0; }));
}

NavSystem& installNav(World& world) {
    if (auto* s = world.subsystem<NavSystem>()) return *s;
    installPhysics(world);
    auto& sys = world.addSubsystem(std::make_unique<NavSystem>(world));
    world.forEachActive([&](Object& o) {
        for (auto* a : o.getComponents<NavMeshAgent>())
            if (a->enabled()) sys.impl().add(*a);
    });
    return sys;
}

// --- NavMeshAgent -----------------------------------------------------------------------------

NavMeshAgent::NavMeshAgent() = default;
NavMeshAgent::~NavMeshAgent() {
    if (m_rec) m_rec->sys->remove(*this);
}

void NavMeshAgent::onEnable() {
    if (auto* impl = implOf(world())) impl->add(*this);
}
void NavMeshAgent::onDisable() {
    m_hasPath = false;
    if (m_rec) m_rec->sys->remove(*this);
}

bool NavMeshAgent::isOnNavMesh() const {
    if (!m_rec) return false;
    NavSystem::Impl* impl = m_rec->sys;
    impl->ensure(Ask::Query);
    if (!m_rec) return false;
    if (m_rec->slot < 0 && !m_rec->placeTried) impl->place(*m_rec, transform().position() - glm::vec3(0, baseOffset, 0));
    return m_rec->slot >= 0 && impl->backend->walking(*m_rec);
}

bool NavMeshAgent::setDestination(const glm::vec3& target) {
    if (!isOnNavMesh() || !finite(target)) return false;
    float r = std::max(2.0f, radius * 4);
    glm::vec3 dest;
    if (!m_rec->sys->backend->head(*m_rec, target, {r, std::max(4.0f, height * 2), r}, dest)) return false;
    m_destination = dest;
    m_hasPath = true;
    return true;
}

void NavMeshAgent::resetPath() {
    m_hasPath = false;
    if (!m_rec) return;
    m_rec->remaining = 0;
    if (m_rec->slot >= 0) m_rec->sys->backend->stopHeading(*m_rec);
}

bool NavMeshAgent::warp(const glm::vec3& position) {
    if (!m_rec) return false;
    NavSystem::Impl* impl = m_rec->sys;
    impl->ensure(Ask::Query);
    m_hasPath = false;
    return impl->place(*m_rec, position);
}

glm::vec3 NavMeshAgent::velocity() const { return m_rec && m_rec->slot >= 0 ? m_rec->velocity : glm::vec3(0); }
float NavMeshAgent::remainingDistance() const { return m_rec && m_hasPath ? m_rec->remaining : 0; }
glm::vec3 NavMeshAgent::nextPosition() const {
    return m_rec && m_rec->slot >= 0 ? m_rec->position + glm::vec3(0, baseOffset, 0) : transform().position();
}

// --- queries ----------------------------------------------------------------------------------

namespace NavMesh {

NavSystem* system(World& world) { return world.subsystem<NavSystem>(); }

bool samplePosition(World& world, const glm::vec3& position, glm::vec3& onMesh, float maxDistance) {
    NavSystem* s = system(world);
    if (!s || !(maxDistance > 0) || !finite(position)) return false;
    auto& impl = s->impl();
    if (!impl.ensure(Ask::Query)) return false;
    float e = std::min(maxDistance, 1000.0f);
    glm::vec3 out;
    if (!impl.backend->nearest(position, {e, e, e}, out) || glm::length(out - position) > maxDistance) return false;
    onMesh = out;
    return true;
}

bool calculatePath(World& world, const glm::vec3& from, const glm::vec3& to, std::vector<glm::vec3>& corners,
                   bool* complete) {
    corners.clear();
    NavSystem* s = system(world);
    if (!s || !finite(from) || !finite(to)) return false;
    auto& impl = s->impl();
    if (!impl.ensure(Ask::Query)) return false;
    bool whole = false;
    if (!impl.backend->path(from, to, corners, whole)) return false;
    if (complete) *complete = whole;
    return true;
}

}  // namespace NavMesh
}  // namespace ir

// Navigation in the browser build, which has no WebAssembly build of Recast and Detour: agents
// walk on a walkable grid (grid.h) baked from the same static geometry and settings as the
// desktop's mesh. Differences from the desktop: the bake runs on the main thread when it is
// needed (the browser build has no threads); agents steer along
// their path one by one and do not avoid each other; heights follow the grid's cells.
#include <algorithm>
#include <cmath>

#include "platform/nav/grid.h"
#include "platform/nav/nav.h"
#include "platform/nav/register.h"
#include "platform/physics/physics.h"
#include "platform/physics/register.h"

namespace ir {
using namespace detail;

namespace {
constexpr float kArrive = 0.05f;       // m: stopping distance 0 still stops this close
constexpr double kRebakeInterval = 1;  // s of game time between bakes of a changing scene

float flatDistance(glm::vec3 a, glm::vec3 b) {
    a.y = b.y = 0;
    return glm::length(a - b);
}

constexpr size_t kCacheSize = 8;

// Bakes of this process, newest last, by a hash of their input.
std::vector<std::pair<uint64_t, std::shared_ptr<const detail::NavGrid>>>& bakeCache() {
    static std::vector<std::pair<uint64_t, std::shared_ptr<const detail::NavGrid>>> cache;
    return cache;
}

uint64_t hashBytes(uint64_t h, const void* data, size_t n) {
    auto* p = static_cast<const unsigned char*>(data);
    for (size_t i = 0; i < n; ++i) h = (h ^ p[i]) * 1099511628211ull;
    return h;
}
}  // namespace

namespace detail {
struct NavAgentRecord {
    NavSystem::Impl* sys = nullptr;
    NavMeshAgent* agent = nullptr;
    int node = -1;            // the grid node under it; -1 when off the grid
    bool placeTried = false;  // placement failed at the current grid and position
    glm::vec3 placed{0};      // the object's position after our last write (or look)
    glm::vec3 position{0};    // on the grid
    glm::vec3 velocity{0};
    std::vector<glm::vec3> corners;  // the path left, its end last
    size_t next = 0;                 // the corner walked to
    float remaining = 0;
    bool arrived = false;     // within stopping distance: held still, path kept
};
}  // namespace detail

struct NavSystem::Impl {
    explicit Impl(World& w) : world(w) {}
    ~Impl() {
        for (auto& a : agents) a->agent->m_rec = nullptr;
    }

    World& world;
    std::shared_ptr<const NavGrid> grid;
    uint64_t bakedVersion = 0, bakedHash = 0, bakes = 0, hits = 0;
    BakeSettings settings;
    double lastBakeTime = -1e9;
    bool wanted = false, attempted = false;
    std::vector<std::unique_ptr<NavAgentRecord>> agents;

    bool ensure(bool force);
    void placeAll();
    bool place(NavAgentRecord& rec, const glm::vec3& at);
    void repath(NavAgentRecord& rec);
    void add(NavMeshAgent& a);
    void remove(NavMeshAgent& a);
    void walk(NavAgentRecord& rec, float dt);
    void update(float dt);
};

// --- the grid ---------------------------------------------------------------------------------

bool NavSystem::Impl::ensure(bool force) {
    wanted = true;
    auto* phys = world.subsystem<PhysicsSystem>();
    if (!phys) return grid != nullptr;
    phys->flush();
    uint64_t version = phys->staticGeometryVersion();
    BakeSettings s = readSettings(world);
    if ((grid || attempted) && version == bakedVersion && s == settings) return grid != nullptr;
    double now = world.time().time;
    if (!force && (grid || attempted) && now - lastBakeTime < kRebakeInterval) return grid != nullptr;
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
    if (grid && h == bakedHash) return true;
    auto& cache = bakeCache();
    auto it = std::find_if(cache.begin(), cache.end(), [&](auto& e) { return e.first == h; });
    if (it != cache.end()) {
        grid = it->second;
        cache.erase(it);
        ++hits;
    } else {
        grid = NavGrid::bake(verts, tris, s);
        ++bakes;
    }
    if (grid) {
        cache.emplace_back(h, grid);
        if (cache.size() > kCacheSize) cache.erase(cache.begin());
    }
    bakedHash = h;
    placeAll();
    return grid != nullptr;
}

void NavSystem::Impl::placeAll() {
    for (auto& r : agents) {
        r->placeTried = false;
        place(*r, r->agent->transform().position() - glm::vec3(0, r->agent->baseOffset, 0));
        if (r->node >= 0 && r->agent->m_hasPath) repath(*r);
    }
}

// --- agents -----------------------------------------------------------------------------------

void NavSystem::Impl::add(NavMeshAgent& a) {
    if (a.m_rec) return;
    auto rec = std::make_unique<NavAgentRecord>();
    rec->sys = this;
    rec->agent = &a;
    a.m_rec = rec.get();
    agents.push_back(std::move(rec));
    if (grid) place(*a.m_rec, a.transform().position() - glm::vec3(0, a.baseOffset, 0));
}

void NavSystem::Impl::remove(NavMeshAgent& a) {
    NavAgentRecord* rec = a.m_rec;
    if (!rec) return;
    a.m_rec = nullptr;
    std::erase_if(agents, [&](auto& r) { return r.get() == rec; });
}

bool NavSystem::Impl::place(NavAgentRecord& rec, const glm::vec3& at) {
    NavMeshAgent& a = *rec.agent;
    rec.node = -1;
    rec.velocity = glm::vec3(0);
    rec.corners.clear();
    rec.placeTried = true;
    float r = sane(a.radius, 0.5f, 0.01f), h = sane(a.height, 2, 0.01f);
    glm::vec3 pos;
    int node = grid ? grid->nearest(at, {std::max(r * 2, 0.5f), std::max(h, 1.0f), std::max(r * 2, 0.5f)}, pos) : -1;
    if (node < 0) return false;
    rec.node = node;
    rec.position = pos;
    rec.arrived = false;
    rec.placeTried = false;
    if (a.updatePosition) a.transform().setPosition(pos + glm::vec3(0, a.baseOffset, 0));
    rec.placed = a.transform().position();
    return true;
}

// A path from where the agent is to its destination (the nearest point reachable when the
// destination is not).
void NavSystem::Impl::repath(NavAgentRecord& rec) {
    NavMeshAgent& a = *rec.agent;
    rec.corners.clear();
    rec.next = 0;
    rec.arrived = false;
    glm::vec3 dest;
    int to = grid->nearest(a.m_destination, {2, 4, 2}, dest);
    bool complete = false;
    grid->findPath(rec.node, rec.position, to, to >= 0 ? dest : a.m_destination, rec.corners, complete);
    rec.remaining = 0;
    glm::vec3 prev = rec.position;
    for (auto& c : rec.corners) {
        rec.remaining += glm::length(c - prev);
        prev = c;
    }
}

// One agent's step: towards its next corner at up to its speed, braking in time to stop at
// the stopping distance, its velocity changing at most by its acceleration.
void NavSystem::Impl::walk(NavAgentRecord& rec, float dt) {
    NavMeshAgent& a = *rec.agent;
    float top = sane(a.speed, 0, 0), accel = sane(a.acceleration, 0, 0);
    float stop = std::max(a.stoppingDistance, kArrive);
    // Pushed away after arriving: walk back.
    if (rec.arrived && a.m_hasPath && flatDistance(rec.position, a.m_destination) > a.stoppingDistance + 0.5f) repath(rec);
    bool go = a.m_hasPath && !a.isStopped && !rec.arrived && rec.next < rec.corners.size();
    glm::vec3 wanted(0);
    if (go) {
        float reach = std::max(0.1f, glm::length(rec.velocity) * dt);
        while (rec.next + 1 < rec.corners.size() && flatDistance(rec.position, rec.corners[rec.next]) <= reach) ++rec.next;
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
        node = grid->follow(rec.node, rec.position + tryStep);
        if (node >= 0) {
            at = rec.position + tryStep;
            break;
        }
    }
    if (node < 0) {
        node = rec.node;
        rec.velocity = glm::vec3(0);
    }
    rec.velocity = (at - rec.position) / dt;
    rec.velocity.y = 0;
    rec.node = node;
    rec.position = {at.x, grid->height(node), at.z};

    if (!a.m_hasPath) {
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

void NavSystem::Impl::update(float dt) {
    if (!grid) return;
    for (auto& rp : agents) {
        NavAgentRecord& rec = *rp;
        NavMeshAgent& a = *rec.agent;
        // Only a new position counts as a move from outside: turning the object is not a warp.
        bool moved = glm::length(a.transform().position() - rec.placed) > 1e-3f;
        if (rec.node >= 0 && a.updatePosition && moved) {
            place(rec, a.transform().position() - glm::vec3(0, a.baseOffset, 0));
            if (rec.node >= 0 && a.m_hasPath) repath(rec);
        } else if (rec.node < 0 && (!rec.placeTried || moved)) {
            place(rec, a.transform().position() - glm::vec3(0, a.baseOffset, 0));
            rec.placed = a.transform().position();
        }
        if (rec.node < 0) continue;
        walk(rec, dt);
        glm::vec3 place = rec.position + glm::vec3(0, a.baseOffset, 0);
        if (a.updatePosition && a.transform().position() != place) a.transform().setPosition(place);
        turnTowards(a, rec.velocity, dt);
        rec.placed = a.transform().position();
    }
}

// --- NavSystem --------------------------------------------------------------------------------

NavSystem::NavSystem(World& world) : m_impl(std::make_unique<Impl>(world)) {}
NavSystem::~NavSystem() = default;

void NavSystem::animate(float dt) {
    if (m_impl->agents.empty() && !m_impl->wanted) return;
    m_impl->ensure(false);
    if (dt > 0) m_impl->update(dt);
}

void NavSystem::sceneChanged() {
    m_impl->wanted = false;
    m_impl->attempted = false;
    m_impl->bakedVersion = 0;
    m_impl->lastBakeTime = -1e9;
}

bool NavSystem::ensureNavMesh() { return m_impl->ensure(true); }
void NavSystem::invalidate() {
    m_impl->grid = nullptr;
    for (auto& a : m_impl->agents) a->node = -1;
    m_impl->attempted = false;
    m_impl->bakedVersion = 0;
    m_impl->bakedHash = 0;
    m_impl->lastBakeTime = -1e9;
    bakeCache().clear();
}
bool NavSystem::hasNavMesh() const { return m_impl->grid != nullptr; }
uint64_t NavSystem::bakeCount() const { return m_impl->bakes; }
uint64_t NavSystem::cacheHitCount() const { return m_impl->hits; }
size_t NavSystem::polygonCount() const { return m_impl->grid ? m_impl->grid->nodeCount() : 0; }
size_t NavSystem::agentCount() const {
    return size_t(std::count_if(m_impl->agents.begin(), m_impl->agents.end(), [](auto& a) { return a->node >= 0; }));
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
    if (auto* s = world().subsystem<NavSystem>()) s->impl().add(*this);
}
void NavMeshAgent::onDisable() {
    m_hasPath = false;
    if (m_rec) m_rec->sys->remove(*this);
}

bool NavMeshAgent::isOnNavMesh() const {
    if (!m_rec) return false;
    NavSystem::Impl* impl = m_rec->sys;
    impl->ensure(false);
    if (!m_rec) return false;
    if (m_rec->node < 0 && !m_rec->placeTried) impl->place(*m_rec, transform().position() - glm::vec3(0, baseOffset, 0));
    return m_rec->node >= 0;
}

bool NavMeshAgent::setDestination(const glm::vec3& target) {
    if (!isOnNavMesh()) return false;
    NavSystem::Impl* impl = m_rec->sys;
    glm::vec3 dest;
    float r = std::max(2.0f, radius * 4);
    if (impl->grid->nearest(target, {r, std::max(4.0f, height * 2), r}, dest) < 0) return false;
    m_destination = dest;
    m_hasPath = true;
    impl->repath(*m_rec);
    return true;
}

void NavMeshAgent::resetPath() {
    m_hasPath = false;
    if (m_rec) {
        m_rec->corners.clear();
        m_rec->remaining = 0;
    }
}

bool NavMeshAgent::warp(const glm::vec3& position) {
    if (!m_rec) return false;
    m_rec->sys->ensure(false);
    m_hasPath = false;
    return m_rec->sys->place(*m_rec, position);
}

glm::vec3 NavMeshAgent::velocity() const { return m_rec && m_rec->node >= 0 ? m_rec->velocity : glm::vec3(0); }
float NavMeshAgent::remainingDistance() const { return m_rec && m_hasPath ? m_rec->remaining : 0; }
glm::vec3 NavMeshAgent::nextPosition() const {
    return m_rec && m_rec->node >= 0 ? m_rec->position + glm::vec3(0, baseOffset, 0) : transform().position();
}

// --- queries ----------------------------------------------------------------------------------

namespace NavMesh {

NavSystem* system(World& world) { return world.subsystem<NavSystem>(); }

bool samplePosition(World& world, const glm::vec3& position, glm::vec3& onMesh, float maxDistance) {
    NavSystem* s = system(world);
    if (!s || !(maxDistance > 0)) return false;
    auto& impl = s->impl();
    if (!impl.ensure(false)) return false;
    float e = std::min(maxDistance, 1000.0f);
    glm::vec3 out;
    if (impl.grid->nearest(position, {e, e, e}, out) < 0 || glm::length(out - position) > maxDistance) return false;
    onMesh = out;
    return true;
}

bool calculatePath(World& world, const glm::vec3& from, const glm::vec3& to, std::vector<glm::vec3>& corners,
                   bool* complete) {
    corners.clear();
    NavSystem* s = system(world);
    if (!s) return false;
    auto& impl = s->impl();
    if (!impl.ensure(false)) return false;
    glm::vec3 a, b;
    int ra = impl.grid->nearest(from, {2, 4, 2}, a), rb = impl.grid->nearest(to, {2, 4, 2}, b);
    if (ra < 0 || rb < 0) return false;
    bool whole = false;
    impl.grid->findPath(ra, a, rb, b, corners, whole);
    corners.insert(corners.begin(), a);
    if (complete) *complete = whole;
    return true;
}

}  // namespace NavMesh
}  // namespace ir

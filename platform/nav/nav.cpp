// NavSystem and NavMeshAgent: the mesh baked from the physics layer's static geometry (with a
// process-wide cache of bakes), and DetourCrowd moving the agents once per frame.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <future>

#include "platform/log/log.h"
#include "platform/loop/background.h"
#include "platform/nav/nav_internal.h"
#include "platform/nav/register.h"
#include "platform/physics/physics.h"
#include "platform/physics/register.h"

namespace ir {
using namespace detail;

namespace {
constexpr int kMaxAgents = 256;
constexpr int kMaxQueryNodes = 4096;
constexpr float kArrive = 0.05f;       // m: stopping distance 0 still stops this close
constexpr double kRebakeInterval = 1;  // s of game time between bakes of a changing scene
constexpr size_t kCacheSize = 8;
constexpr double kSwapDelay = 0.5;     // s of game time from a background bake's start to its use

// Bakes of this process, newest last, by a hash of their input.
std::vector<std::pair<uint64_t, std::shared_ptr<const NavBlob>>>& bakeCache() {
    static std::vector<std::pair<uint64_t, std::shared_ptr<const NavBlob>>> cache;
    return cache;
}

// h carries the hash of what came before, so several buffers chain into one key and their order
// counts.
uint64_t hashBytes(uint64_t h, const void* data, size_t n) {
    auto* p = static_cast<const unsigned char*>(data);
    for (size_t i = 0; i < n; ++i) h = (h ^ p[i]) * 1099511628211ull;
    return h;
}

bool finite(const glm::vec3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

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

float flatDistance(glm::vec3 a, glm::vec3 b) {
    a.y = b.y = 0;
    return glm::length(a - b);
}

NavSystem::Impl* implOf(World& w) {
    auto* s = w.subsystem<NavSystem>();
    return s ? &s->impl() : nullptr;
}
}  // namespace

// --- the mesh ---------------------------------------------------------------------------------

NavSystem::Impl::~Impl() {
    // The components can outlive the system; without this their destructors would call remove on a
    // system that is gone.
    for (auto& a : agents) a->agent->m_rec = nullptr;
    agents.clear();
    freeMesh();
}

PhysicsSystem* NavSystem::Impl::physics() const { return world.subsystem<PhysicsSystem>(); }

// Crowd indices die with the crowd, but the records stay so that placeAll can put the agents on
// the next mesh. Crowd and query go before the mesh they point into. install also calls this when
// a mesh fails to load.
void NavSystem::Impl::freeMesh() {
    for (auto& a : agents) a->idx = -1;
    dtFreeCrowd(crowd);
    dtFreeNavMeshQuery(query);
    dtFreeNavMesh(mesh);
    crowd = nullptr;
    query = nullptr;
    mesh = nullptr;
    polygons = 0;
}

// A bake that is ready early still waits for pendingDue, and a late one is waited for in get(), so
// the swap depends on game time and not on the speed of the machine. With now set it is taken at
// once, blocking if needed.
void NavSystem::Impl::finishPending(bool now) {
    if (!pending.valid() || (!now && world.time().time < pendingDue)) return;
    std::shared_ptr<const NavBlob> blob = pending.get();
    ++bakes;
    remember(pendingHash, blob);
    install(blob, pendingHash);
}

void NavSystem::Impl::remember(uint64_t h, const std::shared_ptr<const NavBlob>& blob) {
    // Empty results aren't cached, so a scene with nothing to walk on is baked again when it comes
    // back.
    if (!blob || blob->data.empty()) return;
    auto& cache = bakeCache();
    cache.emplace_back(h, blob);
    if (cache.size() > kCacheSize) cache.erase(cache.begin());
}

bool NavSystem::Impl::ensure(bool force) {
    // From now on animate keeps the mesh up to date, even with no agents.
    wanted = true;
    PhysicsSystem* phys = physics();
    if (!phys) return mesh != nullptr;
    finishPending(force);
    phys->flush();
    uint64_t version = phys->staticGeometryVersion();
    BakeSettings s = readSettings(world);
    // attempted stands in for the mesh when a bake gave nothing, so an unwalkable scene isn't
    // baked again each frame.
    if ((mesh || attempted) && version == bakedVersion && s == settings) return mesh != nullptr;
    double now = world.time().time;
    // bakedVersion isn't updated on these early returns, so a postponed change is still noticed
    // later: after a bake at 10 s, a change at 10.3 s is picked up from 11 s on.
    if (!force && (mesh || attempted) && now - lastBakeTime < kRebakeInterval) return mesh != nullptr;
    if (!force && pending.valid()) return mesh != nullptr;  // one bake at a time

    std::vector<glm::vec3> verts;
    std::vector<int> tris;
    // An agent's own colliders are not ground to walk on (nor obstacles to itself).
    phys->staticGeometry(verts, tris, [](const Collider& c) { return !c.object().getComponentInParent<NavMeshAgent>(); });
    uint64_t h = hashBytes(1469598103934665603ull, verts.data(), verts.size() * sizeof(glm::vec3));
    h = hashBytes(h, tris.data(), tris.size() * sizeof(int));
    h = hashBytes(h, &s, sizeof s);
    // Recorded before baking, so a failed bake isn't repeated until the geometry or the settings
    // change.
    bakedVersion = version;
    settings = s;
    lastBakeTime = now;
    attempted = true;
    // Geometry that changed and then came back to the same state keeps the mesh, and the agents
    // keep their places in the crowd.
    if (mesh && h == bakedHash) return true;

    auto& cache = bakeCache();
    auto it = std::find_if(cache.begin(), cache.end(), [&](auto& e) { return e.first == h; });
    if (it != cache.end()) {
        // Moves the entry to the newest end, so eviction from the front takes the one unused
        // longest. The copy keeps the blob alive while its entry is erased. A hit is installed at
        // once, even when the call isn't forced.
        std::shared_ptr<const NavBlob> blob = it->second;
        cache.erase(it);
        cache.emplace_back(h, blob);
        ++hits;
        return install(blob, h);
    }
    if (!force && mesh) {
        // The scene changed under a working mesh: bake off the main thread and swap the new
        // mesh in at a fixed game time, so runs stay the same from one to the next.
        pending = runInBackground([verts = std::move(verts), tris = std::move(tris), s] {
            return bakeNavMesh(verts, tris, s);
        });
        pendingHash = h;
        pendingDue = now + kSwapDelay;
        return true;
    }
    std::shared_ptr<const NavBlob> blob = bakeNavMesh(verts, tris, s);
    ++bakes;
    remember(h, blob);
    return install(blob, h);
}

bool NavSystem::Impl::install(const std::shared_ptr<const NavBlob>& blob, uint64_t h) {
    // The old mesh goes first, so an empty or failed blob leaves no mesh at all.
    freeMesh();
    bakedHash = h;
    if (blob && !blob->error.empty()) logWarning(blob->error);
    if (!blob || blob->data.empty()) return false;
    // With DT_TILE_FREE_DATA the mesh owns and frees its buffer, while the blob is shared with the
    // cache, hence the copy. If init fails the buffer is still ours and is freed here.
    auto* data = static_cast<unsigned char*>(dtAlloc(int(blob->data.size()), DT_ALLOC_PERM));
    std::memcpy(data, blob->data.data(), blob->data.size());
    mesh = dtAllocNavMesh();
    if (dtStatusFailed(mesh->init(data, int(blob->data.size()), DT_TILE_FREE_DATA))) {
        dtFree(data);
        logWarning("navigation: the baked mesh could not be loaded");
        freeMesh();
        return false;
    }
    query = dtAllocNavMeshQuery();
    query->init(mesh, kMaxQueryNodes);
    crowd = dtAllocCrowd();
    crowd->init(kMaxAgents, std::max(2.0f, settings.radius * 2), mesh);
    polygons = blob->polygons;
    placeAll();
    return true;
}

bool NavSystem::Impl::nearest(const glm::vec3& p, const glm::vec3& ext, glm::vec3& out, dtPolyRef& ref) const {
    if (!query || !finite(p)) return false;
    ref = 0;
    // Detour can report success with ref 0 when the box holds no polygon, so both are checked. Use
    // out and ref only after a true result.
    if (dtStatusFailed(query->findNearestPoly(&p.x, &ext.x, &filter, &ref, &out.x)) || !ref) return false;
    return true;
}

// --- agents -----------------------------------------------------------------------------------

dtCrowdAgentParams NavSystem::Impl::params(const NavMeshAgent& a) const {
    dtCrowdAgentParams p{};
    p.radius = sane(a.radius, 0.5f, 0.01f);
    p.height = sane(a.height, 2, 0.01f);
    p.maxAcceleration = sane(a.acceleration, 0, 0);
    p.maxSpeed = sane(a.speed, 0, 0);
    // Both ranges grow with the agent: a radius of 0.5 gives 6 m for collisions and 15 m for
    // shortening the path.
    p.collisionQueryRange = p.radius * 12;
    p.pathOptimizationRange = p.radius * 30;
    p.updateFlags = DT_CROWD_ANTICIPATE_TURNS | DT_CROWD_OPTIMIZE_VIS | DT_CROWD_OPTIMIZE_TOPO |
                    DT_CROWD_OBSTACLE_AVOIDANCE | DT_CROWD_SEPARATION;
    p.obstacleAvoidanceType = 3;
    p.separationWeight = 2;
    return p;
}

void NavSystem::Impl::add(NavMeshAgent& a) {
    if (a.m_rec) return;
    auto rec = std::make_unique<NavAgentRecord>();
    rec->sys = this;
    rec->agent = &a;
    a.m_rec = rec.get();
    // The record lives on the heap, so m_rec stays valid when the vector grows.
    agents.push_back(std::move(rec));
    // The transform sits baseOffset above the mesh: at y 1 with an offset of 1 the search starts
    // from y 0. Without a mesh yet, placeAll does this once one is installed.
    if (mesh) place(*a.m_rec, a.transform().position() - glm::vec3(0, a.baseOffset, 0));
}

void NavSystem::Impl::remove(NavMeshAgent& a) {
    NavAgentRecord* rec = a.m_rec;
    if (!rec) return;
    unplace(*rec);
    a.m_rec = nullptr;
    std::erase_if(agents, [&](auto& r) { return r.get() == rec; });
}

void NavSystem::Impl::placeAll() {
    for (auto& r : agents) {
        r->placeTried = false;
        place(*r, r->agent->transform().position() - glm::vec3(0, r->agent->baseOffset, 0));
        if (r->idx >= 0 && r->agent->m_hasPath) {
            glm::vec3 dest;
            dtPolyRef ref;
            // Polygon references belong to one mesh, so the destination is looked up again on the
            // new one before the move is requested.
            if (nearest(r->agent->m_destination, {2, 4, 2}, dest, ref)) {
                r->targetRef = ref;
                requestMove(*r);
            }
        }
    }
}

bool NavSystem::Impl::place(NavAgentRecord& rec, const glm::vec3& at) {
    unplace(rec);
    NavMeshAgent& a = *rec.agent;
    // Stays set when placing fails, so update doesn't try again each frame while the agent stands
    // still. Success clears it.
    rec.placeTried = true;
    glm::vec3 pos;
    dtPolyRef ref;
    float r = sane(a.radius, 0.5f, 0.01f), h = sane(a.height, 2, 0.01f);
    // Half sizes of the search box: radius 0.5 and height 2 give 1 m to each side and 2 m up and
    // down.
    if (!crowd || !nearest(at, {std::max(r * 2, 0.5f), std::max(h, 1.0f), std::max(r * 2, 0.5f)}, pos, ref)) return false;
    dtCrowdAgentParams p = params(a);
    rec.idx = crowd->addAgent(&pos.x, &p);
    if (rec.idx < 0) {
        logWarning("navigation: more than " + std::to_string(kMaxAgents) + " agents; " + a.object().path() +
                   " stays off the mesh");
        return false;
    }
    // What the crowd was last told; update compares with these and passes on only changes.
    rec.speed = p.maxSpeed;
    rec.accel = p.maxAcceleration;
    rec.radius = p.radius;
    rec.height = p.height;
    rec.position = pos;
    rec.velocity = glm::vec3(0);
    rec.moving = rec.arrived = false;
    rec.placeTried = false;
    if (a.updatePosition) a.transform().setPosition(pos + glm::vec3(0, a.baseOffset, 0));
    // Read back after the write, so update doesn't take this move for one from outside.
    rec.placed = a.transform().position();
    return true;
}

void NavSystem::Impl::unplace(NavAgentRecord& rec) {
    if (rec.idx >= 0 && crowd) crowd->removeAgent(rec.idx);
    rec.idx = -1;
    rec.moving = false;
    rec.velocity = glm::vec3(0);
}

void NavSystem::Impl::requestMove(NavAgentRecord& rec) {
    if (rec.idx < 0) return;
    NavMeshAgent& a = *rec.agent;
    // A stopped agent keeps its path; moving stays false, so update sends the request once
    // isStopped is cleared.
    if (a.isStopped) return;
    crowd->requestMoveTarget(rec.idx, rec.targetRef, &a.m_destination.x);
    rec.moving = true;
    rec.arrived = false;
}

void NavSystem::Impl::update(float dt) {
    // One frame runs in two passes: parameters and requests go to the crowd, the crowd steps the
    // agents together, then positions and velocities are read back.
    if (!crowd) return;
    for (auto& rp : agents) {
        NavAgentRecord& rec = *rp;
        NavMeshAgent& a = *rec.agent;
        // Only a new position counts as a move from outside: game code turning the agent's
        // object (aiming, looking at a target) is not a warp.
        bool moved = glm::length(a.transform().position() - rec.placed) > 1e-3f;
        if (rec.idx >= 0 && a.updatePosition && moved) {  // written from outside: a warp there
            bool hadPath = a.m_hasPath;
            place(rec, a.transform().position() - glm::vec3(0, a.baseOffset, 0));
            if (rec.idx >= 0 && hadPath) requestMove(rec);
        } else if (rec.idx < 0 && (!rec.placeTried || moved)) {
            place(rec, a.transform().position() - glm::vec3(0, a.baseOffset, 0));
            // Taken over even when placing failed, otherwise the same move would trigger a new try
            // each frame.
            rec.placed = a.transform().position();
        }
        if (rec.idx < 0) continue;
        dtCrowdAgentParams p = params(a);
        // Brake in time to stop at the stopping distance: never faster than what the
        // acceleration can still take away over the path that is left.
        if (rec.moving && a.m_hasPath) {
            float left = std::max(0.0f, rec.remaining - std::max(a.stoppingDistance, kArrive));
            // The speed that braking can shed over a distance is sqrt(2 * a * d): with an
            // acceleration of 8 it is 4 m/s at 1 m left and 2 m/s at 0.25 m. The floor of 0.1
            // keeps the agent creeping on until it arrives. remaining dates from the previous
            // frame.
            p.maxSpeed = std::min(p.maxSpeed, std::max(0.1f, std::sqrt(2 * p.maxAcceleration * left)));
        }
        if (p.maxSpeed != rec.speed || p.maxAcceleration != rec.accel || p.radius != rec.radius || p.height != rec.height) {
            crowd->updateAgentParameters(rec.idx, &p);
            rec.speed = p.maxSpeed;
            rec.accel = p.maxAcceleration;
            rec.radius = p.radius;
            rec.height = p.height;
        }
        // Pushed away after arriving: walk back.
        if (rec.arrived && a.m_hasPath && flatDistance(rec.position, a.m_destination) > a.stoppingDistance + 0.5f)
            rec.arrived = false;
        // Compares what the agent should do with what the crowd was told, so a request goes out
        // only on a change. Toggling isStopped and being pushed off the goal both take effect
        // here.
        bool go = a.m_hasPath && !a.isStopped && !rec.arrived;
        if (go && !rec.moving) {
            requestMove(rec);
        } else if (!go && rec.moving) {
            const float zero[3] = {0, 0, 0};
            crowd->requestMoveVelocity(rec.idx, zero);
            rec.moving = false;
        }
    }
    crowd->update(dt, nullptr);
    for (auto& rp : agents) {
        NavAgentRecord& rec = *rp;
        if (rec.idx < 0) continue;
        NavMeshAgent& a = *rec.agent;
        const dtCrowdAgent* ag = crowd->getAgent(rec.idx);
        glm::vec3 pos(ag->npos[0], ag->npos[1], ag->npos[2]);
        float h;
        if (dtStatusSucceed(query->getPolyHeight(ag->corridor.getFirstPoly(), &pos.x, &h))) pos.y = h;
        rec.position = pos;
        rec.velocity = glm::vec3(ag->vel[0], ag->vel[1], ag->vel[2]);
        if (!a.m_hasPath) {
            rec.remaining = 0;
        } else if (rec.moving && ag->targetState == DT_CROWDAGENT_TARGET_VALID) {
            // The crowd knows only the next few corners. Unless the last one ends the path, the
            // rest is added as a straight line: 6 m of corners and 10 m from there to the target
            // give 16, less than the real way if that bends.
            rec.remaining = pathLength(pos, ag->cornerVerts, ag->ncorners);
            bool ends = ag->ncorners > 0 && (ag->cornerFlags[ag->ncorners - 1] & DT_STRAIGHTPATH_END);
            if (!ends) {
                glm::vec3 last = ag->ncorners > 0 ? glm::vec3(ag->cornerVerts[(ag->ncorners - 1) * 3],
                                                             ag->cornerVerts[(ag->ncorners - 1) * 3 + 1],
                                                             ag->cornerVerts[(ag->ncorners - 1) * 3 + 2])
                                                   : pos;
                rec.remaining += glm::length(glm::vec3(ag->targetPos[0], ag->targetPos[1], ag->targetPos[2]) - last);
            }
            // m_hasPath stays true on arrival, so the check for a pushed agent above can start the
            // move again.
            if (rec.remaining <= std::max(a.stoppingDistance, kArrive)) {
                const float zero[3] = {0, 0, 0};
                crowd->requestMoveVelocity(rec.idx, zero);
                rec.moving = false;
                rec.arrived = true;
            }
        } else {
            rec.remaining = glm::length(a.m_destination - pos);
        }
        glm::vec3 place = pos + glm::vec3(0, a.baseOffset, 0);
        if (a.updatePosition && a.transform().position() != place) a.transform().setPosition(place);
        turnTowards(a, rec.velocity, dt);
        // Taken after position and turn are written, so the next frame compares against this
        // frame's result.
        rec.placed = a.transform().position();
    }
}

// --- NavSystem --------------------------------------------------------------------------------

NavSystem::NavSystem(World& world) : m_impl(std::make_unique<Impl>(world)) {}
NavSystem::~NavSystem() = default;

void NavSystem::animate(float dt) {
    if (m_impl->agents.empty() && !m_impl->wanted) return;
    m_impl->ensure(false);
    // A frame with no time passing still checks the mesh but moves nobody.
    if (dt > 0) m_impl->update(dt);
}

void NavSystem::sceneChanged() {
    // get() waits for the bake and its result is dropped, so it can't be installed over the new
    // scene.
    if (m_impl->pending.valid()) m_impl->pending.get();  // a bake of the scene that left
    m_impl->wanted = false;
    m_impl->attempted = false;
    m_impl->bakedVersion = 0;
    // Far in the past, so kRebakeInterval doesn't hold back the next bake. The mesh itself stays
    // until another is installed, and is kept if the new geometry hashes the same.
    m_impl->lastBakeTime = -1e9;
}

bool NavSystem::ensureNavMesh() { return m_impl->ensure(true); }
// The cache is emptied too, otherwise unchanged geometry would be answered from it. It belongs to
// the process, so other worlds lose their cached bakes as well.
void NavSystem::invalidate() {
    m_impl->freeMesh();
    m_impl->attempted = false;
    m_impl->bakedVersion = 0;
    m_impl->bakedHash = 0;
    m_impl->lastBakeTime = -1e9;
    bakeCache().clear();
}
bool NavSystem::hasNavMesh() const { return m_impl->mesh != nullptr; }
uint64_t NavSystem::bakeCount() const { return m_impl->bakes; }
uint64_t NavSystem::cacheHitCount() const { return m_impl->hits; }
size_t NavSystem::polygonCount() const { return m_impl->polygons; }
size_t NavSystem::agentCount() const {
    return size_t(std::count_if(m_impl->agents.begin(), m_impl->agents.end(), [](auto& a) { return a->idx >= 0; }));
}

NavSystem& installNav(World& world) {
    if (auto* s = world.subsystem<NavSystem>()) return *s;
    installPhysics(world);
    auto& sys = world.addSubsystem(std::make_unique<NavSystem>(world));
    // Agents enabled before the system existed found nothing to register with in onEnable, so they
    // are added here.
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
    impl->ensure(false);
    if (!m_rec) return false;
    // Asking can bake a first mesh and place the agent, so setDestination can succeed before a
    // frame has run.
    if (m_rec->idx < 0 && !m_rec->placeTried) impl->place(*m_rec, transform().position() - glm::vec3(0, baseOffset, 0));
    return m_rec->idx >= 0 && impl->crowd && impl->crowd->getAgent(m_rec->idx)->state == DT_CROWDAGENT_STATE_WALKING;
}

bool NavMeshAgent::setDestination(const glm::vec3& target) {
    if (!isOnNavMesh()) return false;
    NavSystem::Impl* impl = m_rec->sys;
    glm::vec3 dest;
    dtPolyRef ref;
    // A target off the mesh is moved onto it: radius 0.5 searches 2 m to each side, radius 1
    // searches 4 m.
    float r = std::max(2.0f, radius * 4);
    if (!impl->nearest(target, {r, std::max(4.0f, height * 2), r}, dest, ref)) return false;
    m_destination = dest;
    m_hasPath = true;
    m_rec->targetRef = ref;
    m_rec->arrived = false;
    // A first guess for the braking in update; a leftover 0 would limit the agent to 0.1 m/s on
    // its first frame.
    m_rec->remaining = glm::length(dest - m_rec->position);
    impl->requestMove(*m_rec);
    return true;
}

void NavMeshAgent::resetPath() {
    m_hasPath = false;
    if (m_rec && m_rec->idx >= 0) {
        m_rec->sys->crowd->resetMoveTarget(m_rec->idx);
        m_rec->moving = false;
        m_rec->remaining = 0;
    }
}

bool NavMeshAgent::warp(const glm::vec3& position) {
    if (!m_rec) return false;
    NavSystem::Impl* impl = m_rec->sys;
    impl->ensure(false);
    // The path is dropped even if placing then fails. position is a point on the ground; with
    // updatePosition set the transform ends up baseOffset above it.
    m_hasPath = false;
    return impl->place(*m_rec, position);
}

glm::vec3 NavMeshAgent::velocity() const { return m_rec && m_rec->idx >= 0 ? m_rec->velocity : glm::vec3(0); }
float NavMeshAgent::remainingDistance() const { return m_rec && m_hasPath ? m_rec->remaining : 0; }
glm::vec3 NavMeshAgent::nextPosition() const {
    return m_rec && m_rec->idx >= 0 ? m_rec->position + glm::vec3(0, baseOffset, 0) : transform().position();
}

// --- queries ----------------------------------------------------------------------------------

namespace NavMesh {

NavSystem* system(World& world) { return world.subsystem<NavSystem>(); }

bool samplePosition(World& world, const glm::vec3& position, glm::vec3& onMesh, float maxDistance) {
    NavSystem* s = system(world);
    if (!s || !(maxDistance > 0) || !finite(position)) return false;
    auto& impl = s->impl();
    if (!impl.ensure(false)) return false;
    float e = std::min(maxDistance, 1000.0f);
    dtPolyRef ref;
    glm::vec3 out;
    // The search uses a box, whose corners reach 1.73 times as far as its sides; the length test
    // cuts that down to a sphere.
    if (!impl.nearest(position, {e, e, e}, out, ref) || glm::length(out - position) > maxDistance) return false;
    onMesh = out;
    return true;
}

bool calculatePath(World& world, const glm::vec3& from, const glm::vec3& to,
                   std::vector<glm::vec3>& corners, bool* complete) {
    corners.clear();
    NavSystem* s = system(world);
    if (!s) return false;
    auto& impl = s->impl();
    if (!impl.ensure(false)) return false;
    glm::vec3 a, b;
    dtPolyRef ra, rb;
    if (!impl.nearest(from, {2, 4, 2}, a, ra) || !impl.nearest(to, {2, 4, 2}, b, rb)) return false;
    dtPolyRef path[512];
    int n = 0;
    impl.query->findPath(ra, rb, &a.x, &b.x, &impl.filter, path, &n, 512);
    if (n == 0) return false;
    glm::vec3 end = b;
    // A path whose last polygon isn't rb stops short, because the goal can't be reached or the
    // search hit a limit. It then ends at the point of that polygon nearest b.
    if (path[n - 1] != rb) impl.query->closestPointOnPoly(path[n - 1], &b.x, &end.x, nullptr);
    float pts[512 * 3];
    int np = 0;
    impl.query->findStraightPath(&a.x, &end.x, path, n, pts, nullptr, nullptr, &np, 512);
    // Detour's straight path includes the start, so corners begins with a, unlike those of
    // NavGrid::findPath.
    for (int i = 0; i < np; ++i) corners.emplace_back(pts[i * 3], pts[i * 3 + 1], pts[i * 3 + 2]);
    // Written only on this way out; an earlier false leaves the caller's value as it was.
    if (complete) *complete = path[n - 1] == rb;
    return np > 0;
}

}  // namespace NavMesh
}  // namespace ir

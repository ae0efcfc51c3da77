// PhysicsSystem: keeps one Bullet world in step with the components, runs the fixed step and
// turns the step's manifolds into enter/stay/leave messages.
//
// Structure changes (a collider or body entering) wait in dirty lists until the next flush,
// which runs before every step and every query; leaving happens at once, so a removed
// collider can never be reported. Nothing of the scene is touched inside Bullet's step.
#include <algorithm>
#include <cmath>

#include "platform/log/log.h"
#include "platform/physics/physics_internal.h"

#include <BulletCollision/NarrowPhaseCollision/btGjkEpa2.h>
#include "platform/physics/register.h"

namespace ir {
using namespace detail;

namespace {

int layerOfTag(const ObjectTag* t) {
    if (t->shape) return t->shape->collider ? t->shape->collider->object().layer() : 0;
    return t->body && t->body->rb ? t->body->rb->object().layer() : 0;
}

// Pairs are considered only when at least one side has a rigid body, never within one body,
// and never between layers told to ignore each other.
struct PairFilter : btOverlapFilterCallback {
    PhysicsSystem::Impl* impl;
    explicit PairFilter(PhysicsSystem::Impl* i) : impl(i) {}
    bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override {
        // Called for every overlap the broadphase sees, old pairs included: two plain proxies
        // are decided by their group bits alone.
        const int g0 = p0->m_collisionFilterGroup, g1 = p1->m_collisionFilterGroup;
        if ((g0 & g1 & kGroupPlain) && !impl->anyIgnoredLayers) return ((g0 | g1) & kGroupBody) != 0;
        auto* o0 = static_cast<btCollisionObject*>(p0->m_clientObject);
        auto* o1 = static_cast<btCollisionObject*>(p1->m_clientObject);
        auto* t0 = static_cast<ObjectTag*>(o0->getUserPointer());
        auto* t1 = static_cast<ObjectTag*>(o1->getUserPointer());
        if (!t0 || !t1)
            return (p0->m_collisionFilterGroup & p1->m_collisionFilterMask) &&
                   (p1->m_collisionFilterGroup & p0->m_collisionFilterMask);
        if (!t0->body && !t1->body) return false;
        if (t0->body == t1->body) return false;
        return !impl->anyIgnoredLayers || impl->layersCollide(layerOfTag(t0), layerOfTag(t1));
    }
};

// Bullet damping d multiplies velocity by (1 - d)^dt each step; drag means 1 / (1 + drag·dt).
float dampingFor(float drag, float dt) {
    if (!(drag > 0) || !std::isfinite(drag) || dt <= 0) return 0;
    return std::clamp(1.0f - std::pow(1.0f + drag * dt, -1.0f / dt), 0.0f, 1.0f);
}

glm::vec3 colliderWorldPos(const Collider& c) { return c.transform().transformPoint(c.center); }

}  // namespace

namespace {
enum class Phase { Enter, Stay, Exit };
}  // namespace

// Complete before the constructor: clang instantiates the vector's members there.
struct PhysicsSystem::Impl::Event {
    Phase phase;
    int now;         // Enter/Stay: index in `touching`
    Touching gone;   // Exit
    uint32_t rx0 = 0, rx1 = 0, rx2 = 0;  // listeners of a: [rx0, rx1), of b: [rx1, rx2)
};

// --- the pair cache and parked bodies ----------------------------------------------------------

namespace detail {

btBroadphasePair* CountingPairCache::addOverlappingPair(btBroadphaseProxy* p0, btBroadphaseProxy* p1) {
    int before = getNumOverlappingPairs();
    btBroadphasePair* pair = btHashedOverlappingPairCache::addOverlappingPair(p0, p1);
    if (getNumOverlappingPairs() > before) count(p0, 1), count(p1, 1);
    return pair;
}

void* CountingPairCache::removeOverlappingPair(btBroadphaseProxy* p0, btBroadphaseProxy* p1, btDispatcher* d) {
    int before = getNumOverlappingPairs();
    void* info = btHashedOverlappingPairCache::removeOverlappingPair(p0, p1, d);
    if (getNumOverlappingPairs() < before) count(p0, -1), count(p1, -1);
    return info;
}

}  // namespace detail

namespace {
// Parked bodies stand in a row far outside any level, a slot apart, so they overlap nothing,
// not even each other; the broadphase drops their old pairs as it finds them apart.
btTransform parkingPlace(size_t slot) {
    return btTransform(btQuaternion::getIdentity(), btVector3(1e6f + 100.0f * float(slot), 1e6f, 1e6f));
}
}  // namespace

bool PhysicsSystem::Impl::park(BodyRecord& rec) {
    btRigidBody& b = *rec.body;
    // Only a body Bullet took in as dynamic (one never configured still counts as static).
    if (b.isStaticOrKinematicObject() || parked.size() >= kMaxParked || !b.getBroadphaseHandle()) return false;
    size_t slot = parkingSlots;
    if (!freeParkingSlots.empty()) {
        slot = freeParkingSlots.back();
        freeParkingSlots.pop_back();
    } else {
        ++parkingSlots;
    }
    // No tag: the pair filter and the narrow phase pass it by; no contact response: its
    // leftover pairs join no simulation island.
    b.setUserPointer(nullptr);
    b.getBroadphaseHandle()->m_collisionFilterGroup = 0;
    b.getBroadphaseHandle()->m_collisionFilterMask = 0;
    b.setCollisionFlags(b.getCollisionFlags() | btCollisionObject::CF_NO_CONTACT_RESPONSE);
    b.setCollisionShape(parkedShape.get());
    b.setLinearVelocity(btVector3(0, 0, 0));
    b.setAngularVelocity(btVector3(0, 0, 0));
    b.clearForces();
    b.setWorldTransform(parkingPlace(slot));
    b.setInterpolationWorldTransform(b.getWorldTransform());
    b.forceActivationState(DISABLE_SIMULATION);
    btVector3 at = parkingPlace(slot).getOrigin();
    broadphase->setAabb(b.getBroadphaseHandle(), at - btVector3(1, 1, 1), at + btVector3(1, 1, 1), dispatcher.get());
    parked.push_back({std::move(rec.body), slot});
    return true;
}

std::unique_ptr<btRigidBody> PhysicsSystem::Impl::unpark() {
    for (size_t i = parked.size(); i-- > 0;) {
        if (CountingPairCache::pairsOf(*parked[i].body) != 0) continue;
        std::unique_ptr<btRigidBody> b = std::move(parked[i].body);
        freeParkingSlots.push_back(parked[i].slot);
        parked.erase(parked.begin() + std::ptrdiff_t(i));
        b->setCollisionFlags(b->getCollisionFlags() & ~btCollisionObject::CF_NO_CONTACT_RESPONSE);
        return b;
    }
    return nullptr;
}

// --- the narrow phase for triggers ------------------------------------------------------------

namespace detail {

bool withinDistance(const btConvexShape* a, const btTransform& ta, const btConvexShape* b, const btTransform& tb,
                    btScalar reach) {
    btGjkEpaSolver2::sResults r;
    btVector3 guess = tb.getOrigin() - ta.getOrigin();
    if (!btGjkEpaSolver2::Distance(a, ta, b, tb, guess, r)) return r.status == btGjkEpaSolver2::sResults::Penetrating;
    // The test runs on the shapes less their margins.
    return r.distance - a->getMargin() - b->getMargin() < reach;
}

Dispatcher::Dispatcher(btCollisionConfiguration* config, PhysicsSystem::Impl& impl)
    : btCollisionDispatcher(config), m_impl(impl) {
    setNearCallback(&Dispatcher::nearCallback);
}

namespace {
// The collider record of a trigger pair's side when the fast test applies to it: a single
// convex shape of a collider still in the simulation.
ShapeRecord* convexSide(const btCollisionObject* o) {
    auto* tag = static_cast<ObjectTag*>(o->getUserPointer());
    if (!tag || !o->getCollisionShape()->isConvex()) return nullptr;
    ShapeRecord* s = tag->shape;
    if (!s && tag->body && tag->body->solids.size() == 1 && !tag->body->compound) s = tag->body->solids[0];
    return s && s->collider ? s : nullptr;
}

// Whether two convex shapes lie within Bullet's contact distance of each other, the distance
// at which a contact manifold would hold a point for them.
bool withinContactDistance(const btCollisionObject* a, const btCollisionObject* b) {
    auto* sa = static_cast<const btConvexShape*>(a->getCollisionShape());
    auto* sb = static_cast<const btConvexShape*>(b->getCollisionShape());
    btScalar reach = std::min(sa->getContactBreakingThreshold(gContactBreakingThreshold),
                              sb->getContactBreakingThreshold(gContactBreakingThreshold));
    return withinDistance(sa, a->getWorldTransform(), sb, b->getWorldTransform(), reach);
}

void* const kTouching = reinterpret_cast<void*>(uintptr_t(1));
}  // namespace

void Dispatcher::nearCallback(btBroadphasePair& pair, btCollisionDispatcher& d, const btDispatcherInfo& info) {
    auto* o0 = static_cast<btCollisionObject*>(pair.m_pProxy0->m_clientObject);
    auto* o1 = static_cast<btCollisionObject*>(pair.m_pProxy1->m_clientObject);
    // Trigger volumes and parked bodies are the objects without a contact response: two solid
    // sides go straight to Bullet without looking any further.
    if (o0->hasContactResponse() && o1->hasContactResponse()) {
        pair.m_internalInfo1 = nullptr;
        return defaultNearCallback(pair, d, info);
    }
    // A parked body's leftover pairs wait for the broadphase to drop them; its old collision
    // algorithms must not run on its placeholder shape.
    if (!o0->getUserPointer() || !o1->getUserPointer()) return;
    ShapeRecord* s0 = convexSide(o0);
    ShapeRecord* s1 = s0 ? convexSide(o1) : nullptr;
    if (!s0 || !s1 || !(s0->trigger || s1->trigger)) {
        pair.m_internalInfo1 = nullptr;
        return defaultNearCallback(pair, d, info);
    }
    if (pair.m_algorithm) {  // the pair was a full one before (a shape changed): drop its manifold
        pair.m_algorithm->~btCollisionAlgorithm();
        d.freeCollisionAlgorithm(pair.m_algorithm);
        pair.m_algorithm = nullptr;
    }
    // Both asleep: nothing moved, the pair stays as it was (a manifold would keep its points).
    if (d.needsCollision(o0, o1)) pair.m_internalInfo1 = withinContactDistance(o0, o1) ? kTouching : nullptr;
    if (pair.m_internalInfo1 == kTouching) static_cast<Dispatcher&>(d).m_impl.triggerTouches.emplace_back(s0, s1);
}

void Dispatcher::releaseManifold(btPersistentManifold* manifold) {
    m_impl.keepQuietGone(*manifold);
    btCollisionDispatcher::releaseManifold(manifold);
}

}  // namespace detail

// --- construction -----------------------------------------------------------------------------

uint64_t PhysicsSystem::Impl::transformClock() {
    clock->transform().setLocalPosition(glm::vec3(0));
    return clock->transform().changeStamp();
}

PhysicsSystem::Impl::Impl(World& w, PhysicsSystem& s) : world(w), self(s) {
    clock = std::make_unique<Object>(w, w, "physics clock");  // never registered in the world
    config = std::make_unique<btDefaultCollisionConfiguration>();
    dispatcher = std::make_unique<Dispatcher>(config.get(), *this);
    pairCache = std::make_unique<CountingPairCache>();
    broadphase = std::make_unique<btDbvtBroadphase>(pairCache.get());
    parkedShape = std::make_unique<btEmptyShape>();
    solver = std::make_unique<btSequentialImpulseConstraintSolver>();
    dynamics = std::make_unique<btDiscreteDynamicsWorld>(dispatcher.get(), broadphase.get(),
                                                         solver.get(), config.get());
    dynamics->setGravity(toBt(gravity));
    dynamics->setForceUpdateAllAabbs(false);  // static objects' boxes are updated when moved
    filter = std::make_unique<PairFilter>(this);
    dynamics->getPairCache()->setOverlapFilterCallback(filter.get());
}

PhysicsSystem::Impl::~Impl() {
    for (auto* v : std::vector<VehicleRecord*>(vehicles)) {
        unbindVehicle(*v);
        v->sys = nullptr;
    }
    vehicles.clear();
    for (auto& s : shapes) {
        if (s->collider) s->collider->m_rec = nullptr;
        if (s->object && s->zoneSlot == kNoZone) dynamics->removeCollisionObject(s->object.get());
    }
    for (auto& b : bodies) {
        if (b->rb) b->rb->m_rec = nullptr;
        dynamics->removeRigidBody(b->body.get());
    }
    for (auto& p : parked) dynamics->removeRigidBody(p.body.get());
    parked.clear();
    bodies.clear();
    shapes.clear();
    graveyard.clear();
    dynamics.reset();
}

PhysicsSystem::PhysicsSystem(World& world) : m_impl(std::make_unique<Impl>(world, *this)) {}
PhysicsSystem::~PhysicsSystem() = default;

PhysicsSystem& installPhysics(World& world) {
    if (auto* s = world.subsystem<PhysicsSystem>()) return *s;
    auto& sys = world.addSubsystem(std::make_unique<PhysicsSystem>(world));
    // Take in what is alive already (scenes built before physics was installed).
    world.forEachActive([&](Object& o) {
        for (auto* rb : o.getComponents<Rigidbody>())
            if (rb->enabled()) sys.impl().markDirty(*rb);
        for (auto* c : o.getComponents<Collider>())
            if (c->enabled()) sys.impl().markDirty(*c);
    });
    return sys;
}

void registerPhysicsClasses() {
    registerClass<Rigidbody>();
    registerClass<BoxCollider>();
    registerClass<SphereCollider>();
    registerClass<CapsuleCollider>();
    registerClass<MeshCollider>();
}

// --- dirty lists and records ------------------------------------------------------------------

void PhysicsSystem::Impl::markDirty(Collider& c) { dirtyColliders.push_back(&c); }
void PhysicsSystem::Impl::markDirty(Rigidbody& rb) {
    dirtyBodies.push_back(&rb);
    // Colliders below it may belong to it now.
    for (auto* c : rb.object().getComponentsInChildren<Collider>()) dirtyColliders.push_back(c);
}

Rigidbody* PhysicsSystem::Impl::resolveBody(const Collider& c) const {
    for (Transform* t = &c.transform(); t; t = t->parent())
        for (auto* rb : t->object().getComponents<Rigidbody>())
            if (rb->isActiveAndEnabled()) return rb;
    return nullptr;
}

btTransform PhysicsSystem::Impl::bodyPose(const BodyRecord& rec) const {
    const Transform& t = rec.rb->transform();
    return toBt(t.position(), t.rotation()) * btTransform(btQuaternion::getIdentity(), toBt(rec.com));
}

btTransform PhysicsSystem::Impl::shapeLocal(const BodyRecord& rec, const Collider& c) const {
    btTransform world = toBt(colliderWorldPos(c), c.transform().rotation());
    return bodyPose(rec).inverse() * world;
}

void PhysicsSystem::Impl::addBody(Rigidbody& rb) {
    const Transform& t = rb.transform();
    if (!finite(t.position()) || !finite(t.rotation())) {
        logWarning("Rigidbody on " + rb.object().path() + ": non-finite placement; skipped");
        return;
    }
    auto rec = std::make_unique<BodyRecord>();
    rec->sys = this;
    rec->rb = &rb;
    rec->serial = nextSerial++;
    rec->tag.body = rec.get();
    rec->empty = std::make_unique<btEmptyShape>();
    if (!rb.isKinematic) rec->body = unpark();
    rec->unparked = rec->body != nullptr;
    if (!rec->body) {
        btRigidBody::btRigidBodyConstructionInfo info(0, nullptr, rec->empty.get());
        rec->body = std::make_unique<btRigidBody>(info);
        rec->body->setUserIndex3(0);  // its pair count
    }
    rec->body->setUserPointer(&rec->tag);
    rec->body->setSleepingThresholds(0.05f, 0.05f);
    rec->body->setWorldTransform(bodyPose(*rec));
    rec->body->setInterpolationWorldTransform(rec->body->getWorldTransform());
    rec->stamp = t.changeStamp();
    settlePoses(*rec);
    rb.m_rec = rec.get();
    // A new body enters Bullet's world at its first rebuild, built with everything (just below
    // in the same flush), instead of entering empty and being taken out again for it.
    rec->shapeDirty = true;
    rec->index = bodies.size();
    bodies.push_back(std::move(rec));
}

void PhysicsSystem::Impl::removeBody(BodyRecord& rec, bool requeueColliders) {
    restoreSimulatedPose(rec);  // it leaves where it was simulated, not where it was drawn
    unbindVehiclesOf(rec);
    // In the order the records stand in `shapes`, which is the order they come back in.
    std::vector<ShapeRecord*> records = rec.attached;
    std::sort(records.begin(), records.end(), [](auto* a, auto* b) { return a->index < b->index; });
    std::vector<Collider*> attached;
    for (auto* s : records)
        if (s->collider) attached.push_back(s->collider);
    for (auto* c : attached) removeCollider(*c);
    dropPairs(rec.serial);
    if (!park(rec) && rec.body->getBroadphaseHandle()) dynamics->removeRigidBody(rec.body.get());
    if (rec.rb) {
        // Coming back later, it starts at rest.
        rec.rb->m_rec = nullptr;
        rec.rb->m_velocity = rec.rb->m_angularVelocity = glm::vec3(0);
        rec.rb->m_pending.clear();
    }
    // The compound may still point at shapes of removed colliders: free those after the body.
    // Swap-remove: the order stays the same from run to run, which is all determinism needs.
    std::unique_ptr<BodyRecord> owned = std::move(bodies[rec.index]);
    if (rec.index + 1 != bodies.size()) {
        bodies[rec.index] = std::move(bodies.back());
        bodies[rec.index]->index = rec.index;
    }
    bodies.pop_back();
    owned.reset();
    std::erase_if(graveyard, [&](auto& g) { return g->body == &rec; });
    if (requeueColliders)
        for (auto* c : attached)
            if (c->isActiveAndEnabled()) dirtyColliders.push_back(c);
}

void PhysicsSystem::Impl::addCollider(Collider& c) {
    Rigidbody* rb = resolveBody(c);
    if (rb && !rb->m_rec) addBody(*rb);
    BodyRecord* body = rb ? rb->m_rec : nullptr;
    auto rec = std::make_unique<ShapeRecord>();
    rec->sys = this;
    rec->collider = &c;
    rec->serial = nextSerial++;
    rec->body = body;
    rec->trigger = c.isTrigger;
    rec->tag.shape = rec.get();
    rec->tag.body = body;
    rec->handle = &c;
    rec->onBodyObject = body && &c.object() == &rb->object();
    rec->scale = c.transform().lossyScale();
    rec->key = c.shapeKey();
    rec->stamp = c.transform().changeStamp();
    glm::vec3 wp = colliderWorldPos(c);
    glm::quat wr = c.transform().rotation();
    bool ok = finite(wp) && finite(wr);
    if (!ok)
        logWarning(std::string(c.className()) + " on " + c.object().path() +
                   ": non-finite placement; skipped");
    ok = ok && buildShape(c, rec->scale, *rec);
    if (ok && body && !rec->trigger && dynamic_cast<MeshCollider*>(&c) && !c.attachedRigidbody()->isKinematic) {
        logWarning("MeshCollider on " + c.object().path() +
                   ": a triangle mesh cannot move with a dynamic body; skipped");
        rec->shape.reset();
        ok = false;
    }
    if (ok) {
        if (body) {
            glm::vec3 rel = wp - rb->transform().position();
            rec->volumeCenter = glm::inverse(rb->transform().rotation()) * rel;
        }
        if (rec->trigger || !body) {
            rec->object = std::make_unique<btCollisionObject>();
            rec->object->setCollisionShape(rec->shape.get());
            rec->object->setWorldTransform(toBt(wp, wr));
            rec->object->setFriction(c.friction);
            rec->object->setRestitution(c.bounciness);
            rec->object->setUserPointer(&rec->tag);
            int flags = rec->trigger ? btCollisionObject::CF_NO_CONTACT_RESPONSE : 0;
            flags |= body ? btCollisionObject::CF_KINEMATIC_OBJECT : btCollisionObject::CF_STATIC_OBJECT;
            rec->object->setCollisionFlags(flags);
            // A trigger riding a body stays awake with it; static ones sleep like the rest of
            // the level, and a body asleep inside keeps its last contacts (so it stays "in").
            rec->object->forceActivationState(rec->trigger && body ? DISABLE_DEACTIVATION : ISLAND_SLEEPING);
            rec->tag.single = rec.get();
            if (rec->trigger && !body) {
                enterZone(*rec);
                wakeBodiesIn(*rec->object);
            } else {
                dynamics->addCollisionObject(rec->object.get(), groupOf(rec->tag), -1);
            }
            if (body) {
                body->triggers.push_back(rec.get());
                refreshOnObject(*body);
            }
            if (!body) ++staticVersion;
        } else {
            body->shapeDirty = true;
        }
    }
    c.m_rec = rec.get();
    rec->index = shapes.size();
    if (body) body->attached.push_back(rec.get());
    shapes.push_back(std::move(rec));
}

void PhysicsSystem::Impl::removeCollider(Collider& c) {
    ShapeRecord* rec = c.m_rec;
    if (!rec) return;
    c.m_rec = nullptr;
    dropPairs(rec->serial);
    std::unique_ptr<ShapeRecord> owned = std::move(shapes[rec->index]);
    if (rec->index + 1 != shapes.size()) {
        shapes[rec->index] = std::move(shapes.back());
        shapes[rec->index]->index = rec->index;
    }
    shapes.pop_back();
    if (owned->body) std::erase(owned->body->attached, owned.get());
    owned->collider = nullptr;
    if (owned->zoneSlot != kNoZone) {
        leaveZone(*owned);
    } else if (owned->object) {
        dynamics->removeCollisionObject(owned->object.get());
        if (owned->body) {
            std::erase(owned->body->triggers, owned.get());
            refreshOnObject(*owned->body);
        }
        if (!owned->body && !owned->trigger) ++staticVersion;
    } else if (owned->body && owned->shape) {
        // Still a child of the body's compound until the next rebuild.
        owned->body->shapeDirty = true;
        graveyard.push_back(std::move(owned));
    }
}

void PhysicsSystem::Impl::wakeBodiesIn(const btCollisionObject& obj) {
    struct Waker : btBroadphaseAabbCallback {
        bool process(const btBroadphaseProxy* p) override {
            auto* o = static_cast<btCollisionObject*>(p->m_clientObject);
            if (auto* rb = btRigidBody::upcast(o); rb && !rb->isStaticOrKinematicObject()) rb->activate(true);
            return true;
        }
    } waker;
    btVector3 lo, hi;
    obj.getCollisionShape()->getAabb(obj.getWorldTransform(), lo, hi);
    broadphase->aabbTest(lo, hi, waker);
}

void PhysicsSystem::Impl::dropPairs(uint64_t serial) { leftSincePairs.insert(serial); }

void PhysicsSystem::Impl::rebuildBody(BodyRecord& rec) {
    restoreSimulatedPose(rec);  // the rebuilt body takes its pose from the transform
    Rigidbody& rb = *rec.rb;
    rec.solids.clear();
    for (auto* s : rec.attached)
        if (!s->trigger && s->shape) rec.solids.push_back(s);
    std::sort(rec.solids.begin(), rec.solids.end(), [](auto* a, auto* b) { return a->serial < b->serial; });
    refreshOnObject(rec);
    // Centre of mass: pinned, or the volume-weighted centre of the solid shapes.
    glm::vec3 com{0};
    if (rb.m_comPinned) {
        com = rb.m_com;
    } else {
        float vol = 0;
        for (auto* s : rec.solids) {
            com += s->volumeCenter * s->volume;
            vol += s->volume;
        }
        com = vol > 0 ? com / vol : glm::vec3(0);
    }
    rec.com = com;

    const bool inPlace = std::exchange(rec.unparked, false);
    if (!inPlace && rec.body->getBroadphaseHandle()) dynamics->removeRigidBody(rec.body.get());
    btCollisionShape* shape = rec.empty.get();
    auto oldCompound = std::move(rec.compound);
    for (size_t i = 0; i < rec.solids.size(); ++i) rec.solids[i]->childIndex = -1;
    if (rec.solids.size() == 1 && rec.solids[0]->collider &&
        shapeLocal(rec, *rec.solids[0]->collider) == btTransform::getIdentity()) {
        shape = rec.solids[0]->shape.get();
    } else if (!rec.solids.empty()) {
        rec.compound = std::make_unique<btCompoundShape>(true, int(rec.solids.size()));
        for (size_t i = 0; i < rec.solids.size(); ++i) {
            rec.compound->addChildShape(shapeLocal(rec, *rec.solids[i]->collider), rec.solids[i]->shape.get());
            rec.solids[i]->childIndex = int(i);
        }
        shape = rec.compound.get();
    }
    rec.body->setCollisionShape(shape);
    rec.tag.single = rec.compound || rec.solids.empty() ? nullptr : rec.solids[0];
    if (!rec.solids.empty()) {
        rec.body->setFriction(rec.solids[0]->collider->friction);
        rec.body->setRestitution(rec.solids[0]->collider->bounciness);
    }
    rec.body->setWorldTransform(bodyPose(rec));
    rec.body->setInterpolationWorldTransform(rec.body->getWorldTransform());
    rec.stamp = rb.transform().changeStamp();
    rec.shapeDirty = false;
    ++rec.version;
    std::erase_if(graveyard, [&](auto& g) { return g->body == &rec; });
    oldCompound.reset();
    applySettings(rec, true);
    if (!inPlace) {
        dynamics->addRigidBody(rec.body.get(), groupOf(rec.tag), -1);
        return;
    }
    // A parked body is in the world already, as a dynamic body without pairs: it only needs
    // to collide again, from where it now stands.
    rec.body->getBroadphaseHandle()->m_collisionFilterGroup = groupOf(rec.tag);
    rec.body->getBroadphaseHandle()->m_collisionFilterMask = -1;
    dynamics->updateSingleAabb(rec.body.get());
}

void PhysicsSystem::Impl::applySettings(BodyRecord& rec, bool force) {
    Rigidbody& rb = *rec.rb;
    btRigidBody& b = *rec.body;
    float mass = rb.mass;
    if (!(mass > 0) || !std::isfinite(mass)) {
        if (force || mass != rec.mass)
            logWarning("Rigidbody on " + rb.object().path() + ": mass must be positive; using 1");
    }
    bool kinematicChanged = rb.isKinematic != rec.kinematic;
    if (force || kinematicChanged || mass != rec.mass) {
        bool inWorld = !force;
        if (inWorld && kinematicChanged) dynamics->removeRigidBody(&b);
        float m = mass > 0 && std::isfinite(mass) ? mass : 1.0f;
        if (rb.isKinematic) {
            b.setCollisionFlags(b.getCollisionFlags() | btCollisionObject::CF_KINEMATIC_OBJECT);
            b.setMassProps(0, btVector3(0, 0, 0));
            b.setLinearVelocity(btVector3(0, 0, 0));
            b.setAngularVelocity(btVector3(0, 0, 0));
            b.forceActivationState(DISABLE_DEACTIVATION);
        } else {
            b.setCollisionFlags(b.getCollisionFlags() & ~btCollisionObject::CF_KINEMATIC_OBJECT);
            btVector3 inertia(0, 0, 0);
            b.getCollisionShape()->calculateLocalInertia(m, inertia);
            b.setMassProps(m, inertia);
            if (kinematicChanged && !force) {  // turning dynamic: it starts at rest
                b.setLinearVelocity(btVector3(0, 0, 0));
                b.setAngularVelocity(btVector3(0, 0, 0));
            }
            b.forceActivationState(ACTIVE_TAG);
            b.activate(true);
        }
        b.updateInertiaTensor();
        rec.mass = mass;
        bool wasKinematic = rec.kinematic;
        rec.kinematic = rb.isKinematic;
        rec.gravity = !rb.useGravity;  // forces the gravity update below
        rec.hasTarget = false;
        if (inWorld && kinematicChanged) {
            dynamics->addRigidBody(&b, groupOf(rec.tag), -1);
            // Mesh colliders only ride kinematic bodies: take them in or out again.
            if (wasKinematic != rec.kinematic)
                for (auto* c : rb.object().getComponentsInChildren<MeshCollider>()) {
                    if (c->m_rec && c->m_rec->body == &rec && !c->isTrigger) removeCollider(*c);
                    if (!c->m_rec && c->isActiveAndEnabled()) dirtyColliders.push_back(c);
                }
        }
    }
    float dt = lastDt;
    if (force || rb.drag != rec.drag || rb.angularDrag != rec.angularDrag) {
        b.setDamping(dampingFor(rb.drag, dt), dampingFor(rb.angularDrag, dt));
        rec.drag = rb.drag;
        rec.angularDrag = rb.angularDrag;
    }
    if (force || rb.sleepThreshold != rec.sleepThreshold) {
        float v = std::isfinite(rb.sleepThreshold) ? std::max(0.0f, rb.sleepThreshold) : 0.05f;
        b.setSleepingThresholds(v, v);
        rec.sleepThreshold = rb.sleepThreshold;
    }
    if (force || rb.useGravity != rec.gravity) {
        if (rb.useGravity) {
            b.setFlags(b.getFlags() & ~BT_DISABLE_WORLD_GRAVITY);
            b.setGravity(toBt(gravity));
        } else {
            b.setFlags(b.getFlags() | BT_DISABLE_WORLD_GRAVITY);
            b.setGravity(btVector3(0, 0, 0));
        }
        rec.gravity = rb.useGravity;
    }
    glm::vec3 lf(rb.freezePositionX ? 0 : 1, rb.freezePositionY ? 0 : 1, rb.freezePositionZ ? 0 : 1);
    glm::vec3 af = rb.freezeRotation ? glm::vec3(0)
                                     : glm::vec3(rb.freezeRotationX ? 0 : 1, rb.freezeRotationY ? 0 : 1,
                                                 rb.freezeRotationZ ? 0 : 1);
    if (force || lf != rec.linearFactor || af != rec.angularFactor) {
        b.setLinearFactor(toBt(lf));
        b.setAngularFactor(toBt(af));
        rec.linearFactor = lf;
        rec.angularFactor = af;
    }
    if (force || rb.continuousCollision != rec.ccd) {
        // Fast bodies are swept when they move more than half their size in one step (a tenth
        // with continuousCollision), so projectiles do not pass through thin walls.
        btVector3 lo, hi;
        b.getCollisionShape()->getAabb(btTransform::getIdentity(), lo, hi);
        btVector3 ext = (hi - lo) * 0.5f;
        float half = std::max(0.01f, std::min({ext.x(), ext.y(), ext.z()}));
        if (b.getCollisionShape()->getShapeType() == EMPTY_SHAPE_PROXYTYPE) half = 0;
        b.setCcdMotionThreshold(half * (rb.continuousCollision ? 0.2f : 1.0f));
        b.setCcdSweptSphereRadius(half * 0.8f);
        rec.ccd = rb.continuousCollision;
    }
}

void PhysicsSystem::Impl::applyPending(BodyRecord& rec) {
    Rigidbody& rb = *rec.rb;
    if (!rec.kinematic) {
        rec.body->setLinearVelocity(toBt(rb.m_velocity) * rec.body->getLinearFactor());
        rec.body->setAngularVelocity(toBt(rb.m_angularVelocity) * rec.body->getAngularFactor());
        auto pending = std::move(rb.m_pending);
        rb.m_pending.clear();
        for (auto& p : pending) rb.applyPush(p);
    } else {
        rb.m_pending.clear();
    }
}

// --- flush: components and transforms into Bullet ----------------------------------------------

void PhysicsSystem::Impl::flush(bool fullCheck) {
    if (inStep) return;
    if (!fullCheck && dirtyBodies.empty() && dirtyColliders.empty()) {
        uint64_t now = transformClock();
        bool quiet = now == lastClock + 1;  // nothing moved since the last flush
        lastClock = now;
        if (quiet) return;
    }
    auto db = std::move(dirtyBodies);
    dirtyBodies.clear();
    for (auto& h : db)
        if (Rigidbody* rb = h.get(); rb && !rb->m_rec && rb->isActiveAndEnabled()) addBody(*rb);
    auto dc = std::move(dirtyColliders);
    dirtyColliders.clear();
    for (auto& h : dc) {
        Collider* c = h.get();
        if (!c || !c->isActiveAndEnabled()) continue;
        if (c->m_rec) {
            Rigidbody* rb = resolveBody(*c);
            BodyRecord* now = rb ? rb->m_rec : nullptr;
            if (now == c->m_rec->body) continue;
            removeCollider(*c);
        }
        addCollider(*c);
    }
    // Scan every record for changed fields, moved transforms and new parents.
    std::vector<Collider*> readd;
    for (auto& s : shapes) {
        Collider& c = *s->collider;
        if (fullCheck && c.shapeKey() != s->key) {
            readd.push_back(&c);
            continue;
        }
        uint64_t stamp = c.transform().changeStamp();
        if (stamp == s->stamp || inStepWithBody(*s, stamp)) continue;
        Rigidbody* rb = resolveBody(c);
        if ((rb ? rb->m_rec : nullptr) != s->body || c.transform().lossyScale() != s->scale) {
            readd.push_back(&c);
            continue;
        }
        syncShapeFromTransform(*s);
    }
    for (auto* c : readd) {
        removeCollider(*c);
        addCollider(*c);
    }
    for (size_t i = 0; i < bodies.size(); ++i) {
        BodyRecord& rec = *bodies[i];
        if (rec.version == 0) {  // new: built once with everything
            rebuildBody(rec);
            continue;
        }
        if (rec.rb->transform().changeStamp() != rec.stamp) syncBodyFromTransform(rec);
        applySettings(rec, false);
        if (rec.shapeDirty) rebuildBody(rec);
    }
    for (auto& b : bodies)
        if (b->fresh || (!b->rb->m_pending.empty() && !b->kinematic)) {
            applyPending(*b);
            b->fresh = false;
        }
    bindVehicles();
    lastClock = transformClock();
}

void PhysicsSystem::Impl::syncShapeFromTransform(ShapeRecord& s) {
    Collider& c = *s.collider;
    s.stamp = c.transform().changeStamp();
    if (!s.shape) return;
    glm::vec3 wp = colliderWorldPos(c);
    glm::quat wr = c.transform().rotation();
    if (!finite(wp) || !finite(wr)) {
        logWarning(std::string(c.className()) + " on " + c.object().path() +
                   ": non-finite placement ignored");
        return;
    }
    if (s.object) {
        s.object->setWorldTransform(toBt(wp, wr));
        if (s.zoneSlot != kNoZone) {
            moveZone(s);
            wakeBodiesIn(*s.object);
        } else {
            dynamics->updateSingleAabb(s.object.get());
        }
    } else if (s.body) {
        BodyRecord& b = *s.body;
        btTransform local = shapeLocal(b, c);
        if (b.compound && s.childIndex >= 0) {
            if (!(b.compound->getChildTransform(s.childIndex) == local)) {
                b.compound->updateChildTransform(s.childIndex, local, true);
                dynamics->updateSingleAabb(b.body.get());
            }
        } else if (!(local == btTransform::getIdentity())) {
            b.shapeDirty = true;
        }
    }
}

void PhysicsSystem::Impl::syncBodyFromTransform(BodyRecord& rec) {
    Transform& t = rec.rb->transform();
    rec.stamp = t.changeStamp();
    if (!finite(t.position()) || !finite(t.rotation())) {
        logWarning("Rigidbody on " + rec.rb->object().path() + ": non-finite placement ignored");
        return;
    }
    btTransform pose = bodyPose(rec);
    rec.body->setWorldTransform(pose);
    rec.body->setInterpolationWorldTransform(pose);
    rec.hasTarget = false;
    rec.shown = false;
    settlePoses(rec);  // placed by game code: drawn there, not blended in from the old place
    if (!rec.kinematic) rec.body->activate(true);
    dynamics->updateSingleAabb(rec.body.get());
    for (auto* s : rec.triggers)
        if (s->collider) syncShapeFromTransform(*s);
}

void PhysicsSystem::Impl::refreshOnObject(BodyRecord& rec) {
    auto on = [](const std::vector<ShapeRecord*>& list) {
        return std::all_of(list.begin(), list.end(), [](const ShapeRecord* s) { return s->onBodyObject; });
    };
    rec.allOnObject = on(rec.solids) && on(rec.triggers);
}

void PhysicsSystem::Impl::writeBodyToTransform(BodyRecord& rec) {
    const btTransform& w = rec.body->getWorldTransform();
    const btTransform t = rec.com == glm::vec3(0) ? w : w * btTransform(btQuaternion::getIdentity(), toBt(-rec.com));
    glm::vec3 p = toGlm(t.getOrigin());
    glm::quat q = toGlm(t.getRotation());
    if (!finite(p) || !finite(q)) {
        logError("Rigidbody on " + rec.rb->object().path() + ": simulation produced a non-finite pose");
        return;
    }
    rec.prevPos = rec.curPos;
    rec.prevRot = rec.curRot;
    rec.curPos = p;
    rec.curRot = q;
    Transform& tr = rec.rb->transform();
    tr.setPositionAndRotation(p, q);
    rec.stamp = tr.changeStamp();
    if (!rec.allOnObject)
        for (auto* s : rec.solids)
            if (s->collider && !s->onBodyObject) s->stamp = s->collider->transform().changeStamp();
    for (auto* s : rec.triggers)
        if (s->collider) {
            Collider& c = *s->collider;
            s->object->setWorldTransform(toBt(colliderWorldPos(c), c.transform().rotation()));
            s->stamp = c.transform().changeStamp();
        }
}

// --- drawn in-between poses -------------------------------------------------------------------
//
// Steps come at 50 Hz, frames at the display's rate: a body shown at its simulated pose stands
// still for some frames and jumps in others. After the frame's steps each interpolated body
// shows the pose between its last two simulated ones by the share of a step the clock has run
// past the last one (so it is drawn one step late, evenly). From then until the next frame's
// beginFrame the transform holds the drawn pose: LateUpdate (cameras follow it exactly), the
// later hooks, drawing and code between frames. At beginFrame the simulated pose comes back,
// bit for bit (the same placement call with the same values), before Start, fixed updates,
// Update, messages and the autopilot run, so what they compute does not change. Queries and
// messages never see a drawn pose: the simulation does not take it as a move.

void PhysicsSystem::Impl::settlePoses(BodyRecord& rec) {
    const Transform& t = rec.rb->transform();
    rec.prevPos = rec.curPos = t.position();
    rec.prevRot = rec.curRot = t.rotation();
}

// Colliders on the body's own object follow the body's stamp (inStepWithBody); only those on
// other objects below it need their stamps carried over.
void PhysicsSystem::Impl::placeUnnoticed(BodyRecord& rec, const glm::vec3& p, const glm::quat& q) {
    Transform& tr = rec.rb->transform();
    if (rec.allOnObject) {
        tr.setPositionAndRotation(p, q);
        rec.stamp = tr.changeStamp();
        return;
    }
    std::vector<ShapeRecord*>& inStep = placeScratch;
    inStep.clear();
    for (auto* list : {&rec.solids, &rec.triggers})
        for (auto* s : *list)
            if (s->collider && !s->onBodyObject && s->collider->transform().changeStamp() == s->stamp)
                inStep.push_back(s);
    tr.setPositionAndRotation(p, q);
    rec.stamp = tr.changeStamp();
    for (auto* s : inStep) s->stamp = s->collider->transform().changeStamp();
}

void PhysicsSystem::Impl::showInBetweenPoses() {
    restoreSimulatedPoses();
    if (inStep || bodies.empty()) return;
    const TimeState& time = world.time();
    const float share = std::clamp(float((time.time - time.fixedTime) / double(lastDt)), 0.0f, 1.0f);
    for (auto& b : bodies) b->nested = false;
    for (auto& b : bodies)
        for (Transform* t = b->rb ? b->rb->transform().parent() : nullptr; t; t = t->parent())
            if (auto* above = t->object().getComponent<Rigidbody>(); above && above->m_rec)
                above->m_rec->nested = true;
    for (auto& bp : bodies) {
        BodyRecord& rec = *bp;
        if (!rec.rb) continue;
        Rigidbody& rb = *rec.rb;
        if (!rb.interpolate || rec.kinematic || rb.isKinematic || rec.nested) continue;
        if (rec.prevPos == rec.curPos && rec.prevRot == rec.curRot) continue;
        // Placed by game code since the step: drawn where it was put.
        if (rb.transform().changeStamp() != rec.stamp) continue;
        glm::vec3 p = glm::mix(rec.prevPos, rec.curPos, share);
        glm::quat q = glm::slerp(rec.prevRot, rec.curRot, share);
        if (!finite(p) || !finite(q)) continue;
        // What position() and rotation() give, without building the world matrix for it.
        const Transform& tr = rb.transform();
        rec.simPos = tr.parent() ? tr.position() : tr.localPosition() + glm::vec3(0);
        rec.simRot = tr.parent() ? tr.rotation() : glm::normalize(tr.localRotation());
        placeUnnoticed(rec, p, q);
        rec.shown = anyShown = true;
    }
}

void PhysicsSystem::Impl::restoreSimulatedPose(BodyRecord& rec) {
    if (!rec.shown) return;
    rec.shown = false;
    if (!rec.rb) return;
    // Moved by game code over the drawn pose: that move stands, and counts as one.
    if (rec.rb->transform().changeStamp() != rec.stamp) return;
    placeUnnoticed(rec, rec.curPos, rec.curRot);
}

void PhysicsSystem::Impl::restoreSimulatedPoses() {
    if (!anyShown) return;
    anyShown = false;
    for (auto& b : bodies) restoreSimulatedPose(*b);
}

// --- the step ---------------------------------------------------------------------------------

void PhysicsSystem::fixedStep(float dt) { m_impl->step(dt); }
void PhysicsSystem::beginFrame() { m_impl->restoreSimulatedPoses(); }
void PhysicsSystem::animate(float) { m_impl->showInBetweenPoses(); }
void PhysicsSystem::flush() { m_impl->flush(false); }

void PhysicsSystem::Impl::step(float dt) {
    if (!(dt > 0) || !std::isfinite(dt)) return;
    if (dt != lastDt) {
        lastDt = dt;
        for (auto& b : bodies) b->drag = -1;  // damping depends on the step length
    }
    restoreSimulatedPoses();
    flush(true);
    for (auto& bp : bodies) {
        BodyRecord& rec = *bp;
        btRigidBody& b = *rec.body;
        rec.preVelocity = toGlm(b.getLinearVelocity());
        rec.preAngular = toGlm(b.getAngularVelocity());
        if (rec.kinematic) {
            if (rec.hasTarget) {
                btTransform target = toBt(rec.targetPos, rec.targetRot) *
                                     btTransform(btQuaternion::getIdentity(), toBt(rec.com));
                b.setWorldTransform(target);  // Bullet derives the velocity from the move
            }
        } else {
            float maxW = rec.rb->maxAngularVelocity;
            btVector3 w = b.getAngularVelocity();
            if (maxW >= 0 && std::isfinite(maxW) && w.length2() > maxW * maxW)
                b.setAngularVelocity(w * (maxW / w.length()));
        }
    }
    triggerTouches.clear();
    findZoneTouches();
    inStep = true;
    dynamics->stepSimulation(dt, 0, dt);
    inStep = false;
    ++steps;
    for (auto& bp : bodies) {
        BodyRecord& rec = *bp;
        if (rec.kinematic) {
            if (rec.hasTarget) {
                Transform& t = rec.rb->transform();
                t.setPositionAndRotation(rec.targetPos, rec.targetRot);
                rec.hasTarget = false;
                rec.stamp = t.changeStamp();
                for (auto* s : rec.triggers)
                    if (s->collider) syncShapeFromTransform(*s);
                for (auto* s : rec.solids)
                    if (s->collider) s->stamp = s->collider->transform().changeStamp();
            }
            settlePoses(rec);
        } else if (rec.body->isActive()) {
            writeBodyToTransform(rec);
        } else {
            rec.prevPos = rec.curPos;  // asleep: it stands still
            rec.prevRot = rec.curRot;
        }
    }
    afterStepVehicles();
    collectPairs();
    deliver();
}

ShapeRecord* PhysicsSystem::Impl::shapeOf(const btCollisionObject* obj, int index) const {
    auto* tag = static_cast<ObjectTag*>(obj->getUserPointer());
    if (!tag) return nullptr;
    if (tag->single) return tag->single;
    if (tag->shape) return tag->shape;
    BodyRecord* b = tag->body;
    if (!b || b->solids.empty()) return nullptr;
    if (b->compound) return index >= 0 && size_t(index) < b->solids.size() ? b->solids[size_t(index)] : b->solids[0];
    return b->solids[0];
}

namespace {
glm::vec3 pointVelocity(const ShapeRecord& s, const glm::vec3& p) {
    if (!s.body) return glm::vec3(0);
    glm::vec3 c = toGlm(s.body->body->getCenterOfMassPosition());
    return s.body->preVelocity + glm::cross(s.body->preAngular, p - c);
}

bool isCompound(const btCollisionObject* o) {
    auto* t = static_cast<ObjectTag*>(o->getUserPointer());
    return t && !t->shape && t->body && t->body->compound;
}

}  // namespace

// Only which colliders touch: contact points are read later, for pairs somebody listens to.
void PhysicsSystem::Impl::collectPairs() {
    touching.clear();
    contacts.clear();
    order.clear();
    quietPrev.clear();
    const uint32_t mark = quietMark(steps), lastMark = quietMark(steps - 1);
    int n = dispatcher->getNumManifolds();
    for (int i = 0; i < n; ++i) {
        btPersistentManifold* m = dispatcher->getManifoldByIndexInternal(i);
        int np = std::min(m->getNumContacts(), 8);
        const uint32_t was = uint32_t(m->m_companionIdA);
        const bool marked = was != 0 && was == lastMark;  // a fresh manifold holds 0
        if (np == 0 && !marked) continue;
        const auto* t0 = static_cast<const ObjectTag*>(m->getBody0()->getUserPointer());
        const auto* t1 = static_cast<const ObjectTag*>(m->getBody1()->getUserPointer());
        if (!t0 || !t1) continue;
        // Most pairs are two single colliders: one pair for all points.
        if (t0->single && t1->single) {
            ShapeRecord* s0 = t0->single;
            ShapeRecord* s1 = t1->single;
            if (s0 == s1 || !s0->collider || !s1->collider) continue;
            const bool heard = !(quiet(*s0) && quiet(*s1));
            // Marked at the last step: the pair is among the last step's, unlisted.
            if (marked && heard) quietPrev.push_back(touchingOf(s0, s1));
            if (np == 0) continue;
            m->m_companionIdA = int(heard ? 0 : mark);
            if (heard) addTouching(s0, s1, m, uint8_t((1u << np) - 1));
            continue;
        }
        if (np == 0) continue;
        const btCollisionObject* o0 = m->getBody0();
        const btCollisionObject* o1 = m->getBody1();
        bool perPoint = isCompound(o0) || isCompound(o1);
        ShapeRecord* pa[8];
        ShapeRecord* pb[8];
        if (!perPoint) {
            ShapeRecord* s0 = shapeOf(o0, -1);
            ShapeRecord* s1 = shapeOf(o1, -1);
            for (int j = 0; j < np; ++j) pa[j] = s0, pb[j] = s1;
        } else {
            for (int j = 0; j < np; ++j) {
                const btManifoldPoint& pt = m->getContactPoint(j);
                pa[j] = shapeOf(o0, pt.m_index0);
                pb[j] = shapeOf(o1, pt.m_index1);
            }
        }
        for (int j = 0; j < np; ++j) {
            ShapeRecord* s0 = pa[j];
            ShapeRecord* s1 = pb[j];
            if (!s0 || !s1 || s0 == s1 || !s0->collider || !s1->collider) continue;
            bool seen = false;
            for (int k = 0; k < j; ++k) seen = seen || (pa[k] == s0 && pb[k] == s1);
            if (seen) continue;
            uint8_t points = 0;
            for (int k = j; k < np; ++k)
                if (pa[k] == s0 && pb[k] == s1) points |= uint8_t(1u << k);
            addTouching(s0, s1, m, points);
        }
    }
    for (auto [s0, s1] : triggerTouches)
        if (s0 != s1 && s0->collider && s1->collider) addTouching(s0, s1, nullptr, 0);
    triggerTouches.clear();
    sortOrder();
}

PhysicsSystem::Impl::Touching PhysicsSystem::Impl::touchingOf(ShapeRecord* s0, ShapeRecord* s1) const {
    if (s0->serial > s1->serial) std::swap(s0, s1);
    return {PairKey{s0->serial, s1->serial}, s0->handle, s1->handle, s0->trigger || s1->trigger};
}

// Called by Bullet whenever a manifold goes (pairs drifting apart inside the step, bodies
// leaving or rebuilt outside it): a quiet pair marked at the last step is kept as one of the
// last step's pairs. Colliders that left are not kept; they hear nothing more.
void PhysicsSystem::Impl::keepQuietGone(const btPersistentManifold& m) {
    const uint32_t was = uint32_t(m.m_companionIdA);
    if (was == 0 || was != quietMark(steps)) return;
    const auto* t0 = static_cast<const ObjectTag*>(m.getBody0()->getUserPointer());
    const auto* t1 = static_cast<const ObjectTag*>(m.getBody1()->getUserPointer());
    if (!t0 || !t1 || !t0->single || !t1->single) return;
    ShapeRecord* s0 = t0->single;
    ShapeRecord* s1 = t1->single;
    if (s0 != s1 && s0->collider && s1->collider) quietGone.push_back(touchingOf(s0, s1));
}

// While serials fit in 32 bits a key packs into one word that compares as the pair does, so the
// sort makes the same comparisons with the same outcomes (the same order, ties included), on
// half the bytes.
void PhysicsSystem::Impl::sortOrder() {
    if (nextSerial >= (uint64_t(1) << 32)) {
        std::sort(order.begin(), order.end(), [](auto& x, auto& y) { return x.first < y.first; });
        return;
    }
    packedOrder.clear();
    for (auto& [k, i] : order) packedOrder.emplace_back((k.a << 32) | k.b, i);
    std::sort(packedOrder.begin(), packedOrder.end(), [](auto& x, auto& y) { return x.first < y.first; });
    for (size_t j = 0; j < order.size(); ++j)
        order[j] = {PairKey{packedOrder[j].first >> 32, packedOrder[j].first & 0xffffffffu}, packedOrder[j].second};
}

void PhysicsSystem::Impl::addTouching(ShapeRecord* s0, ShapeRecord* s1, const btPersistentManifold* m,
                                      uint8_t points) {
    PairData pd;
    pd.swap = s0->serial > s1->serial;
    pd.key = pd.swap ? PairKey{s1->serial, s0->serial} : PairKey{s0->serial, s1->serial};
    pd.sa = pd.swap ? s1 : s0;
    pd.sb = pd.swap ? s0 : s1;
    pd.trigger = s0->trigger || s1->trigger;
    pd.manifold = m;
    pd.points = points;
    order.emplace_back(pd.key, uint32_t(touching.size()));
    touching.push_back(pd);
}

void PhysicsSystem::Impl::readContacts(PairData& pd) {
    pd.first = uint32_t(contacts.size());
    bool firstPoint = true;
    for (int k = 0; k < pd.manifold->getNumContacts() && k < 8; ++k) {
        if (!(pd.points & (1u << k))) continue;
        const btManifoldPoint& pt = pd.manifold->getContactPoint(k);
        RawContact rc;
        glm::vec3 onA0 = toGlm(pt.getPositionWorldOnA()), onB0 = toGlm(pt.getPositionWorldOnB());
        rc.onA = pd.swap ? onB0 : onA0;
        rc.onB = pd.swap ? onA0 : onB0;
        rc.normal = toGlm(pt.m_normalWorldOnB) * (pd.swap ? -1.0f : 1.0f);
        rc.separation = pt.getDistance();
        rc.impulse = pt.getAppliedImpulse();
        if (firstPoint) pd.relVelocity = pointVelocity(*pd.sb, rc.onB) - pointVelocity(*pd.sa, rc.onA);
        firstPoint = false;
        contacts.push_back(rc);
        ++pd.count;
    }
}

namespace {
bool isPhysicsComponent(const ClassInfo* ci) {
    static const ClassInfo* own[] = {&Rigidbody::staticClass(), &BoxCollider::staticClass(),
                                     &SphereCollider::staticClass(), &CapsuleCollider::staticClass(),
                                     &MeshCollider::staticClass()};
    for (auto* o : own)
        if (o == ci) return true;
    return false;
}

// Behaviours on the receiving objects, taken before any callback runs (callbacks may add
// components); the colliders and bodies themselves have nothing to hear. Appends.
// Most colliders have nobody listening: that answer is kept per collider until the component
// list of its object (or its body's object) changes size or last member.
void listeners(Collider& self, ShapeRecord* rec, std::vector<Handle<Behaviour>>& out) {
    // No component list anywhere changed since this collider was found quiet.
    const uint64_t lists = Object::componentListsVersion();
    if (rec && rec->quietKnown && rec->quietLists == lists) return;
    Object& own = self.object();
    Rigidbody* rb = self.attachedRigidbody();
    Object* body = rb && &rb->object() != &own ? &rb->object() : nullptr;
    auto keyOf = [](Object* o) -> std::pair<size_t, uint64_t> {
        if (!o || o->components().empty()) return {0, 0};
        const Component& last = *o->components().back();
        return {o->components().size(), (uint64_t(last.refSlot()) << 32) | last.refGen()};
    };
    auto k0 = keyOf(&own), k1 = keyOf(body);
    if (rec && rec->quietKnown && rec->quietOwn == k0 && rec->quietBody == k1) {
        rec->quietLists = lists;
        return;
    }
    size_t before = out.size();
    auto add = [&](Object& o) {
        for (auto& comp : o.components()) {
            const ClassInfo& ci = comp->classInfo();
            if (ci.isBehaviour && !isPhysicsComponent(&ci)) out.push_back(static_cast<Behaviour*>(comp.get()));
        }
    };
    add(own);
    if (body) add(*body);
    if (rec) {
        rec->quietKnown = out.size() == before;
        rec->quietOwn = k0;
        rec->quietBody = k1;
        rec->quietLists = lists;
    }
}

Collision makeCollision(const PairData& pd, const std::vector<RawContact>& contacts, bool forA, Collider* a,
                        Collider* b) {
    Collision c;
    Collider* other = forA ? b : a;
    Collider* me = forA ? a : b;
    c.collider = other;
    c.rigidbody = other ? other->attachedRigidbody() : nullptr;
    c.object = other ? &other->object() : nullptr;
    c.relativeVelocity = forA ? pd.relVelocity : -pd.relVelocity;
    c.contacts.reserve(pd.count);
    for (uint32_t i = pd.first; i < pd.first + pd.count; ++i) {
        const RawContact& rc = contacts[i];
        ContactPoint p;
        p.point = forA ? rc.onB : rc.onA;
        p.normal = forA ? rc.normal : -rc.normal;
        p.separation = rc.separation;
        p.thisCollider = me;
        p.otherCollider = other;
        c.impulse += p.normal * rc.impulse;
        c.contacts.push_back(p);
    }
    return c;
}
}  // namespace

bool PhysicsSystem::Impl::quiet(ShapeRecord& s) {
    if (s.quietKnown && s.quietLists == Object::componentListsVersion()) return true;
    quietScratch.clear();
    listeners(*s.collider, &s, quietScratch);
    return quietScratch.empty();
}

// The last step's quiet pairs somebody now hears join the last step's pairs: those marked on a
// manifold that still touches or just stopped touching, and those whose manifold went. A pair
// nobody hears would get no message whatever it did, so it is left out.
void PhysicsSystem::Impl::takeInQuietPairs() {
    if (quietGone.empty() && quietPrev.empty()) return;
    const size_t mid = pairs.size();
    for (auto& t : quietGone) {
        Collider* a = t.a.get();
        Collider* b = t.b.get();
        if (a && b && a->m_rec && b->m_rec && !(quiet(*a->m_rec) && quiet(*b->m_rec))) pairs.push_back(t);
    }
    quietGone.clear();
    pairs.insert(pairs.end(), quietPrev.begin(), quietPrev.end());
    auto byKey = [](const Touching& x, const Touching& y) { return x.key < y.key; };
    std::sort(pairs.begin() + std::ptrdiff_t(mid), pairs.end(), byKey);
    std::inplace_merge(pairs.begin(), pairs.begin() + std::ptrdiff_t(mid), pairs.end(), byKey);
}

void PhysicsSystem::Impl::deliver() {
    events.clear();
    nextPairs.clear();
    takeInQuietPairs();
    if (!leftSincePairs.empty()) {
        std::erase_if(pairs, [&](const Touching& t) {
            return leftSincePairs.contains(t.key.a) || leftSincePairs.contains(t.key.b);
        });
        leftSincePairs.clear();
    }
    auto prev = pairs.begin();
    for (auto& [key, i] : order) {
        const PairData& pd = touching[i];
        while (prev != pairs.end() && prev->key < key) events.push_back({Phase::Exit, -1, *prev++});
        bool stay = prev != pairs.end() && !(key < prev->key);
        if (stay) ++prev;
        events.push_back({stay ? Phase::Stay : Phase::Enter, int(i), {}});
        nextPairs.push_back({key, pd.sa->handle, pd.sb->handle, pd.trigger});
    }
    while (prev != pairs.end()) events.push_back({Phase::Exit, -1, *prev++});
    std::swap(pairs, nextPairs);

    // Before any callback can change the world: who listens, and what they will hear.
    receivers.clear();
    for (auto& e : events) {
        PairData* d = e.now >= 0 ? &touching[size_t(e.now)] : nullptr;
        Collider* a = d ? d->sa->collider : e.gone.a.get();
        Collider* b = d ? d->sb->collider : e.gone.b.get();
        // A touching pair's records stand for colliders still in the simulation (a record
        // loses its collider when the collider leaves), so only a pair gone is looked up.
        ShapeRecord* ra = d ? d->sa : a ? a->m_rec : nullptr;
        ShapeRecord* rb = d ? d->sb : b ? b->m_rec : nullptr;
        const bool live = a && b && ra && rb;
        e.rx0 = uint32_t(receivers.size());
        if (live) listeners(*a, ra, receivers);
        e.rx1 = uint32_t(receivers.size());
        if (live) listeners(*b, rb, receivers);
        e.rx2 = uint32_t(receivers.size());
        if (d && !d->trigger && e.rx2 > e.rx0) readContacts(*d);
        if (d && e.rx2 > e.rx0) e.gone = {d->key, a, b, d->trigger};
    }

    auto evs = std::move(events);
    auto rxs = std::move(receivers);
    for (auto& e : evs) {
        if (e.rx2 == e.rx0) continue;
        const PairData* d = e.now >= 0 ? &touching[size_t(e.now)] : nullptr;
        Collider* a = e.gone.a.get();
        Collider* b = e.gone.b.get();
        bool trigger = e.gone.trigger;
        for (int side = 0; side < 2; ++side) {
            // A collider taken out by an earlier callback gets nothing more, and neither does
            // its partner.
            if (!a || !b || !a->m_rec || !b->m_rec) break;
            Collider& self = side == 0 ? *a : *b;
            Collider& other = side == 0 ? *b : *a;
            uint32_t lo = side == 0 ? e.rx0 : e.rx1, hi = side == 0 ? e.rx1 : e.rx2;
            if (lo == hi) continue;
            Collision col;
            if (!trigger) {
                if (d) {
                    col = makeCollision(*d, contacts, side == 0, a, b);
                } else {
                    col.collider = &other;
                    col.rigidbody = other.attachedRigidbody();
                    col.object = &other.object();
                }
            }
            for (uint32_t r = lo; r < hi; ++r) {
                Behaviour* beh = rxs[r].get();
                if (!beh || !beh->isActiveAndEnabled() || !self.m_rec || !other.m_rec) continue;
                if (trigger) {
                    switch (e.phase) {
                        case Phase::Enter: world.guarded(*beh, "OnTriggerEnter", [&] { beh->onTriggerEnter(other); }); break;
                        case Phase::Stay: world.guarded(*beh, "OnTriggerStay", [&] { beh->onTriggerStay(other); }); break;
                        case Phase::Exit: world.guarded(*beh, "OnTriggerExit", [&] { beh->onTriggerExit(other); }); break;
                    }
                } else {
                    switch (e.phase) {
                        case Phase::Enter: world.guarded(*beh, "OnCollisionEnter", [&] { beh->onCollisionEnter(col); }); break;
                        case Phase::Stay: world.guarded(*beh, "OnCollisionStay", [&] { beh->onCollisionStay(col); }); break;
                        case Phase::Exit: world.guarded(*beh, "OnCollisionExit", [&] { beh->onCollisionExit(col); }); break;
                    }
                }
            }
        }
    }
    evs.clear();
    rxs.clear();
    events = std::move(evs);
    receivers = std::move(rxs);
}

// --- settings and counters --------------------------------------------------------------------

void PhysicsSystem::sceneChanged() {
    m_impl->restoreSimulatedPoses();
    m_impl->flush(false);
}

glm::vec3 PhysicsSystem::gravity() const { return m_impl->gravity; }
void PhysicsSystem::setGravity(const glm::vec3& g) {
    if (!finite(g)) {
        logWarning("physics: non-finite gravity ignored");
        return;
    }
    m_impl->gravity = g;
    m_impl->dynamics->setGravity(toBt(g));
    for (auto& b : m_impl->bodies) {
        if (b->rb->useGravity) b->body->setGravity(toBt(g));
        b->body->activate(true);
    }
}
void PhysicsSystem::ignoreLayerCollision(int a, int b, bool ignore) {
    if (a < 0 || a > 31 || b < 0 || b > 31) {
        logWarning("physics: layer out of range 0..31 in ignoreLayerCollision");
        return;
    }
    auto set = [&](int x, int y) {
        if (ignore)
            m_impl->ignoredLayers[x] |= 1u << y;
        else
            m_impl->ignoredLayers[x] &= ~(1u << y);
    };
    set(a, b);
    set(b, a);
    m_impl->anyIgnoredLayers = std::any_of(std::begin(m_impl->ignoredLayers), std::end(m_impl->ignoredLayers),
                                           [](uint32_t bits) { return bits != 0; });
    // Existing pairs were filtered when they formed: refilter by re-adding everything.
    auto& impl = *m_impl;
    impl.zones.touch();  // the volumes' pairs are looked up again under the new rule
    for (auto& s : impl.shapes)
        if (s->object && s->zoneSlot == kNoZone) {
            impl.dynamics->removeCollisionObject(s->object.get());
            impl.dynamics->addCollisionObject(s->object.get(), groupOf(s->tag), -1);
        }
    for (auto& bd : impl.bodies) {
        impl.dynamics->removeRigidBody(bd->body.get());
        impl.dynamics->addRigidBody(bd->body.get(), groupOf(bd->tag), -1);
    }
}
bool PhysicsSystem::layersCollide(int a, int b) const { return m_impl->layersCollide(a, b); }

size_t PhysicsSystem::bodyCount() const { return m_impl->bodies.size(); }
size_t PhysicsSystem::colliderCount() const {
    size_t n = 0;
    for (auto& s : m_impl->shapes) n += s->shape ? 1 : 0;
    return n;
}
uint64_t PhysicsSystem::stepCount() const { return m_impl->steps; }

void PhysicsSystem::staticGeometry(std::vector<glm::vec3>& v, std::vector<int>& idx,
                                   const std::function<bool(const Collider&)>& keep) const {
    for (auto& s : m_impl->shapes)
        if (s->collider && s->shape && !s->body && !s->trigger && (!keep || keep(*s->collider)))
            appendTriangles(*s->collider, v, idx);
}
uint64_t PhysicsSystem::staticGeometryVersion() const { return m_impl->staticVersion; }

}  // namespace ir

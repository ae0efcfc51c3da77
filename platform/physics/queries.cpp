// Scene queries: rays, lines, sphere sweeps, sphere overlaps and the particles' swept points.
// Every query first brings Bullet up to date, skips trigger volumes (overlaps may include
// them) and tests the hit collider's own object layer against the mask.
#include <algorithm>
#include <cmath>

#include "platform/log/log.h"
#include "platform/physics/physics_internal.h"

namespace ir {
using namespace detail;

namespace {
constexpr float kFar = 100000.0f;  // an unbounded ray ends here (metres)

// Brings waiting colliders, bodies and moved transforms into Bullet before a query reads it.
// flush(false) returns at once inside a step, and cheaply when nothing changed; it does not
// compare shapeKey, so an edited shape field shows up only after the next step's full check. The
// result can be null, and each query tests for that.
PhysicsSystem::Impl* queryImpl(World& world) {
    PhysicsSystem::Impl* impl = implOf(world);
    if (impl) impl->flush(false);
    return impl;
}

// Layers outside 0..31 count as layer 0, which keeps the shift defined: layer 5 tests bit 32,
// layer 40 tests bit 1.
bool inMask(const Collider& c, uint32_t mask) {
    int layer = c.object().layer();
    uint32_t bit = layer >= 0 && layer < 32 ? 1u << layer : 1u;
    return (mask & bit) != 0;
}

// Cheap rejection before any exact test. A parked body has no tag and is dropped here. A body's
// tag carries no shape, so it passes and its colliders are sorted out later, once the hit one is
// known.
bool acceptable(const btBroadphaseProxy* p, bool triggers) {
    auto* o = static_cast<const btCollisionObject*>(p->m_clientObject);
    auto* t = static_cast<const ObjectTag*>(o->getUserPointer());
    if (!t) return false;
    return triggers || !(t->shape && t->shape->trigger);
}

// Checks a ray's inputs; the end point is clamped to kFar.
bool rayInputs(const char* what, const glm::vec3& origin, const glm::vec3& dir, float maxDistance,
               glm::vec3& unit, float& dist) {
    float len = glm::length(dir);
    // The negated comparison also catches a NaN length, which a plain len <= 0 would let through.
    // An infinite maxDistance is accepted and cut to kFar below.
    if (!finite(origin) || !finite(dir) || !(len > 0) || std::isnan(maxDistance) || maxDistance < 0) {
        logWarning(std::string("Physics::") + what + ": bad origin, direction or distance; nothing hit");
        return false;
    }
    unit = dir / len;
    dist = std::min(maxDistance, kFar);
    // Distance zero is a valid request that hits nothing, so it fails without a warning. Direction
    // (0, 0, 2) with infinite distance gives unit (0, 0, 1) and dist 100000.
    return dist > 0;
}

// Gathers what Bullet reports along one ray. With `all` unset, hits holds at most the nearest
// accepted hit; with it set, every accepted hit in the order Bullet found them, unsorted.
struct RayCallback : btCollisionWorld::RayResultCallback {
    PhysicsSystem::Impl* impl;
    uint32_t mask;
    bool all;
    struct Hit {
        // Share of the way from the ray's start to its end, not metres; toHit scales it.
        float fraction;
        glm::vec3 normal;
        ShapeRecord* shape;
    };
    std::vector<Hit> hits;
    RayCallback(PhysicsSystem::Impl* i, uint32_t m, bool a) : impl(i), mask(m), all(a) {
        // Makes Bullet use its GJK convex cast for rays against convex shapes instead of the
        // default sub-simplex one.
        m_flags |= btTriangleRaycastCallback::kF_UseGjkConvexCastRaytest;
    }

    bool needsCollision(btBroadphaseProxy* p) const override { return acceptable(p, false); }
    btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorld) override {
        // shapeOf needs the index only for a compound body, where it selects an entry of solids; a
        // lone shape is found through its tag whatever the index.
        int idx = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
        ShapeRecord* s = impl->shapeOf(r.m_collisionObject, idx);
        // Returning the fraction unchanged leaves the search range as it was, so a rejected
        // collider hides nothing: a masked wall at 0.2 still lets an accepted one at 0.6 be hit.
        if (!s || !s->collider || s->trigger || !inMask(*s->collider, mask)) return m_closestHitFraction;
        // Bullet may give the normal in the object's own space; the basis turns it to world space
        // without adding the position.
        btVector3 n = normalInWorld ? r.m_hitNormalLocal
                                    : r.m_collisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
        Hit h{float(r.m_hitFraction), glm::normalize(toGlm(n)), s};
        m_collisionObject = r.m_collisionObject;
        if (all) {
            hits.push_back(h);
            return m_closestHitFraction;  // keep collecting
        }
        // Lowering m_closestHitFraction makes Bullet pass over anything farther, so the last hit
        // stored is the nearest.
        hits.assign(1, h);
        m_closestHitFraction = r.m_hitFraction;
        return r.m_hitFraction;
    }
};

// dist must be the length the ray was cast with, since the fraction refers to it: 0.25 of a ray 8
// long gives distance 2 and a point 2 along unit.
RaycastHit toHit(const RayCallback::Hit& h, const glm::vec3& origin, const glm::vec3& unit, float dist) {
    RaycastHit out;
    out.distance = h.fraction * dist;
    out.point = origin + unit * out.distance;
    out.normal = h.normal;
    out.collider = h.shape->collider;
    return out;
}

// Expects a flushed impl and a unit direction. A null hit asks only whether something was struck;
// on a miss hit is left untouched.
bool castRay(PhysicsSystem::Impl& impl, const glm::vec3& origin, const glm::vec3& unit, float dist,
             uint32_t mask, RaycastHit* hit) {
    RayCallback cb(&impl, mask, false);
    btVector3 from = toBt(origin), to = toBt(origin + unit * dist);
    impl.dynamics->rayTest(from, to, cb);
    if (cb.hits.empty()) return false;
    if (hit) *hit = toHit(cb.hits[0], origin, unit, dist);
    return true;
}
}  // namespace

// Looked up at each call through the collider's handle, so it gives null once the collider is
// gone, or when it belongs to no body.
Rigidbody* RaycastHit::rigidbody() const {
    Collider* c = collider.get();
    return c ? c->attachedRigidbody() : nullptr;
}

namespace Physics {

bool raycast(World& world, const glm::vec3& origin, const glm::vec3& direction, RaycastHit& hit,
             float maxDistance, uint32_t layerMask) {
    glm::vec3 unit;
    float dist;
    // Inputs are checked before queryImpl, so a rejected ray costs no flush.
    if (!rayInputs("raycast", origin, direction, maxDistance, unit, dist)) return false;
    auto* impl = queryImpl(world);
    return impl && castRay(*impl, origin, unit, dist, layerMask, &hit);
}

bool raycast(World& world, const glm::vec3& origin, const glm::vec3& direction, float maxDistance,
             uint32_t layerMask) {
    glm::vec3 unit;
    float dist;
    if (!rayInputs("raycast", origin, direction, maxDistance, unit, dist)) return false;
    auto* impl = queryImpl(world);
    return impl && castRay(*impl, origin, unit, dist, layerMask, nullptr);
}

std::vector<RaycastHit> raycastAll(World& world, const glm::vec3& origin,
                                   const glm::vec3& direction, float maxDistance,
                                   uint32_t layerMask) {
    std::vector<RaycastHit> out;
    glm::vec3 unit;
    float dist;
    if (!rayInputs("raycastAll", origin, direction, maxDistance, unit, dist)) return out;
    auto* impl = queryImpl(world);
    if (!impl) return out;
    RayCallback cb(impl, layerMask, true);
    impl->dynamics->rayTest(toBt(origin), toBt(origin + unit * dist), cb);
    // Nearest first. Equal fractions fall back to the serial, handed out as records are made, so
    // the order does not depend on Bullet's traversal.
    std::stable_sort(cb.hits.begin(), cb.hits.end(), [](auto& a, auto& b) {
        return a.fraction != b.fraction ? a.fraction < b.fraction : a.shape->serial < b.shape->serial;
    });
    for (auto& h : cb.hits) out.push_back(toHit(h, origin, unit, dist));
    return out;
}

bool linecast(World& world, const glm::vec3& start, const glm::vec3& end, RaycastHit& hit,
              uint32_t layerMask) {
    glm::vec3 d = end - start;
    // A zero-length line is a quiet miss; without this test raycast would warn about a bad
    // direction. Non-finite ends go on to raycast, which does warn.
    if (finite(start) && finite(end) && glm::length(d) == 0) return false;
    return raycast(world, start, d, hit, glm::length(d), layerMask);
}

bool linecast(World& world, const glm::vec3& start, const glm::vec3& end, uint32_t layerMask) {
    RaycastHit hit;
    return linecast(world, start, end, hit, layerMask);
}

// Casts the exact segment without rayInputs, so kFar does not shorten it as it does a linecast.
bool sweepPoint(World& world, const glm::vec3& from, const glm::vec3& to, RaycastHit& hit,
                uint32_t layerMask) {
    if (!finite(from) || !finite(to)) {
        logWarning("Physics::sweepPoint: non-finite point; nothing hit");
        return false;
    }
    glm::vec3 d = to - from;
    float len = glm::length(d);
    if (len == 0) return false;  // a resting particle hits nothing new
    auto* impl = queryImpl(world);
    return impl && castRay(*impl, from, d / len, len, layerMask, &hit);
}

// Here maxDistance limits how far the sphere's centre travels; the radius reaches beyond that.
bool sphereCast(World& world, const glm::vec3& origin, float radius, const glm::vec3& direction,
                RaycastHit& hit, float maxDistance, uint32_t layerMask) {
    glm::vec3 unit;
    float dist;
    if (!rayInputs("sphereCast", origin, direction, maxDistance, unit, dist)) return false;
    if (!(radius > 0) || !std::isfinite(radius)) {
        logWarning("Physics::sphereCast: radius must be positive; nothing hit");
        return false;
    }
    auto* impl = queryImpl(world);
    if (!impl) return false;
    // Keeps the nearest accepted hit by the same rules as RayCallback; a null shape after the
    // sweep means a miss.
    struct Callback : btCollisionWorld::ConvexResultCallback {
        PhysicsSystem::Impl* impl;
        uint32_t mask;
        ShapeRecord* shape = nullptr;
        btVector3 point, normal;
        bool needsCollision(btBroadphaseProxy* p) const override { return acceptable(p, false); }
        btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool normalInWorld) override {
            int idx = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
            ShapeRecord* s = impl->shapeOf(r.m_hitCollisionObject, idx);
            if (!s || !s->collider || s->trigger || !inMask(*s->collider, mask)) return m_closestHitFraction;
            shape = s;
            // Despite its name, Bullet gives this point in world space for a sweep, so only the
            // normal needs turning.
            point = r.m_hitPointLocal;
            normal = normalInWorld ? r.m_hitNormalLocal
                                   : r.m_hitCollisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
            m_closestHitFraction = r.m_hitFraction;
            return r.m_hitFraction;
        }
    } cb;
    cb.impl = impl;
    cb.mask = layerMask;
    btSphereShape sphere(radius);
    btTransform from(btQuaternion::getIdentity(), toBt(origin));
    btTransform to(btQuaternion::getIdentity(), toBt(origin + unit * dist));
    impl->dynamics->convexSweepTest(&sphere, from, to, cb);
    if (!cb.shape) return false;
    // Distance is the centre's travel, while point lies on the struck surface. A sphere of radius
    // 0.5 swept 10 straight at a wall with fraction 0.3 gives distance 3 and a point 3.5 from the
    // origin.
    hit.distance = cb.m_closestHitFraction * dist;
    hit.point = toGlm(cb.point);
    hit.normal = glm::normalize(toGlm(cb.normal));
    hit.collider = cb.shape->collider;
    return true;
}

std::vector<Collider*> overlapSphere(World& world, const glm::vec3& center, float radius,
                                     uint32_t layerMask, bool includeTriggers) {
    std::vector<Collider*> out;
    if (!finite(center) || !(radius > 0) || !std::isfinite(radius)) {
        logWarning("Physics::overlapSphere: bad centre or radius; nothing found");
        return out;
    }
    auto* impl = queryImpl(world);
    if (!impl) return out;
    btSphereShape sphere(radius);
    // A temporary object that is never added to the world; contactTest only compares it with what
    // is there.
    btCollisionObject probe;
    probe.setCollisionShape(&sphere);
    probe.setWorldTransform(btTransform(btQuaternion::getIdentity(), toBt(center)));
    struct Callback : btCollisionWorld::ContactResultCallback {
        PhysicsSystem::Impl* impl;
        const btCollisionObject* probe;
        bool triggers;
        std::vector<ShapeRecord*> found;
        bool needsCollision(btBroadphaseProxy* p) const override { return acceptable(p, triggers); }
        btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int i0,
                                 const btCollisionObjectWrapper* w1, int, int i1) override {
            // Bullet also reports points for shapes that are merely close; a positive distance is
            // a gap, so only touching or penetrating ones count.
            if (cp.getDistance() > 0) return 0;
            // The probe may come as either side, and the child index has to be taken from the same
            // side as the other object.
            bool firstIsProbe = w0->getCollisionObject() == probe;
            const btCollisionObject* other = firstIsProbe ? w1->getCollisionObject() : w0->getCollisionObject();
            ShapeRecord* s = impl->shapeOf(other, firstIsProbe ? i1 : i0);
            if (s && s->collider) found.push_back(s);
            return 0;
        }
    } cb;
    cb.impl = impl;
    cb.probe = &probe;
    cb.triggers = includeTriggers;
    impl->dynamics->contactTest(&probe, cb);
    if (includeTriggers) impl->zonesOverlapping(probe, cb.found);  // volumes outside Bullet's world
    // One collider can be found through several contact points. Sorting puts repeats side by side,
    // as unique needs, and fixes the result order: serials 7, 3, 7 become 3, 7.
    std::sort(cb.found.begin(), cb.found.end(), [](auto* a, auto* b) { return a->serial < b->serial; });
    cb.found.erase(std::unique(cb.found.begin(), cb.found.end()), cb.found.end());
    for (auto* s : cb.found)
        if (inMask(*s->collider, layerMask) && (includeTriggers || !s->trigger)) out.push_back(s->collider);
    return out;
}

// Without a physics system the usual 9.81 downward is reported, while the two setters below do
// nothing.
glm::vec3 gravity(World& world) {
    auto* s = system(world);
    return s ? s->gravity() : glm::vec3(0, -9.81f, 0);
}
void setGravity(World& world, const glm::vec3& g) {
    if (auto* s = system(world)) s->setGravity(g);
}
void ignoreLayerCollision(World& world, int a, int b, bool ignore) {
    if (auto* s = system(world)) s->ignoreLayerCollision(a, b, ignore);
}
PhysicsSystem* system(World& world) { return world.subsystem<PhysicsSystem>(); }

}  // namespace Physics
}  // namespace ir

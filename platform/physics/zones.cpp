// Trigger volumes on no body, kept in a grid of our own instead of Bullet's broadphase trees.
//
// Before each step every body, and every trigger riding a body, looks up the volumes its box
// overlaps and tests each of its colliders against them, from the poses Bullet's narrow phase
// sees in that step (kinematic bodies at their targets, the others where the last step left
// them). A pair touches when the two shapes lie within Bullet's contact distance of each other,
// the same rule as the distance test trigger pairs get inside Bullet. What it finds joins the
// step's touching pairs, which are sorted by collider serials before any message goes out, so
// the order of the messages does not depend on how the grid is laid out.
//
// A body asleep keeps what it found while the grid and its own shape stay the same, as Bullet
// keeps a pair of two sleeping sides as it was.
#include <algorithm>

#include "platform/physics/physics_internal.h"

#include <BulletCollision/CollisionDispatch/btBoxBoxDetector.h>

namespace ir {
using namespace detail;

namespace {

// The volume's box, widened by its contact distance: no pair within reach falls outside it.
Box zoneBox(const ShapeRecord& s) {
    btVector3 lo, hi;
    s.object->getCollisionShape()->getAabb(s.object->getWorldTransform(), lo, hi);
    return {toGlm(lo) - glm::vec3(s.zoneReach), toGlm(hi) + glm::vec3(s.zoneReach)};
}

Box boxOf(const btCollisionShape* shape, const btTransform& at) {
    btVector3 lo, hi;
    shape->getAabb(at, lo, hi);
    return {toGlm(lo), toGlm(hi)};
}

// Any point of a general pair (a triangle mesh on either side) within reach.
struct WithinReach : btCollisionWorld::ContactResultCallback {
    btScalar reach = 0;
    bool found = false;
    btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper*, int, int,
                             const btCollisionObjectWrapper*, int, int) override {
        found = found || cp.getDistance() < reach;
        return 0;
    }
};

// Penetrating points only, as the overlap queries count them.
struct Overlapping : btCollisionWorld::ContactResultCallback {
    bool found = false;
    btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper*, int, int,
                             const btCollisionObjectWrapper*, int, int) override {
        found = found || cp.getDistance() <= 0;
        return 0;
    }
};

}  // namespace

void PhysicsSystem::Impl::enterZone(ShapeRecord& s) {
    s.zoneReach = s.object->getCollisionShape()->getContactBreakingThreshold(gContactBreakingThreshold);
    s.zoneSlot = zones.add(zoneBox(s), &s);
}
void PhysicsSystem::Impl::moveZone(ShapeRecord& s) { zones.move(s.zoneSlot, zoneBox(s)); }
void PhysicsSystem::Impl::leaveZone(ShapeRecord& s) {
    zones.remove(s.zoneSlot);
    s.zoneSlot = kNoZone;
}

namespace {

// Whether one collider's shape, placed at `at`, touches the volume.
bool partTouches(btCollisionWorld& world, const btCollisionShape* shape, const btTransform& at, btScalar reach,
                 const ShapeRecord& zone) {
    const btCollisionObject& z = *zone.object;
    const btCollisionShape* zs = z.getCollisionShape();
    if (shape->isConvex() && zs->isConvex())
        return withinDistance(static_cast<const btConvexShape*>(shape), at, static_cast<const btConvexShape*>(zs),
                              z.getWorldTransform(), reach);
    btCollisionObject part;
    part.setCollisionShape(const_cast<btCollisionShape*>(shape));
    part.setWorldTransform(at);
    WithinReach cb;
    cb.reach = reach;
    cb.m_closestDistanceThreshold = reach;
    world.contactPairTest(&part, const_cast<btCollisionObject*>(&z), cb);
    return cb.found;
}

// Pairs Bullet gives no contact before the shapes overlap (two boxes, two spheres): on its
// contact path such a pair enters when they overlap and stays while its points hold, within
// the contact distance.
bool overlapToEnter(const btCollisionShape* a, const btCollisionShape* b) {
    const int ta = a->getShapeType(), tb = b->getShapeType();
    return ta == tb && (ta == BOX_SHAPE_PROXYTYPE || ta == SPHERE_SHAPE_PROXYTYPE);
}

// Whether two boxes overlap, by Bullet's own box-box test: the distance test rounds the boxes'
// corners by their margins, which would let a corner in a frame late.
struct AnyPoint : btDiscreteCollisionDetectorInterface::Result {
    bool found = false;
    void setShapeIdentifiersA(int, int) override {}
    void setShapeIdentifiersB(int, int) override {}
    void addContactPoint(const btVector3&, const btVector3&, btScalar) override { found = true; }
};
bool boxesOverlap(const btCollisionShape* a, const btTransform& ta, const btCollisionShape* b, const btTransform& tb) {
    btBoxBoxDetector detector(static_cast<const btBoxShape*>(a), static_cast<const btBoxShape*>(b));
    btDiscreteCollisionDetectorInterface::ClosestPointInput in;
    in.m_maximumDistanceSquared = BT_LARGE_FLOAT;
    in.m_transformA = ta;
    in.m_transformB = tb;
    AnyPoint found;
    detector.getClosestPoints(in, found, nullptr);
    return found.found;
}

// Looks up the volumes near `obj` and tests each collider of it against them. `parts(f)` calls
// f(record, shape, world placement) for each collider the object carries. A compound's children
// are held to what Bullet's contact path asks of them (their boxes overlapping the volume's, and
// overlapToEnter), as compounds went that way while trigger volumes were in Bullet's world; a
// single shape gets the distance test alone, as it did there.
template <class Parts>
void probe(PhysicsSystem::Impl& impl, const btCollisionObject& obj, ZoneTouches& found, uint64_t shapeVersion,
           int layer, bool compound, Parts&& parts) {
    if (!obj.isActive() && found.grid == impl.zones.version() && found.shape == shapeVersion) {
        impl.triggerTouches.insert(impl.triggerTouches.end(), found.pairs.begin(), found.pairs.end());
        return;
    }
    auto& before = impl.zoneScratch;
    before.swap(found.pairs);
    found.pairs.clear();
    found.grid = impl.zones.version();
    found.shape = shapeVersion;
    const btCollisionShape* whole = obj.getCollisionShape();
    if (found.reach < 0 || found.reachOf != shapeVersion) {
        found.reach = whole->getContactBreakingThreshold(gContactBreakingThreshold);
        found.reachOf = shapeVersion;
    }
    const btScalar ownReach = found.reach;
    impl.zones.query(boxOf(whole, obj.getWorldTransform()), [&](uint32_t slot, void* user) {
        auto* zone = static_cast<ShapeRecord*>(user);
        if (!zone->collider) return;
        if (impl.anyIgnoredLayers && !impl.layersCollide(layer, zone->collider->object().layer())) return;
        const btScalar reach = std::min(ownReach, zone->zoneReach);
        Box near = impl.zones.box(slot);
        if (compound) near = {near.lo + glm::vec3(zone->zoneReach), near.hi - glm::vec3(zone->zoneReach)};
        const btCollisionShape* zs = zone->object->getCollisionShape();
        parts([&](ShapeRecord* rec, const btCollisionShape* shape, const btTransform& at) {
            if (!rec->collider || !boxOf(shape, at).overlaps(near)) return;
            bool touches;
            if (compound && overlapToEnter(shape, zs) &&
                std::find(before.begin(), before.end(), std::make_pair(rec, zone)) == before.end())
                touches = shape->getShapeType() == BOX_SHAPE_PROXYTYPE
                              ? boxesOverlap(shape, at, zs, zone->object->getWorldTransform())
                              : partTouches(*impl.dynamics, shape, at, 0, *zone);  // spheres: exact
            else
                touches = partTouches(*impl.dynamics, shape, at, reach, *zone);
            if (touches) found.pairs.emplace_back(rec, zone);
        });
    });
    impl.triggerTouches.insert(impl.triggerTouches.end(), found.pairs.begin(), found.pairs.end());
}

}  // namespace

void PhysicsSystem::Impl::findZoneTouches() {
    if (zones.size() == 0) return;
    for (auto& bp : bodies) {
        BodyRecord& rec = *bp;
        const btRigidBody& b = *rec.body;
        if (!rec.rb || !b.getBroadphaseHandle()) continue;
        const int layer = rec.rb->object().layer();
        if (!rec.solids.empty())
            probe(*this, b, rec.zoneTouches, rec.version, layer, rec.compound != nullptr, [&](auto&& f) {
                if (!rec.compound) return f(rec.solids[0], b.getCollisionShape(), b.getWorldTransform());
                for (size_t i = 0; i < rec.solids.size(); ++i)
                    f(rec.solids[i], rec.compound->getChildShape(int(i)),
                      b.getWorldTransform() * rec.compound->getChildTransform(int(i)));
            });
        for (ShapeRecord* t : rec.triggers) {
            if (!t->collider || !t->object) continue;
            probe(*this, *t->object, t->zoneTouches, 0, t->collider->object().layer(), false, [&](auto&& f) {
                f(t, t->object->getCollisionShape(), t->object->getWorldTransform());
            });
        }
    }
}

void PhysicsSystem::Impl::zonesOverlapping(btCollisionObject& probeObj, std::vector<ShapeRecord*>& out) {
    zones.query(boxOf(probeObj.getCollisionShape(), probeObj.getWorldTransform()), [&](uint32_t, void* user) {
        auto* zone = static_cast<ShapeRecord*>(user);
        if (!zone->collider) return;
        Overlapping cb;
        dynamics->contactPairTest(&probeObj, zone->object.get(), cb);
        if (cb.found) out.push_back(zone);
    });
}

}  // namespace ir

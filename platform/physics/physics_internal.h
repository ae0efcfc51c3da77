// Private to platform/physics: the Bullet world behind PhysicsSystem and the records that tie
// components to Bullet objects. Bullet headers are included here and nowhere outside.
#pragma once
#include <map>
#include <memory>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include <btBulletCollisionCommon.h>
#include <btBulletDynamicsCommon.h>
#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>

#include "platform/physics/physics.h"
#include "platform/physics/zone_grid.h"

namespace ir {
namespace detail {

inline btVector3 toBt(const glm::vec3& v) { return {v.x, v.y, v.z}; }
inline glm::vec3 toGlm(const btVector3& v) { return {v.x(), v.y(), v.z()}; }
inline btQuaternion toBt(const glm::quat& q) { return {q.x, q.y, q.z, q.w}; }
inline glm::quat toGlm(const btQuaternion& q) { return glm::quat(q.w(), q.x(), q.y(), q.z()); }
inline btTransform toBt(const glm::vec3& p, const glm::quat& q) { return btTransform(toBt(q), toBt(p)); }

bool finite(const glm::vec3& v);
bool finite(const glm::quat& q);

// What a Bullet collision object's user pointer leads to: a body (solid colliders in one
// shape) or a single collider (static colliders and every trigger).
struct ObjectTag {
    BodyRecord* body = nullptr;
    ShapeRecord* shape = nullptr;
    // The collider every contact on this object belongs to: `shape`, or a body's one solid
    // collider when it has no compound; nullptr for a compound (contacts name their child) and
    // a body without solids. Read per touching pair each step, so it spares the body's lists.
    ShapeRecord* single = nullptr;
};

// Broadphase group bits beside Bullet's default bit 1 (which rays and sweeps test), so the pair
// filter decides most pairs from the two proxies alone, without reading the objects.
constexpr int kGroupBody = 1 << 8;   // a body, or a collider riding one
constexpr int kGroupPlain = 1 << 9;  // no two plain proxies belong to one body
inline int groupOf(const ObjectTag& t) {
    if (!t.body) return 1 | kGroupPlain;
    return t.shape ? 1 | kGroupBody : 1 | kGroupBody | kGroupPlain;
}

// What a body (or a trigger riding one) found of the trigger volumes in the zone grid: the
// touching pairs (its collider first, the volume second), kept while it sleeps and nothing in
// the grid or its own shape changed, as Bullet keeps a sleeping pair as it was.
struct ZoneTouches {
    std::vector<std::pair<ShapeRecord*, ShapeRecord*>> pairs;
    uint64_t grid = ~uint64_t(0);  // ZoneGrid::version() when found
    uint64_t shape = 0;            // the body's version when found
    btScalar reach = -1;           // the object's own contact distance, for that version
    uint64_t reachOf = 0;
};

constexpr uint32_t kNoZone = ~uint32_t(0);

struct ShapeRecord {
    PhysicsSystem::Impl* sys = nullptr;
    Collider* collider = nullptr;  // nullptr once the collider left (shape kept until rebuild)
    uint64_t serial = 0;           // creation order: stable order of messages and queries
    size_t index = 0;              // slot in Impl::shapes
    BodyRecord* body = nullptr;    // the attached body; nullptr when static
    bool trigger = false;
    Handle<Collider> handle;       // the collider, kept beside the fields each touching pair reads
    bool onBodyObject = false;     // rides its body on the body's own object: the same transform
    int childIndex = -1;           // index in the body's compound, or -1
    std::unique_ptr<btCollisionShape> shape;
    std::unique_ptr<btCollisionShape> inner;      // a mesh's unscaled shape under `shape`
    std::unique_ptr<btTriangleMesh> mesh;         // a mesh's triangles
    std::unique_ptr<btCollisionObject> object;    // own object: static colliders and triggers
    ObjectTag tag;
    // A trigger on no body lives in Impl::zones (this is its slot), outside Bullet's world.
    uint32_t zoneSlot = kNoZone;
    btScalar zoneReach = 0;   // its contact distance (Bullet derives it from the shape's bounds)
    ZoneTouches zoneTouches;  // a trigger riding a body: the volumes it touches
    uint64_t key = 0;        // the collider's shapeKey when built
    glm::vec3 scale{1};      // the object's lossy scale when built
    uint64_t stamp = 0;      // the collider transform's changeStamp when last synced
    glm::vec3 volumeCenter{0};  // shape centre in the body's object space (centre of mass)
    float volume = 0;
    // Nobody listens on this collider's objects, as long as their component lists keep
    // these sizes and last members (slot and generation: never reused).
    bool quietKnown = false;
    std::pair<size_t, uint64_t> quietOwn{0, 0}, quietBody{0, 0};
    uint64_t quietLists = 0;  // Object::componentListsVersion() when last found quiet
};

struct BodyRecord {
    PhysicsSystem::Impl* sys = nullptr;
    Rigidbody* rb = nullptr;
    uint64_t serial = 0;
    size_t index = 0;  // slot in Impl::bodies
    std::unique_ptr<btRigidBody> body;
    std::unique_ptr<btCompoundShape> compound;
    std::unique_ptr<btEmptyShape> empty;  // a body with no solid collider yet
    std::vector<ShapeRecord*> solids;     // compound children in order (or the one shape)
    std::vector<ShapeRecord*> triggers;   // attached triggers (own objects that follow)
    std::vector<ShapeRecord*> attached;   // every live collider record on this body
    // Every solid and trigger sits on the body's own object: their transform is the body's, so
    // they stay in step with it without stamps of their own (see Impl::inStepWithBody).
    bool allOnObject = false;
    ObjectTag tag;
    ZoneTouches zoneTouches;  // the trigger volumes its solid colliders touch
    bool shapeDirty = true;
    bool fresh = true;     // velocities and pushes given before it entered are still to apply
    bool unparked = false; // a parked body taken for this record, still in Bullet's world: the
                           // first rebuild configures it where it stands
    uint64_t version = 0;  // bumped on every rebuild (vehicles rebind)
    uint64_t stamp = 0;
    glm::vec3 com{0};      // centre of mass in the object's local frame (unscaled rotation)
    // Settings last handed to Bullet.
    float mass = -1, drag = -1, angularDrag = -1, sleepThreshold = -1;
    bool gravity = true, kinematic = false, ccd = false;
    glm::vec3 linearFactor{-1}, angularFactor{-1};
    // Start-of-step velocities (relative velocity of impacts).
    glm::vec3 preVelocity{0}, preAngular{0};
    bool hasTarget = false;  // kinematic movePosition/moveRotation pending
    glm::vec3 targetPos{0};
    glm::quat targetRot{1, 0, 0, 0};
    // The object's pose after the last two steps (equal when the body did not move, or was
    // placed by game code since), what a drawn in-between pose is blended from.
    glm::vec3 prevPos{0}, curPos{0};
    glm::quat prevRot{1, 0, 0, 0}, curRot{1, 0, 0, 0};
    bool shown = false;   // a drawn in-between pose stands in the transform
    glm::vec3 simPos{0};  // while shown: the placement the transform held (and will again)
    glm::quat simRot{1, 0, 0, 0};
    bool nested = false;  // another body lives below this one's object: never drawn in between
};

// A raycast vehicle's settings and controls, kept while its body is out of the simulation,
// and the Bullet vehicle while it is in.
struct VehicleRecord {
    PhysicsSystem::Impl* sys = nullptr;
    Handle<Rigidbody> body;
    std::vector<WheelSettings> wheels;
    std::vector<float> steer, engine, brake;  // degrees, newtons, newtons
    BodyRecord* boundTo = nullptr;
    uint64_t boundVersion = 0;
    std::unique_ptr<btVehicleRaycaster> raycaster;
    std::unique_ptr<btRaycastVehicle> vehicle;
    btRaycastVehicle::btVehicleTuning tuning;
    struct WheelState {
        bool grounded = false;
        glm::vec3 point{0}, normal{0, 1, 0};
        Handle<Collider> ground;
        float suspension = 0;
        float skid = 1;
        btTransform local = btTransform::getIdentity();  // wheel pose in the chassis frame
    };
    std::vector<WheelState> state;
    std::vector<Handle<Collider>> hits;  // filled by the raycaster during the step, per wheel
};

struct PairKey {
    uint64_t a, b;  // collider serials, a < b
    friend bool operator<(const PairKey& x, const PairKey& y) {
        return x.a != y.a ? x.a < y.a : x.b < y.b;
    }
};

struct RawContact {
    glm::vec3 onA{0}, onB{0};
    glm::vec3 normal{0};  // from b towards a
    float separation = 0;
    float impulse = 0;
};

struct PairData {
    PairKey key;
    ShapeRecord* sa = nullptr;  // valid until the first callback of the step
    ShapeRecord* sb = nullptr;
    const btPersistentManifold* manifold = nullptr;
    uint8_t points = 0;         // bit k: manifold point k belongs to this pair
    bool swap = false;          // sa is the manifold's second body
    bool trigger = false;
    uint32_t first = 0, count = 0;  // contact points, once read: a range of Impl::contacts
    glm::vec3 relVelocity{0};  // b's velocity minus a's at the first point, start of step
};

// Bullet's hashed pair cache, counting each collision object's pairs (in its user index 3), so a
// parked body can be told to have none left.
class CountingPairCache : public btHashedOverlappingPairCache {
public:
    btBroadphasePair* addOverlappingPair(btBroadphaseProxy* p0, btBroadphaseProxy* p1) override;
    void* removeOverlappingPair(btBroadphaseProxy* p0, btBroadphaseProxy* p1, btDispatcher* d) override;
    static int pairsOf(const btCollisionObject& o) { return o.getUserIndex3(); }

private:
    static void count(btBroadphaseProxy* p, int by) {
        auto* o = static_cast<btCollisionObject*>(p->m_clientObject);
        o->setUserIndex3(o->getUserIndex3() + by);
    }
};

// The narrow phase: pairs with a trigger whose shapes are both convex (boxes, spheres,
// capsules) only need to know whether they touch, so they get a distance test (no contact
// manifold, no penetration depth); the result is kept on the pair while both sides sleep.
// Every other pair goes through Bullet's own collision algorithms.
class Dispatcher : public btCollisionDispatcher {
public:
    Dispatcher(btCollisionConfiguration* config, PhysicsSystem::Impl& impl);
    static void nearCallback(btBroadphasePair& pair, btCollisionDispatcher& d, const btDispatcherInfo& info);
    // A manifold going away may take the last trace of a quiet pair that touched at the last
    // step (see PhysicsSystem::Impl::quietMark): that pair is kept aside first.
    void releaseManifold(btPersistentManifold* manifold) override;

private:
    PhysicsSystem::Impl& m_impl;
};

}  // namespace detail

struct PhysicsSystem::Impl {
    explicit Impl(World& w, PhysicsSystem& s);
    ~Impl();

    World& world;
    PhysicsSystem& self;
    std::unique_ptr<btDefaultCollisionConfiguration> config;
    std::unique_ptr<detail::Dispatcher> dispatcher;
    std::unique_ptr<detail::CountingPairCache> pairCache;
    std::unique_ptr<btDbvtBroadphase> broadphase;
    std::unique_ptr<btSequentialImpulseConstraintSolver> solver;
    std::unique_ptr<btDiscreteDynamicsWorld> dynamics;
    std::unique_ptr<btOverlapFilterCallback> filter;

    std::vector<std::unique_ptr<detail::BodyRecord>> bodies;
    // Dynamic bodies that left (projectiles, mostly), parked inside Bullet's world instead of
    // leaving it: out of the simulation, far away, colliding with nothing. A body that enters
    // takes one whose old pairs are all gone, so bodies that come and go do not pay for
    // entering and leaving the broadphase and its pair cache each time.
    struct Parked {
        std::unique_ptr<btRigidBody> body;
        size_t slot;  // its place in the far-away row
    };
    std::vector<Parked> parked;
    std::unique_ptr<btEmptyShape> parkedShape;
    std::vector<size_t> freeParkingSlots;
    size_t parkingSlots = 0;
    static constexpr size_t kMaxParked = 4096;
    bool park(detail::BodyRecord& rec);
    std::unique_ptr<btRigidBody> unpark();
    std::vector<std::unique_ptr<detail::ShapeRecord>> shapes;     // live records
    std::vector<std::unique_ptr<detail::ShapeRecord>> graveyard;  // left a body; freed at rebuild
    std::vector<Handle<Rigidbody>> dirtyBodies;
    std::vector<Handle<Collider>> dirtyColliders;
    std::vector<detail::VehicleRecord*> vehicles;
    struct Touching {
        detail::PairKey key;
        Handle<Collider> a, b;
        bool trigger;
    };
    // Touching at the last step: `pairs` (sorted by key) holds every pair but those of single
    // colliders on both sides that nobody listened to. Such a quiet pair is only marked on its
    // Bullet manifold (the step's number in m_companionIdA, a field the sequential solver
    // leaves alone), so the pairs nobody hears cost one write a step; `quietGone` keeps the
    // marked pairs whose manifold was released since. A listener added later still hears the
    // pair as it would have with every pair listed: stay, then leave.
    std::vector<Touching> pairs;
    std::vector<Touching> quietGone;
    std::vector<Touching> quietPrev;  // scratch: marked pairs heard in this step
    uint32_t quietMark(uint64_t step) const { return uint32_t(step); }  // 0 never marks a step
    // Nobody listens on the collider (behaviours on its object or its body's object).
    bool quiet(detail::ShapeRecord& s);
    std::vector<Handle<Behaviour>> quietScratch;
    Touching touchingOf(detail::ShapeRecord* s0, detail::ShapeRecord* s1) const;
    void keepQuietGone(const btPersistentManifold& m);
    void takeInQuietPairs();
    // Serials of colliders and bodies that left since the last step: their entries in `pairs`
    // are skipped when the next step's pairs are merged (serials are never reused).
    std::unordered_set<uint64_t> leftSincePairs;

    uint64_t nextSerial = 1;
    uint64_t steps = 0;
    uint64_t staticVersion = 1;
    uint32_t ignoredLayers[32] = {};  // bit j of [i]: layers i and j do not collide
    bool anyIgnoredLayers = false;    // some bit is set: the pair filter must look up layers
    glm::vec3 gravity{0, -9.81f, 0};
    float lastDt = 0.02f;
    bool inStep = false;
    // Transform stamps come from one process-wide counter: touching this private transform
    // reads it, so a query can tell that no transform changed since the last flush.
    std::unique_ptr<Object> clock;
    uint64_t lastClock = 0;
    uint64_t transformClock();

    // Structure: records in and out of the simulation.
    void markDirty(Collider& c);
    void markDirty(Rigidbody& rb);
    void flush(bool fullCheck);
    void addBody(Rigidbody& rb);
    void removeBody(detail::BodyRecord& rec, bool requeueColliders);
    void addCollider(Collider& c);
    void removeCollider(Collider& c);
    void detachShape(detail::ShapeRecord& rec);
    void rebuildBody(detail::BodyRecord& rec);
    void applySettings(detail::BodyRecord& rec, bool force);
    void dropPairs(uint64_t serial);
    void wakeBodiesIn(const btCollisionObject& obj);
    void applyPending(detail::BodyRecord& rec);
    Rigidbody* resolveBody(const Collider& c) const;
    detail::ShapeRecord* findShape(const Collider& c) const { return c.m_rec; }

    // Transforms.
    void syncBodyFromTransform(detail::BodyRecord& rec);
    void syncShapeFromTransform(detail::ShapeRecord& rec);
    void writeBodyToTransform(detail::BodyRecord& rec);
    // The simulated pose becomes both poses to blend from (entering, placed by game code).
    void settlePoses(detail::BodyRecord& rec);
    // Moves the body's object where the simulation does not notice it as a move by game code:
    // the body and the colliders that were in step with their transforms stay so.
    void placeUnnoticed(detail::BodyRecord& rec, const glm::vec3& p, const glm::quat& q);
    // A collider on its body's own object is in step with the simulation when its transform
    // is as the collider or the body last saw it: writing the body's pose moves both at once.
    static bool inStepWithBody(const detail::ShapeRecord& s, uint64_t stamp) {
        return s.onBodyObject && s.body && stamp == s.body->stamp;
    }
    static void refreshOnObject(detail::BodyRecord& rec);
    std::vector<detail::ShapeRecord*> placeScratch;

    // Drawn in-between poses: shown after the frame's steps, taken back at the next frame's
    // beginFrame (or before anything that reads the transforms into the simulation).
    void showInBetweenPoses();
    void restoreSimulatedPoses();
    void restoreSimulatedPose(detail::BodyRecord& rec);
    bool anyShown = false;
    btTransform bodyPose(const detail::BodyRecord& rec) const;  // object pose * com offset
    btTransform shapeLocal(const detail::BodyRecord& rec, const Collider& c) const;

    // The step and its messages.
    void step(float dt);
    void collectPairs();
    void deliver();
    // Scratch of collectPairs and deliver, kept between steps to spare allocations.
    std::vector<detail::PairData> touching;
    std::vector<std::pair<detail::PairKey, uint32_t>> order;  // touching, sorted by key
    std::vector<std::pair<uint64_t, uint32_t>> packedOrder;   // the same, sorted on one word
    void sortOrder();
    void readContacts(detail::PairData& pd);
    // Trigger volumes on no body, outside Bullet's world: each body and each trigger riding a
    // body looks them up before the step, from the poses Bullet's own narrow phase will use.
    detail::ZoneGrid zones;
    void enterZone(detail::ShapeRecord& s);
    void moveZone(detail::ShapeRecord& s);
    void leaveZone(detail::ShapeRecord& s);
    void findZoneTouches();
    std::vector<std::pair<detail::ShapeRecord*, detail::ShapeRecord*>> zoneScratch;
    // Volumes a query probe overlaps (penetrating), appended.
    void zonesOverlapping(btCollisionObject& probe, std::vector<detail::ShapeRecord*>& out);
    // Trigger pairs the dispatcher found touching in this step's distance tests.
    std::vector<std::pair<detail::ShapeRecord*, detail::ShapeRecord*>> triggerTouches;
    void addTouching(detail::ShapeRecord* s0, detail::ShapeRecord* s1, const btPersistentManifold* m,
                     uint8_t points);
    std::vector<detail::RawContact> contacts;
    struct Event;
    std::vector<Event> events;
    std::vector<Touching> nextPairs;
    std::vector<Handle<Behaviour>> receivers;

    // Which collider a contact or hit on `obj` (compound child `index`) belongs to.
    detail::ShapeRecord* shapeOf(const btCollisionObject* obj, int index) const;
    bool layersCollide(int a, int b) const {
        if (a < 0 || a > 31 || b < 0 || b > 31) return true;
        return !(ignoredLayers[a] & (1u << b));
    }

    // Vehicles.
    void bindVehicles();
    void unbindVehicle(detail::VehicleRecord& v);
    void unbindVehiclesOf(detail::BodyRecord& rec);
    void afterStepVehicles();
};

namespace detail {
PhysicsSystem::Impl* implOf(World& world);  // nullptr when the world has no physics
// Builds the Bullet shape of a collider at a world scale; false (logged) for bad data.
bool buildShape(const Collider& c, const glm::vec3& scale, ShapeRecord& out);
// Whether two convex shapes lie within `reach` of each other (their margins included).
bool withinDistance(const btConvexShape* a, const btTransform& ta, const btConvexShape* b, const btTransform& tb,
                    btScalar reach);
// The collider's shape as triangles in world space.
void appendTriangles(const Collider& c, std::vector<glm::vec3>& v, std::vector<int>& idx);
}  // namespace detail

}  // namespace ir

// Rigid bodies, colliders, contact and trigger messages, ray casts and the raycast vehicle, on
// Bullet 3 (which stays inside platform/physics). Units: metres, kilograms, seconds; angles in
// degrees except angular velocities, which are radians per second like every physics engine.
//
// Lifetime: a Rigidbody or Collider is part of the simulation while it is enabled and its object
// active in the hierarchy. Disabling it, deactivating or destroying its object removes it at
// once, without leave messages on either side; a body that comes back starts at rest. Fields
// (mass, drag, size, trigger flag, ...) may be written at any time; they take effect at the
// next physics step.
#pragma once
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "platform/loop/world.h"
#include "platform/object/reflect.h"

namespace ir {

class Rigidbody;
class Collider;
class PhysicsSystem;
namespace detail {
struct BodyRecord;
struct ShapeRecord;
struct VehicleRecord;
}  // namespace detail

// Force: newtons, spread over the step. Acceleration: m/s², ignores mass. Impulse: N·s, at once.
// VelocityChange: m/s, at once, ignores mass. Torques: the same with inertia in place of mass.
enum class ForceMode { Force = 0, Acceleration = 1, Impulse = 2, VelocityChange = 3 };

constexpr uint32_t kAllLayers = 0xffffffffu;

// An axis-aligned box in world space.
struct Bounds {
    glm::vec3 center{0};
    glm::vec3 extents{0};  // half the size
    glm::vec3 min() const { return center - extents; }
    glm::vec3 max() const { return center + extents; }
    glm::vec3 size() const { return extents * 2.0f; }
    bool contains(const glm::vec3& p) const;
    bool intersects(const Bounds& other) const;
};

// A dynamic or kinematic body. Colliders on its object and on descendants that have no rigid
// body of their own form one compound shape. The body's origin is its object's transform.
class Rigidbody : public Behaviour {
    IR_COMPONENT(Rigidbody)
public:
    Rigidbody();
    ~Rigidbody() override;

    float mass = 1;            // kg; zero or negative is logged and treated as 1
    float drag = 0;            // per second: each step scales velocity by 1 / (1 + drag·dt)
    float angularDrag = 0.05f; // the same for angular velocity
    bool useGravity = true;
    bool isKinematic = false;  // moved only by its transform / movePosition, pushes dynamic bodies
    bool freezeRotation = false;
    // Per world axis; freezeRotation freezes all three rotation axes.
    bool freezePositionX = false, freezePositionY = false, freezePositionZ = false;
    bool freezeRotationX = false, freezeRotationY = false, freezeRotationZ = false;
    float maxAngularVelocity = 7;    // rad/s
    // Below this speed (m/s, and rad/s turning) for a while, the body falls asleep.
    float sleepThreshold = 0.05f;
    bool continuousCollision = false;  // swept tests for fast small bodies (projectiles)
    // Drawn smoothly between physics steps (dynamic bodies; a kinematic one is where its
    // transform puts it). After the frame's steps the object shows the pose between its last
    // two simulated ones by the share of a step the clock has run past the last step, so a
    // body stepped at 50 Hz moves evenly at any display rate, one step late. Update, fixed
    // updates, physics messages, queries and position()/rotation() keep the simulated pose;
    // from the animate hook until the next frame's beginFrame (LateUpdate: cameras; drawing;
    // code between frames) the transform holds the drawn one, and beginFrame puts the
    // simulated one back exactly. Game code that places the object still teleports it. On for
    // every dynamic body unless turned off.
    bool interpolate = true;

    // World-space velocity in m/s; angular velocity in rad/s. Non-finite values are logged and
    // ignored. Reading a kinematic body gives the velocity of its last move.
    glm::vec3 velocity() const;
    void setVelocity(const glm::vec3& v);
    glm::vec3 angularVelocity() const;
    void setAngularVelocity(const glm::vec3& w);

    // Dynamic bodies only; ignored (silently) while kinematic. Forces accumulate until the next
    // physics step and are cleared after it.
    void addForce(const glm::vec3& force, ForceMode mode = ForceMode::Force);
    void addRelativeForce(const glm::vec3& localForce, ForceMode mode = ForceMode::Force);
    void addTorque(const glm::vec3& torque, ForceMode mode = ForceMode::Force);
    void addRelativeTorque(const glm::vec3& localTorque, ForceMode mode = ForceMode::Force);
    void addForceAtPosition(const glm::vec3& force, const glm::vec3& worldPoint,
                            ForceMode mode = ForceMode::Force);
    // A push away from `position`, falling off linearly to zero at `radius`; `upwardsModifier`
    // lowers the apparent centre by that many metres so bodies are also lifted.
    void addExplosionForce(float force, const glm::vec3& position, float radius,
                           float upwardsModifier = 0, ForceMode mode = ForceMode::Force);

    // Kinematic bodies: moved to the target during the next step, pushing dynamic bodies on the
    // way. Dynamic bodies: placed there at once (a teleport keeping velocity).
    void movePosition(const glm::vec3& position);
    void moveRotation(const glm::quat& rotation);
    // Switches at run time; the body stays where it is and, turning dynamic, starts at rest.
    // Writing `isKinematic` directly does the same at the next step.
    void setKinematic(bool kinematic);

    void sleep();
    void wakeUp();
    bool isSleeping() const;

    // The body's simulated placement: its object's transform once the step has written it,
    // also while the transform shows a drawn in-between pose (see `interpolate`).
    glm::vec3 position() const;
    glm::quat rotation() const;
    // Local to the object. Computed from the colliders unless set; setting it pins it.
    glm::vec3 centerOfMass() const;
    void setCenterOfMass(const glm::vec3& local);
    void resetCenterOfMass();
    glm::vec3 worldCenterOfMass() const;
    // Velocity of the body's material at a world point (linear + angular × offset).
    glm::vec3 getPointVelocity(const glm::vec3& worldPoint) const;

    bool inSimulation() const { return m_rec != nullptr; }

    void onEnable() override;
    void onDisable() override;

    static void reflect(Reflector<Rigidbody>& r);

private:
    friend class PhysicsSystem;
    friend class RaycastVehicle;
    friend struct detail::BodyRecord;
    detail::BodyRecord* m_rec = nullptr;
    bool m_comPinned = false;
    glm::vec3 m_com{0};
    // Held while the body is not in the simulation yet (made this frame, or inactive), and
    // handed to it when it enters: velocities, and forces and velocity changes not yet applied.
    struct Push {
        bool torque = false;
        bool atPoint = false;
        ForceMode mode = ForceMode::Force;
        glm::vec3 value{0};
        glm::vec3 point{0};
    };
    void push(const Push& p);
    void applyPush(const Push& p);
    glm::vec3 m_velocity{0};
    glm::vec3 m_angularVelocity{0};
    std::vector<Push> m_pending;
};

// Base of every collider. `center` is the shape's offset in the object's local space; the
// object's scale applies. A collider belongs to the nearest enabled Rigidbody up the hierarchy
// (its attachedRigidbody); without one it is static.
class Collider : public Behaviour {
public:
    Collider();
    ~Collider() override;

    bool isTrigger = false;  // overlap messages only; never pushes, never hit by ray casts
    glm::vec3 center{0};
    float friction = 0.6f;
    float bounciness = 0;  // restitution 0..1

    // Nullptr when static (or not in the simulation).
    Rigidbody* attachedRigidbody() const;
    // World-space box around the shape; empty (zero extents at the object) when not simulated.
    Bounds bounds() const;
    // False while pending (made this frame), disabled, or skipped for bad data.
    bool inSimulation() const;

    void onEnable() override;
    void onDisable() override;

    static void reflect(Reflector<Collider>& r);

protected:
    // The physics layer rebuilds the shape when this changes (fields written at run time).
    virtual uint64_t shapeKey() const = 0;

private:
    friend class PhysicsSystem;
    friend struct detail::ShapeRecord;
    detail::ShapeRecord* m_rec = nullptr;
};

class BoxCollider : public Collider {
    IR_COMPONENT(BoxCollider)
public:
    glm::vec3 size{1};  // metres, before the object's scale; a zero or negative axis is skipped
    static void reflect(Reflector<BoxCollider>& r);

protected:
    uint64_t shapeKey() const override;
};

class SphereCollider : public Collider {
    IR_COMPONENT(SphereCollider)
public:
    float radius = 0.5f;  // scaled by the largest axis of the object's scale
    static void reflect(Reflector<SphereCollider>& r);

protected:
    uint64_t shapeKey() const override;
};

class CapsuleCollider : public Collider {
    IR_COMPONENT(CapsuleCollider)
public:
    float radius = 0.5f;
    float height = 2;    // end to end, including the caps; at least 2·radius
    int direction = 1;   // axis of the capsule: 0 x, 1 y, 2 z
    static void reflect(Reflector<CapsuleCollider>& r);

protected:
    uint64_t shapeKey() const override;
};

// A static triangle mesh (level geometry, ramps). On a dynamic rigid body it is logged and
// skipped; on a kinematic one it works. The triangles come from code (setMesh) or, when none
// were set, from the procedural `shape`:
//   "box"      1×1×1 cube centred on the origin
//   "plane"    10×10 horizontal square at y = 0, facing +y
//   "quad"     1×1 square in the xy plane facing -z
//   "cylinder" radius 0.5, height 2 along y, centred
//   "sphere"   radius 0.5
class MeshCollider : public Collider {
    IR_COMPONENT(MeshCollider)
public:
    std::string shape;
    std::vector<glm::vec3> vertices;  // local space, before the object's scale
    std::vector<int> indices;         // three per triangle; out-of-range indices skip the mesh

    // Replaces the triangles; the shape is rebuilt at the next step. Editing `vertices` or
    // `indices` in place is noticed when their sizes change; call markChanged() otherwise.
    void setMesh(std::vector<glm::vec3> verts, std::vector<int> tris);
    void markChanged() { ++m_version; }
    // Fills vertices and indices from a procedural shape name; false for an unknown name.
    bool setProceduralShape(const std::string& name);
    static void reflect(Reflector<MeshCollider>& r);

protected:
    uint64_t shapeKey() const override;

private:
    uint64_t m_version = 0;
};

// Procedural triangle meshes by name (the list above); false for an unknown name.
bool proceduralMesh(const std::string& name, std::vector<glm::vec3>& vertices,
                    std::vector<int>& indices);

struct ContactPoint {
    glm::vec3 point{0};    // world space, on the other collider's surface
    glm::vec3 normal{0};   // world space, pointing from the other collider towards this one
    float separation = 0;  // negative when penetrating
    Handle<Collider> thisCollider;
    Handle<Collider> otherCollider;
};

// Messages go out for a pair of colliders when at least one side has a rigid body, kinematic
// or not (so a kinematic body standing on static ground keeps receiving a stay), to the
// behaviours on both colliders' objects and on their bodies' objects. Touching means Bullet
// keeps a contact point within its contact margin (at most 2 cm); triggers overlap likewise.
//
// One side's view of a contact: every member describes the OTHER side. `object` is the other
// collider's own object (a child of a compound reports itself, not the body's root).
struct Collision {
    Handle<Collider> collider;
    Handle<Rigidbody> rigidbody;  // empty when the other side is static
    Handle<Object> object;
    // Other's velocity minus ours at the first contact point, from the start of the step (the
    // speed of the impact, not what is left after it).
    glm::vec3 relativeVelocity{0};
    glm::vec3 impulse{0};           // total impulse the solver applied this step
    std::vector<ContactPoint> contacts;

    // Throw MissingReference when the other side has been destroyed since.
    Object& gameObject() const { return object.require(); }
    Transform& transform() const { return object.require().transform(); }
};

struct RaycastHit {
    glm::vec3 point{0};
    glm::vec3 normal{0};
    float distance = 0;
    Handle<Collider> collider;

    Rigidbody* rigidbody() const;
    Object& object() const { return collider.require().object(); }
    Transform& transform() const { return collider.require().transform(); }
};

// Scene queries on a world's physics. Directions need not be normalised; a zero or
// non-finite direction, origin or distance logs a warning and hits nothing. Layer masks test
// bit (1 << object layer). Triggers are never hit by rays, lines, sweeps or sphere casts.
namespace Physics {
constexpr float kInfinity = std::numeric_limits<float>::infinity();

bool raycast(World& world, const glm::vec3& origin, const glm::vec3& direction, RaycastHit& hit,
             float maxDistance = kInfinity, uint32_t layerMask = kAllLayers);
bool raycast(World& world, const glm::vec3& origin, const glm::vec3& direction,
             float maxDistance = kInfinity, uint32_t layerMask = kAllLayers);
// Every hit along the ray, nearest first.
std::vector<RaycastHit> raycastAll(World& world, const glm::vec3& origin,
                                   const glm::vec3& direction, float maxDistance = kInfinity,
                                   uint32_t layerMask = kAllLayers);
bool linecast(World& world, const glm::vec3& start, const glm::vec3& end, RaycastHit& hit,
              uint32_t layerMask = kAllLayers);
bool linecast(World& world, const glm::vec3& start, const glm::vec3& end,
              uint32_t layerMask = kAllLayers);
// A sphere swept along the ray; `hit.point` is the contact on the hit surface.
bool sphereCast(World& world, const glm::vec3& origin, float radius, const glm::vec3& direction,
                RaycastHit& hit, float maxDistance = kInfinity, uint32_t layerMask = kAllLayers);
// Colliders whose shape overlaps the sphere, in a stable order (the order in which they
// entered the simulation).
std::vector<Collider*> overlapSphere(World& world, const glm::vec3& center, float radius,
                                     uint32_t layerMask = kAllLayers, bool includeTriggers = false);
// A moving point from `from` to `to` (one step of a particle): the first solid it meets.
bool sweepPoint(World& world, const glm::vec3& from, const glm::vec3& to, RaycastHit& hit,
                uint32_t layerMask = kAllLayers);

glm::vec3 gravity(World& world);  // default (0, -9.81, 0)
void setGravity(World& world, const glm::vec3& g);
// Bodies on these two layers pass through each other (no contacts, no messages).
void ignoreLayerCollision(World& world, int layerA, int layerB, bool ignore = true);

PhysicsSystem* system(World& world);  // nullptr if the world has none
}  // namespace Physics

// Settings of one wheel of a raycast vehicle; points and directions in the local space of the
// body's object (its scale not applied).
struct WheelSettings {
    glm::vec3 connectionPoint{0};       // where the suspension ray starts
    glm::vec3 direction{0, -1, 0};      // the suspension ray
    glm::vec3 axle{-1, 0, 0};           // with up = +y this rolls the wheel along +z
    float suspensionRestLength = 0.3f;  // m
    float radius = 0.35f;               // m
    bool isFront = false;
    float suspensionStiffness = 20;
    float dampingCompression = 2.3f;
    float dampingRelaxation = 4.4f;
    float frictionSlip = 10.5f;
    float rollInfluence = 0.1f;
    float maxSuspensionTravel = 0.5f;   // m
    float maxSuspensionForce = 6000;    // N
};

// A car on suspension rays, updated inside the physics step. Made on a dynamic Rigidbody; it
// follows that body in and out of the simulation (inert while the body is kinematic, out of
// the simulation or destroyed; steering, engine and brake settings are kept). The rays skip
// the body's own colliders and trigger volumes. Wheels index from 0 in the order added;
// out-of-range indices are logged and ignored. Before the first step a wheel's pose is its
// connection point moved down by the rest length.
class RaycastVehicle {
public:
    explicit RaycastVehicle(Rigidbody& body);
    ~RaycastVehicle();
    RaycastVehicle(const RaycastVehicle&) = delete;
    RaycastVehicle& operator=(const RaycastVehicle&) = delete;

    int addWheel(const WheelSettings& wheel);
    int wheelCount() const;
    // Positive steers right (clockwise seen from above), in degrees.
    void setSteering(int wheel, float degrees);
    float steering(int wheel) const;
    void applyEngineForce(int wheel, float newtons);
    void setBrake(int wheel, float newtons);

    // World placement of the wheel (spin and steering included), for the visible wheel.
    glm::vec3 wheelPosition(int wheel) const;
    glm::quat wheelRotation(int wheel) const;
    bool isGrounded(int wheel) const;
    glm::vec3 groundPoint(int wheel) const;
    glm::vec3 groundNormal(int wheel) const;
    Handle<Collider> groundCollider(int wheel) const;
    float suspensionLength(int wheel) const;
    float skid(int wheel) const;  // 1 rolling freely .. 0 sliding
    // Forward speed of the chassis, km/h (negative backwards).
    float speedKmh() const;

    Rigidbody* body() const { return m_body.get(); }

private:
    friend class PhysicsSystem;
    Handle<Rigidbody> m_body;
    std::unique_ptr<detail::VehicleRecord> m_rec;
};

// The simulation of one world: a fixed step of the world's fixedDeltaTime (0.02 s). Each step:
// apply pending adds and removals, move bodies whose transforms were written, step Bullet once,
// write dynamic bodies' transforms, then deliver the step's contact and trigger messages. World
// changes made by those callbacks (enable, disable, create, destroy, move) are applied before
// the next step or query; handles in messages may therefore read empty. In the animate hook,
// after the frame's steps, interpolated bodies show their drawn in-between poses (see
// Rigidbody::interpolate); the next beginFrame or step puts the simulated poses back.
class PhysicsSystem : public Subsystem {
public:
    explicit PhysicsSystem(World& world);
    ~PhysicsSystem() override;

    void beginFrame() override;
    void fixedStep(float dt) override;
    void animate(float dt) override;
    void sceneChanged() override;

    glm::vec3 gravity() const;
    void setGravity(const glm::vec3& g);
    void ignoreLayerCollision(int layerA, int layerB, bool ignore);
    bool layersCollide(int layerA, int layerB) const;

    // Brings Bullet up to date with components and transforms now (queries call it).
    void flush();

    // Triangles, in world space, of every static solid collider in the simulation (colliders
    // without a rigid body, triggers excluded): the navigation mesh is baked from them.
    // Appends; indices refer to `vertices` including what was there before. `keep`, when
    // given, chooses which colliders take part.
    void staticGeometry(std::vector<glm::vec3>& vertices, std::vector<int>& indices,
                        const std::function<bool(const Collider&)>& keep = {}) const;
    // Changes whenever a static solid collider enters or leaves the simulation or changes
    // shape; moving one does not count (the navigation mesh is not rebaked for it).
    uint64_t staticGeometryVersion() const;

    size_t bodyCount() const;      // rigid bodies in the simulation
    size_t colliderCount() const;  // colliders in the simulation (solid and trigger)
    uint64_t stepCount() const;

    // Used by the components and queries; not for game code.
    struct Impl;
    Impl& impl() { return *m_impl; }
    const Impl& impl() const { return *m_impl; }

private:
    std::unique_ptr<Impl> m_impl;
};

// Adds a PhysicsSystem to the world if it has none (and takes in the colliders and bodies
// already alive in it); returns it. Also declared in platform/physics/register.h.
PhysicsSystem& installPhysics(World& world);

}  // namespace ir

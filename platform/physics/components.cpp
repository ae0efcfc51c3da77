// The physics components: Rigidbody and the colliders. They hold their settings and ask the
// world's PhysicsSystem to take them in or out; the Bullet side lives in system.cpp.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/log/log.h"
#include "platform/physics/physics_internal.h"

namespace ir {
using namespace detail;

namespace {
constexpr float kPi = 3.14159265358979f;

// Field fingerprints, taken every step for every collider: a word at a time.
uint64_t hashBytes(uint64_t h, const void* data, size_t n) {
    auto* p = static_cast<const unsigned char*>(data);
    size_t i = 0;
    for (; i + 8 <= n; i += 8) {
        // memcpy reads the word without needing `data` to be 8-byte aligned.
        uint64_t w;
        std::memcpy(&w, p + i, 8);
        h = (h ^ w) * 1099511628211ull;
        // Multiplication carries changes only towards higher bits; the shift folds the high half
        // back down so that they also affect the low bits.
        h ^= h >> 29;
    }
    // The tail shorter than a word goes in byte by byte: a 12-byte vec3 is one word and four
    // single bytes.
    for (; i < n; ++i) h = (h ^ p[i]) * 1099511628211ull;
    return h;
}
// Hashes the raw bytes of `v`, so T must have no padding: stray padding bytes would make equal
// values look different.
template <class T>
uint64_t hashValue(uint64_t h, const T& v) {
    return hashBytes(h, &v, sizeof v);
}
// The part of the fingerprint shared by all colliders. `kind` differs per class (1 box, 2 sphere,
// 3 capsule, 4 mesh), so a box and a sphere with equal settings start from different input.
uint64_t baseKey(const Collider& c, uint64_t kind) {
    uint64_t h = hashValue(1469598103934665603ull, kind);
    h = hashValue(h, c.center);
    h = hashValue(h, c.isTrigger);
    h = hashValue(h, c.friction);
    return hashValue(h, c.bounciness);
}

// Zero, negative, infinite and NaN masses count as 1, so the scaling by mass in applyPush stays
// finite.
float massOf(const Rigidbody& rb) { return rb.mass > 0 && std::isfinite(rb.mass) ? rb.mass : 1.0f; }
}  // namespace

namespace detail {
bool finite(const glm::vec3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }
bool finite(const glm::quat& q) {
    return std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z) && std::isfinite(q.w);
}
// Null when the world has no physics; the onEnable methods then do nothing and the components
// merely hold their settings.
PhysicsSystem::Impl* implOf(World& world) {
    auto* s = world.subsystem<PhysicsSystem>();
    return s ? &s->impl() : nullptr;
}
}  // namespace detail

// --- Bounds ---------------------------------------------------------------------------------

bool Bounds::contains(const glm::vec3& p) const {
    glm::vec3 lo = min(), hi = max();
    return p.x >= lo.x && p.y >= lo.y && p.z >= lo.z && p.x <= hi.x && p.y <= hi.y && p.z <= hi.z;
}
// Two boxes overlap when their ranges overlap on all three axes. The comparisons are inclusive, so
// boxes that share just a face, edge or corner intersect.
bool Bounds::intersects(const Bounds& o) const {
    glm::vec3 a0 = min(), a1 = max(), b0 = o.min(), b1 = o.max();
    return a0.x <= b1.x && a1.x >= b0.x && a0.y <= b1.y && a1.y >= b0.y && a0.z <= b1.z && a1.z >= b0.z;
}

// --- Rigidbody ------------------------------------------------------------------------------

Rigidbody::Rigidbody() = default;
Rigidbody::~Rigidbody() {
    if (m_rec) m_rec->sys->removeBody(*m_rec, true);  // colliders left behind turn static
}

// Lists settings only. Velocities, the pinned centre of mass and queued pushes are run-time state
// and are left out.
void Rigidbody::reflect(Reflector<Rigidbody>& r) {
    r.field("mass", &Rigidbody::mass)
        .field("drag", &Rigidbody::drag)
        .field("angularDrag", &Rigidbody::angularDrag)
        .field("useGravity", &Rigidbody::useGravity)
        .field("isKinematic", &Rigidbody::isKinematic)
        .field("freezeRotation", &Rigidbody::freezeRotation)
        .field("freezePositionX", &Rigidbody::freezePositionX)
        .field("freezePositionY", &Rigidbody::freezePositionY)
        .field("freezePositionZ", &Rigidbody::freezePositionZ)
        .field("freezeRotationX", &Rigidbody::freezeRotationX)
        .field("freezeRotationY", &Rigidbody::freezeRotationY)
        .field("freezeRotationZ", &Rigidbody::freezeRotationZ)
        .field("maxAngularVelocity", &Rigidbody::maxAngularVelocity)
        .field("sleepThreshold", &Rigidbody::sleepThreshold)
        .field("continuousCollision", &Rigidbody::continuousCollision)
        .field("interpolate", &Rigidbody::interpolate);
}

// Builds no body here, it just marks the component for the physics system. Until a record exists,
// m_rec is null and the methods below work on the stored members.
void Rigidbody::onEnable() {
    if (auto* impl = implOf(world())) impl->markDirty(*this);
}
void Rigidbody::onDisable() {
    if (m_rec) m_rec->sys->removeBody(*m_rec, true);
}

// The live body is the authority while there is one; m_velocity holds what was last set and
// answers when there is none.
glm::vec3 Rigidbody::velocity() const {
    return m_rec ? toGlm(m_rec->body->getLinearVelocity()) : m_velocity;
}
void Rigidbody::setVelocity(const glm::vec3& v) {
    if (!finite(v)) {
        logWarning("Rigidbody on " + object().path() + ": non-finite velocity ignored");
        return;
    }
    m_velocity = v;
    // On a kinematic body the value is stored but not handed to Bullet.
    if (m_rec && !isKinematic) {
        m_rec->body->setLinearVelocity(toBt(v));
        // Setting zero does not wake a sleeping body, so code that zeroes the velocity every frame
        // lets it rest. The `true` forces the activation.
        if (v != glm::vec3(0)) m_rec->body->activate(true);
    }
}
glm::vec3 Rigidbody::angularVelocity() const {
    return m_rec ? toGlm(m_rec->body->getAngularVelocity()) : m_angularVelocity;
}
void Rigidbody::setAngularVelocity(const glm::vec3& w) {
    if (!finite(w)) {
        logWarning("Rigidbody on " + object().path() + ": non-finite angular velocity ignored");
        return;
    }
    m_angularVelocity = w;
    // Same rules as setVelocity: kinematic bodies just store the value, and a zero spin wakes
    // nothing.
    if (m_rec && !isKinematic) {
        m_rec->body->setAngularVelocity(toBt(w));
        if (w != glm::vec3(0)) m_rec->body->activate(true);
    }
}

// Entry point of all the add* methods. A push is dropped on a kinematic body, applied at once on
// an up-to-date record, and queued otherwise.
void Rigidbody::push(const Push& p) {
    if (!finite(p.value) || !finite(p.point)) {
        logWarning("Rigidbody on " + object().path() + ": non-finite force ignored");
        return;
    }
    if (isKinematic) return;
    // The record can lag behind the component: it may still be kinematic after isKinematic was
    // cleared, or await a rebuild after its centre of mass changed. Applying the push then would
    // use outdated mass properties, so it waits in m_pending.
    if (m_rec && !m_rec->kinematic && !m_rec->shapeDirty)
        applyPush(p);
    else
        m_pending.push_back(p);  // handed over when the body enters the simulation
}

// Needs a live m_rec. Force and Acceleration accumulate in Bullet and act over the step; Impulse
// and VelocityChange alter the velocity at once.
void Rigidbody::applyPush(const Push& p) {
    btRigidBody& b = *m_rec->body;
    float m = massOf(*this);
    btVector3 v = toBt(p.value);
    if (p.torque) {
        switch (p.mode) {
            case ForceMode::Force: b.applyTorque(v); break;
            case ForceMode::Acceleration:
                // Bullet multiplies a torque by the inverse inertia; multiplying by the inertia
                // first cancels that, so `v` is the angular acceleration whatever the body's
                // shape.
                b.applyTorque(b.getInvInertiaTensorWorld().inverse() * v);
                break;
            case ForceMode::Impulse: b.applyTorqueImpulse(v); break;
            case ForceMode::VelocityChange:
                // Writing the velocity directly bypasses Bullet's per-axis factors, so they are
                // applied by hand; without them a locked axis would start to turn.
                b.setAngularVelocity(b.getAngularVelocity() + v * b.getAngularFactor());
                break;
        }
    } else {
        // Bullet takes the offset from the centre of mass, not a world point. With the centre at
        // (0,1,0) and the point at (0,2,0), rel is (0,1,0). A zero offset gives no torque.
        btVector3 rel = p.atPoint ? toBt(p.point) - b.getCenterOfMassPosition() : btVector3(0, 0, 0);
        switch (p.mode) {
            case ForceMode::Force: b.applyForce(v, rel); break;
            // The mass cancels Bullet's division by it: 2 m/s² on a 3 kg body becomes a force of 6
            // and accelerates it by 2 again.
            case ForceMode::Acceleration: b.applyForce(v * m, rel); break;
            case ForceMode::Impulse: b.applyImpulse(v, rel); break;
            case ForceMode::VelocityChange:
                // Off-centre, the change must spin the body as well, which an impulse of v * m
                // does. Without a point the velocity is written directly, again with the factors
                // that hold locked axes.
                if (p.atPoint)
                    b.applyImpulse(v * m, rel);
                else
                    b.setLinearVelocity(b.getLinearVelocity() + v * b.getLinearFactor());
                break;
        }
    }
    // Bullet does not integrate sleeping bodies, so without this a push on a resting body would
    // have no effect.
    b.activate(true);
}

// Push is filled by position: torque, atPoint, mode, value, point. The two flags select the branch
// in applyPush.
void Rigidbody::addForce(const glm::vec3& force, ForceMode mode) { push({false, false, mode, force, {}}); }
// The direction is turned to world space at the time of the call, so a queued push does not follow
// later rotation of the object.
void Rigidbody::addRelativeForce(const glm::vec3& f, ForceMode mode) {
    addForce(transform().rotation() * f, mode);
}
void Rigidbody::addTorque(const glm::vec3& torque, ForceMode mode) { push({true, false, mode, torque, {}}); }
void Rigidbody::addRelativeTorque(const glm::vec3& t, ForceMode mode) {
    addTorque(transform().rotation() * t, mode);
}
void Rigidbody::addForceAtPosition(const glm::vec3& force, const glm::vec3& point, ForceMode mode) {
    push({false, true, mode, force, point});
}
// A push away from `position` that fades linearly to zero at `radius`. Example: force 100,
// position at the origin, radius 10, upwardsModifier 4, centre of mass at (3,0,0). The centre
// drops to (0,-4,0), d is (3,4,0), dist 5, scale 0.5, and the force is (30,40,0).
void Rigidbody::addExplosionForce(float force, const glm::vec3& position, float radius,
                                  float upwardsModifier, ForceMode mode) {
    if (!std::isfinite(force) || !std::isfinite(radius) || !std::isfinite(upwardsModifier) ||
        !finite(position)) {
        logWarning("Rigidbody on " + object().path() + ": non-finite explosion ignored");
        return;
    }
    // Lowering the centre tilts the push upwards. The distance is measured from this lowered
    // point, so a large modifier also weakens the push or takes the body out of range.
    glm::vec3 centre = position - glm::vec3(0, upwardsModifier, 0);
    glm::vec3 d = worldCenterOfMass() - centre;
    float dist = glm::length(d);
    // A radius of zero or less means no limit and no falloff.
    if (radius > 0 && dist > radius) return;
    float scale = radius > 0 ? 1.0f - dist / radius : 1.0f;
    // A body right at the centre has no direction to be pushed in; straight up avoids dividing by
    // zero.
    glm::vec3 dir = dist > 1e-6f ? d / dist : glm::vec3(0, 1, 0);
    addForce(dir * force * scale, mode);
}

void Rigidbody::movePosition(const glm::vec3& position) {
    if (!finite(position)) {
        logWarning("Rigidbody on " + object().path() + ": non-finite position ignored");
        return;
    }
    // A target needs the setting and the record to agree on kinematic. In all other cases the
    // transform is moved directly, as a teleport.
    if (m_rec && isKinematic && m_rec->kinematic) {
        // A target holds a full pose. The first of movePosition and moveRotation to be called
        // fills the other half with the current value, and the second must not overwrite what the
        // first one set, so this test comes before hasTarget is raised.
        if (!m_rec->hasTarget) m_rec->targetRot = transform().rotation();
        m_rec->hasTarget = true;
        m_rec->targetPos = position;
    } else {
        transform().setPosition(position);
    }
}
void Rigidbody::moveRotation(const glm::quat& rotation) {
    if (!finite(rotation)) {
        logWarning("Rigidbody on " + object().path() + ": non-finite rotation ignored");
        return;
    }
    if (m_rec && isKinematic && m_rec->kinematic) {
        if (!m_rec->hasTarget) m_rec->targetPos = transform().position();
        m_rec->hasTarget = true;
        // The quaternion is normalized because the target must be a pure rotation.
        m_rec->targetRot = glm::normalize(rotation);
    } else {
        transform().setRotation(rotation);
    }
}
// Changes the setting alone. m_rec->kinematic follows separately, which is why push and the move
// methods look at both.
void Rigidbody::setKinematic(bool kinematic) { isKinematic = kinematic; }

// Velocities are cleared first, so the body is at rest when something wakes it instead of resuming
// its old motion.
void Rigidbody::sleep() {
    if (!m_rec || m_rec->kinematic) return;
    m_rec->body->setLinearVelocity(btVector3(0, 0, 0));
    m_rec->body->setAngularVelocity(btVector3(0, 0, 0));
    m_rec->body->setActivationState(ISLAND_SLEEPING);
}
void Rigidbody::wakeUp() {
    if (m_rec) m_rec->body->activate(true);
}
bool Rigidbody::isSleeping() const {
    return m_rec && m_rec->body->getActivationState() == ISLAND_SLEEPING;
}

// While a drawn in-between pose stands in the transform, the simulated one.
glm::vec3 Rigidbody::position() const { return m_rec && m_rec->shown ? m_rec->simPos : transform().position(); }
glm::quat Rigidbody::rotation() const { return m_rec && m_rec->shown ? m_rec->simRot : transform().rotation(); }
// With a record this is the centre in use, whether pinned or not; without one it is the last value
// set.
glm::vec3 Rigidbody::centerOfMass() const { return m_rec ? m_rec->com : m_com; }
void Rigidbody::setCenterOfMass(const glm::vec3& local) {
    if (!finite(local)) {
        logWarning("Rigidbody on " + object().path() + ": non-finite centre of mass ignored");
        return;
    }
    // The record is marked for a rebuild rather than changed here; pushes made in the meantime are
    // queued by push().
    m_comPinned = true;
    m_com = local;
    if (m_rec) m_rec->shapeDirty = true;
}
void Rigidbody::resetCenterOfMass() {
    m_comPinned = false;
    if (m_rec) m_rec->shapeDirty = true;
}
// The local centre is rotated and moved but not scaled by the transform.
glm::vec3 Rigidbody::worldCenterOfMass() const {
    return transform().position() + transform().rotation() * centerOfMass();
}
// Linear velocity plus spin times offset. Spinning at (0,2,0) rad/s, a point 1 m along +x from the
// centre gets an extra (0,0,-2) m/s.
glm::vec3 Rigidbody::getPointVelocity(const glm::vec3& p) const {
    return velocity() + glm::cross(angularVelocity(), p - worldCenterOfMass());
}

// --- Colliders ------------------------------------------------------------------------------

Collider::Collider() = default;
Collider::~Collider() {
    if (m_rec) m_rec->sys->removeCollider(*this);
}

void Collider::reflect(Reflector<Collider>& r) {
    r.field("isTrigger", &Collider::isTrigger)
        .field("center", &Collider::center)
        .field("friction", &Collider::friction)
        .field("bounciness", &Collider::bounciness);
}

void Collider::onEnable() {
    if (auto* impl = implOf(world())) impl->markDirty(*this);
}
void Collider::onDisable() {
    if (m_rec) m_rec->sys->removeCollider(*this);
}

// A record without a shape, as when buildShape rejected the settings, does not count as being in
// the simulation.
bool Collider::inSimulation() const { return m_rec && m_rec->shape; }

// With a record, the answer is the body the collider was attached to, null for a static one.
// Without one, the nearest enabled Rigidbody on this object or its ancestors is taken; a disabled
// one is passed over and the search goes on upwards.
Rigidbody* Collider::attachedRigidbody() const {
    if (m_rec) return m_rec->body ? m_rec->body->rb : nullptr;
    if (!isActiveAndEnabled()) return nullptr;
    for (Transform* t = &transform(); t; t = t->parent())
        if (auto* rb = t->object().getComponent<Rigidbody>())
            if (rb->enabled()) return rb;
    return nullptr;
}

Bounds Collider::bounds() const {
    Bounds b;
    // What is returned when there is no shape to measure: the object's position with default
    // extents.
    b.center = transform().position();
    if (!m_rec || !m_rec->shape) return b;
    btVector3 lo, hi;
    // The collider has a collision object of its own, whose world transform already places the
    // shape.
    if (m_rec->object) {
        m_rec->object->getCollisionShape()->getAabb(m_rec->object->getWorldTransform(), lo, hi);
    } else if (m_rec->body) {
        // The shape is part of a body. In a compound, its offset inside the body has to be added;
        // otherwise the body's transform alone places it.
        btTransform t = m_rec->body->body->getWorldTransform();
        if (m_rec->body->compound && m_rec->childIndex >= 0)
            t = t * m_rec->body->compound->getChildTransform(m_rec->childIndex);
        m_rec->shape->getAabb(t, lo, hi);
    } else {
        return b;
    }
    b.center = toGlm((lo + hi) * 0.5f);
    b.extents = toGlm((hi - lo) * 0.5f);
    return b;
}

void BoxCollider::reflect(Reflector<BoxCollider>& r) { r.base<Collider>().field("size", &BoxCollider::size); }
// A field that changes the built shape must go into its class's key, or a change to it at run time
// leaves the fingerprint as it was.
uint64_t BoxCollider::shapeKey() const { return hashValue(baseKey(*this, 1), size); }

void SphereCollider::reflect(Reflector<SphereCollider>& r) {
    r.base<Collider>().field("radius", &SphereCollider::radius);
}
uint64_t SphereCollider::shapeKey() const { return hashValue(baseKey(*this, 2), radius); }

void CapsuleCollider::reflect(Reflector<CapsuleCollider>& r) {
    r.base<Collider>()
        .field("radius", &CapsuleCollider::radius)
        .field("height", &CapsuleCollider::height)
        .field("direction", &CapsuleCollider::direction);
}
// Nested calls fold the fields in a fixed order, so swapping the values of radius and height gives
// different input.
uint64_t CapsuleCollider::shapeKey() const {
    return hashValue(hashValue(hashValue(baseKey(*this, 3), radius), height), direction);
}

void MeshCollider::reflect(Reflector<MeshCollider>& r) {
    r.base<Collider>()
        .field("shape", &MeshCollider::shape)
        .field("vertices", &MeshCollider::vertices)
        .field("indices", &MeshCollider::indices);
}
// Runs every step, so the geometry itself is not hashed, just its counts, its buffer address and
// m_version. Editing a vertex in place changes none of these; go through setMesh.
uint64_t MeshCollider::shapeKey() const {
    uint64_t h = baseKey(*this, 4);
    h = hashBytes(h, shape.data(), shape.size());
    h = hashValue(h, vertices.size());
    h = hashValue(h, indices.size());
    h = hashValue(h, static_cast<const void*>(vertices.data()));
    return hashValue(h, m_version);
}
void MeshCollider::setMesh(std::vector<glm::vec3> verts, std::vector<int> tris) {
    vertices = std::move(verts);
    indices = std::move(tris);
    // A new buffer can have the same size and even the same address as the old one; the counter
    // still changes the key.
    ++m_version;
}
// The mesh is built in locals first, so an unknown name returns false and leaves the collider as
// it was.
bool MeshCollider::setProceduralShape(const std::string& name) {
    std::vector<glm::vec3> v;
    std::vector<int> i;
    if (!proceduralMesh(name, v, i)) return false;
    shape = name;
    setMesh(std::move(v), std::move(i));
    return true;
}

// --- Procedural meshes ----------------------------------------------------------------------

namespace {
// Splits the quad along the a-c diagonal; the corners must be given in order around its edge.
void addQuad(std::vector<int>& idx, int a, int b, int c, int d) {
    idx.insert(idx.end(), {a, b, c, a, c, d});
}
// A latitude-longitude sphere, or a capsule when `halfCylinder` > 0 (along y).
void latLong(std::vector<glm::vec3>& v, std::vector<int>& idx, float r, float halfCylinder,
             int slices, int stacks) {
    // Indices start after the vertices already in `v`, so a mesh can be added to others.
    int base = int(v.size());
    for (int i = 0; i <= stacks; ++i) {
        float phi = kPi * float(i) / float(stacks);
        // Rings run from the top pole (i = 0) to the bottom one. The upper ones, equator included,
        // are raised by halfCylinder and the rest lowered, so the band just below the equator
        // becomes the capsule's side.
        float y = std::cos(phi) * r + (i <= stacks / 2 ? halfCylinder : -halfCylinder);
        float ring = std::sin(phi) * r;
        for (int j = 0; j < slices; ++j) {
            float th = 2 * kPi * float(j) / float(slices);
            v.push_back({ring * std::sin(th), y, ring * std::cos(th)});
        }
    }
    for (int i = 0; i < stacks; ++i)
        for (int j = 0; j < slices; ++j) {
            // The modulo joins the last slice to the first: with 16 slices, j = 15 connects to 0,
            // so no seam vertices are needed.
            int a = base + i * slices + j, b = base + i * slices + (j + 1) % slices;
            addQuad(idx, a, b, b + slices, a + slices);
        }
}
void boxMesh(std::vector<glm::vec3>& v, std::vector<int>& idx, const glm::vec3& lo, const glm::vec3& hi) {
    int b = int(v.size());
    // The bits of the corner number choose the side per axis: 1 is x, 2 is y, 4 is z. Corner 5 is
    // (hi.x, lo.y, hi.z). The face lists below rely on this numbering.
    for (int i = 0; i < 8; ++i)
        v.push_back({i & 1 ? hi.x : lo.x, i & 2 ? hi.y : lo.y, i & 4 ? hi.z : lo.z});
    addQuad(idx, b + 0, b + 2, b + 3, b + 1);  // -z
    addQuad(idx, b + 4, b + 5, b + 7, b + 6);  // +z
    addQuad(idx, b + 0, b + 4, b + 6, b + 2);  // -x
    addQuad(idx, b + 1, b + 3, b + 7, b + 5);  // +x
    addQuad(idx, b + 0, b + 1, b + 5, b + 4);  // -y
    addQuad(idx, b + 2, b + 6, b + 7, b + 3);  // +y
}
}  // namespace

// Replaces the contents of both arrays. An unknown name returns false and leaves them empty.
bool proceduralMesh(const std::string& name, std::vector<glm::vec3>& v, std::vector<int>& idx) {
    v.clear();
    idx.clear();
    if (name == "box") {
        boxMesh(v, idx, glm::vec3(-0.5f), glm::vec3(0.5f));
    } else if (name == "plane") {
        // A 10 by 10 square in the xz plane, wound so that its face points up (+y).
        v = {{-5, 0, -5}, {5, 0, -5}, {5, 0, 5}, {-5, 0, 5}};
        idx = {0, 2, 1, 0, 3, 2};
    } else if (name == "quad") {
        v = {{-0.5f, -0.5f, 0}, {0.5f, -0.5f, 0}, {0.5f, 0.5f, 0}, {-0.5f, 0.5f, 0}};
        idx = {0, 2, 1, 0, 3, 2};
    } else if (name == "cylinder") {
        const int n = 16;
        for (int i = 0; i < n; ++i) {
            float th = 2 * kPi * float(i) / float(n);
            v.push_back({0.5f * std::sin(th), -1, 0.5f * std::cos(th)});
            v.push_back({0.5f * std::sin(th), 1, 0.5f * std::cos(th)});
        }
        // The two cap centres come after the 32 rim vertices, so they are 2n = 32 (bottom) and 2n
        // + 1 = 33 (top).
        v.push_back({0, -1, 0});
        v.push_back({0, 1, 0});
        for (int i = 0; i < n; ++i) {
            // Even indices are on the bottom rim and odd ones on the top, so a + 1 lies straight
            // above a. The last segment wraps to vertex 0.
            int a = 2 * i, b = 2 * ((i + 1) % n);
            addQuad(idx, a, b, b + 1, a + 1);
            idx.insert(idx.end(), {2 * n, b, a, 2 * n + 1, a + 1, b + 1});
        }
    } else if (name == "sphere") {
        latLong(v, idx, 0.5f, 0, 16, 8);
    } else {
        return false;
    }
    return true;
}

// --- Shapes ---------------------------------------------------------------------------------

namespace detail {

namespace {
float maxAbs(const glm::vec3& s) { return std::max({std::fabs(s.x), std::fabs(s.y), std::fabs(s.z)}); }

// Explicit vertices or indices win over the shape name, even if one of the two arrays is empty.
// Returns true only for whole triangles with every index in range and every vertex finite, so
// callers can index without checks.
bool meshData(const MeshCollider& m, std::vector<glm::vec3>& v, std::vector<int>& idx) {
    if (!m.vertices.empty() || !m.indices.empty()) {
        v = m.vertices;
        idx = m.indices;
    } else if (!m.shape.empty() && !proceduralMesh(m.shape, v, idx)) {
        logWarning("MeshCollider on " + m.object().path() + ": unknown shape '" + m.shape +
                   "'; skipped");
        return false;
    }
    if (idx.size() < 3 || idx.size() % 3 != 0) {
        logWarning("MeshCollider on " + m.object().path() + ": no triangles; skipped");
        return false;
    }
    for (int i : idx)
        if (i < 0 || size_t(i) >= v.size()) {
            logWarning("MeshCollider on " + m.object().path() + ": index " + std::to_string(i) +
                       " out of range; skipped");
            return false;
        }
    for (auto& p : v)
        if (!finite(p)) {
            logWarning("MeshCollider on " + m.object().path() + ": non-finite vertex; skipped");
            return false;
        }
    return true;
}

// NaN fails the comparison and infinity the finite test, so both are refused along with zero and
// negative values.
bool positive(const Collider& c, const char* what, float value) {
    if (value > 0 && std::isfinite(value)) return true;
    logWarning(std::string(c.className()) + " on " + c.object().path() + ": " + what +
               " must be positive; skipped");
    return false;
}

// Capsule radius and full height at a world scale, along its axis.
void capsuleSize(const CapsuleCollider& k, const glm::vec3& s, float& r, float& h) {
    // Thickness follows the larger of the two cross axes, length the capsule's own. Radius 0.5 and
    // height 2 along y at scale (1,3,2) give r = 1 and h = 6.
    glm::vec3 a = glm::abs(s);
    int d = std::clamp(k.direction, 0, 2);
    float axis = a[d], side = std::max(a[(d + 1) % 3], a[(d + 2) % 3]);
    r = k.radius * side;
    // The height includes both caps, so it cannot be less than two radii; a shorter capsule
    // becomes a sphere.
    h = std::max(k.height * axis, 2 * r);
}
}  // namespace

// Whenever this returns false, out.shape is null. The collider's centre is checked but not built
// into the shape, so the caller has to place it.
bool buildShape(const Collider& c, const glm::vec3& scale, ShapeRecord& out) {
    // The shape goes before the mesh, because a mesh shape points into the triangle data.
    out.shape.reset();
    out.inner.reset();
    out.mesh.reset();
    if (!finite(scale) || !finite(c.center)) {
        logWarning(std::string(c.className()) + " on " + c.object().path() +
                   ": non-finite centre or scale; skipped");
        return false;
    }
    glm::vec3 a = glm::abs(scale);
    if (auto* b = dynamic_cast<const BoxCollider*>(&c)) {
        glm::vec3 s = b->size * a;
        if (!positive(c, "size", std::min({s.x, s.y, s.z}))) return false;
        // Bullet takes half extents.
        out.shape = std::make_unique<btBoxShape>(toBt(s * 0.5f));
        // Bullet keeps the margin inside the box; small boxes need a smaller one.
        out.shape->setMargin(std::min(0.04f, 0.25f * std::min({s.x, s.y, s.z})));
        out.volume = s.x * s.y * s.z;
    } else if (auto* sp = dynamic_cast<const SphereCollider*>(&c)) {
        // A Bullet sphere cannot be stretched, so the largest axis scales it: radius 0.5 at scale
        // (1,3,2) becomes 1.5.
        float r = sp->radius * maxAbs(a);
        if (!positive(c, "radius", r)) return false;
        out.shape = std::make_unique<btSphereShape>(r);
        out.volume = 4.0f / 3.0f * kPi * r * r * r;
    } else if (auto* k = dynamic_cast<const CapsuleCollider*>(&c)) {
        if (!positive(c, "radius", k->radius * maxAbs(a)) || !positive(c, "height", k->height * maxAbs(a)))
            return false;
        float r, h;
        capsuleSize(*k, scale, r, h);
        // Checked again because the test above used the largest axis: with scale (0,1,0) on a y
        // capsule it passes, yet the radius is 0.
        if (!positive(c, "radius", r)) return false;
        // Bullet wants the length between the cap centres, without the caps: h = 6 and r = 1 give
        // 4.
        float mid = h - 2 * r;
        switch (std::clamp(k->direction, 0, 2)) {
            case 0: out.shape = std::make_unique<btCapsuleShapeX>(r, mid); break;
            case 1: out.shape = std::make_unique<btCapsuleShape>(r, mid); break;
            default: out.shape = std::make_unique<btCapsuleShapeZ>(r, mid); break;
        }
        // Cylinder plus the two caps, which together make one sphere.
        out.volume = kPi * r * r * (mid + 4.0f / 3.0f * r);
    } else if (auto* m = dynamic_cast<const MeshCollider*>(&c)) {
        std::vector<glm::vec3> v;
        std::vector<int> idx;
        if (!meshData(*m, v, idx)) return false;
        if (!positive(c, "scale", std::min({a.x, a.y, a.z}))) return false;
        out.mesh = std::make_unique<btTriangleMesh>(true, false);
        // The signed scale is used, unlike for the other shapes, so a negative axis mirrors the
        // mesh.
        for (size_t i = 0; i < idx.size(); i += 3)
            out.mesh->addTriangle(toBt(v[size_t(idx[i])] * scale), toBt(v[size_t(idx[i + 1])] * scale),
                                  toBt(v[size_t(idx[i + 2])] * scale), true);
        // The shape keeps a pointer to the triangle mesh instead of a copy, so out.mesh must live
        // at least as long as out.shape.
        out.shape = std::make_unique<btBvhTriangleMeshShape>(out.mesh.get(), true);
        out.volume = 0;  // a shell: it adds no mass
    } else {
        logWarning("unknown collider type on " + c.object().path() + "; skipped");
        return false;
    }
    return true;
}

// Appends the collider's surface as world-space triangles, taken from its fields and transform; it
// needs no physics record. Spheres and capsules are approximated with 12 slices and 6 stacks. A
// mesh that meshData rejects, or an unknown type, adds nothing.
void appendTriangles(const Collider& c, std::vector<glm::vec3>& v, std::vector<int>& idx) {
    const glm::mat4& m = c.transform().localToWorld();
    glm::vec3 scale = glm::abs(c.transform().lossyScale());
    glm::vec3 origin = glm::vec3(m * glm::vec4(c.center, 1));
    glm::quat rot = c.transform().rotation();
    std::vector<glm::vec3> lv;
    std::vector<int> li;
    bool world = false;  // local points are already scaled and centred (rotate + offset only)
    if (auto* b = dynamic_cast<const BoxCollider*>(&c)) {
        // Box and mesh points stay in unscaled local space with the centre added; the full matrix
        // scales them at the end.
        boxMesh(lv, li, c.center - b->size * 0.5f, c.center + b->size * 0.5f);
    } else if (auto* s = dynamic_cast<const SphereCollider*>(&c)) {
        // Scaled here by the largest axis, as in buildShape; the full matrix would squash the
        // sphere under uneven scale.
        latLong(lv, li, s->radius * maxAbs(scale), 0, 12, 6);
        world = true;
    } else if (auto* k = dynamic_cast<const CapsuleCollider*>(&c)) {
        float r, h;
        capsuleSize(*k, scale, r, h);
        latLong(lv, li, r, h * 0.5f - r, 12, 6);
        int d = std::clamp(k->direction, 0, 2);
        // latLong builds along y, so for an x or z capsule that coordinate is swapped with y.
        if (d != 1)
            for (auto& p : lv) p = d == 0 ? glm::vec3(p.y, p.x, p.z) : glm::vec3(p.x, p.z, p.y);
        world = true;
    } else if (auto* mc = dynamic_cast<const MeshCollider*>(&c)) {
        std::vector<glm::vec3> mv;
        if (!meshData(*mc, mv, li)) return;
        for (auto& p : mv) lv.push_back(p + c.center);
    }
    // The new indices are shifted past the vertices already in `v`, so several colliders can share
    // one pair of arrays.
    int base = int(v.size());
    for (auto& p : lv) v.push_back(world ? origin + rot * p : glm::vec3(m * glm::vec4(p, 1)));
    for (int i : li) idx.push_back(base + i);
}

}  // namespace detail
}  // namespace ir

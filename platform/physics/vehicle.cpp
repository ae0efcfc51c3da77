// RaycastVehicle on Bullet's raycast vehicle: the wheels' settings and controls live in a
// record that outlasts the Bullet vehicle, which is rebuilt whenever its body re-enters the
// simulation or changes shape.
#include <algorithm>
#include <cmath>

#include <BulletDynamics/Vehicle/btRaycastVehicle.h>

#include "platform/log/log.h"
#include "platform/physics/physics_internal.h"

namespace ir {
using namespace detail;

namespace {

// Casts the suspension rays past the vehicle's own body and through trigger volumes, and
// remembers which collider each wheel stands on.
struct WheelRaycaster : btVehicleRaycaster {
    // Both pointers are borrowed. The record owns this caster through its raycaster field, so rec
    // stays valid for as long as the caster does.
    PhysicsSystem::Impl* impl;
    VehicleRecord* rec;
    // Index of the wheel whose ray comes next. castRay is not told which wheel it serves, so this
    // count is the only link to a slot in rec->hits.
    size_t wheel = 0;
    WheelRaycaster(PhysicsSystem::Impl* i, VehicleRecord* r) : impl(i), rec(r) {}

    struct Callback : btCollisionWorld::ClosestRayResultCallback {
        PhysicsSystem::Impl* impl;
        const BodyRecord* own;
        // Shape behind the closest accepted hit so far; each nearer hit replaces it together with
        // the base class's hit data.
        ShapeRecord* shape = nullptr;
        Callback(const btVector3& a, const btVector3& b, PhysicsSystem::Impl* i, const BodyRecord* o)
            : ClosestRayResultCallback(a, b), impl(i), own(o) {
            // Makes Bullet test rays against convex shapes with its GJK convex cast in place of
            // the default sub-simplex one.
            m_flags |= btTriangleRaycastCallback::kF_UseGjkConvexCastRaytest;
        }
        // Returning false drops the whole object before any exact test. The base class's group and
        // mask check is not called, so the tag alone decides. An object whose tag names no shape
        // passes here, and addSingleResult looks the shape up from the hit.
        bool needsCollision(btBroadphaseProxy* p) const override {
            auto* o = static_cast<btCollisionObject*>(p->m_clientObject);
            auto* t = static_cast<ObjectTag*>(o->getUserPointer());
            if (!t || t->body == own) return false;
            return !(t->shape && t->shape->trigger);
        }
        btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorld) override {
            int idx = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
            ShapeRecord* s = impl->shapeOf(r.m_collisionObject, idx);
            // Returning the fraction unchanged ignores this hit and leaves the ray's reach as it
            // was, so a collider further along can still be found.
            if (!s || !s->collider) return m_closestHitFraction;
            shape = s;
            return ClosestRayResultCallback::addSingleResult(r, normalInWorld);
        }
    };

    // The hit fraction runs from 0 at the start of the ray to 1 at its end. Bullet casts over rest
    // length plus radius: with 0.5 and 0.3 the ray is 0.8 long, a fraction of 0.75 means 0.6, and
    // taking off the radius leaves a suspension length of 0.3 before Bullet clamps it to the
    // allowed travel.
    void* castRay(const btVector3& from, const btVector3& to, btVehicleRaycasterResult& result) override {
        Callback cb(from, to, impl, rec->boundTo);
        impl->dynamics->rayTest(from, to, cb);
        // Counted before the miss check below, so a wheel in the air still uses up its slot and
        // the next wheel's collider is not stored under the wrong index.
        size_t w = wheel++;
        if (w < rec->hits.size()) rec->hits[w] = cb.hasHit() && cb.shape ? cb.shape->collider : nullptr;
        if (!cb.hasHit()) return nullptr;
        result.m_hitPointInWorld = cb.m_hitPointWorld;
        result.m_hitNormalInWorld = cb.m_hitNormalWorld.normalized();
        result.m_distFraction = cb.m_closestHitFraction;
        return const_cast<btCollisionObject*>(cb.m_collisionObject);
    }
};

struct Vehicle : btRaycastVehicle {
    WheelRaycaster* caster;
    Vehicle(const btVehicleTuning& t, btRigidBody* b, WheelRaycaster* c) : btRaycastVehicle(t, b, c), caster(c) {}
    void updateAction(btCollisionWorld*, btScalar step) override {
        caster->wheel = 0;  // wheels cast in order 0..n-1 inside updateVehicle
        updateVehicle(step);
    }
};

}  // namespace

// Brings each record in line with its body: drops a vehicle whose body is gone, has become
// kinematic, awaits a new shape or has changed version, then builds one where it is wanted and
// absent. A vehicle that still matches is left alone, so repeated calls are cheap.
void PhysicsSystem::Impl::bindVehicles() {
    for (auto* v : vehicles) {
        Rigidbody* rb = v->body.get();
        BodyRecord* rec = rb ? rb->m_rec : nullptr;
        bool want = rec && !rec->kinematic && !rec->shapeDirty && !v->wheels.empty();
        if (v->vehicle && (!want || v->boundTo != rec || v->boundVersion != rec->version)) unbindVehicle(*v);
        if (!want || v->vehicle) continue;
        auto caster = std::make_unique<WheelRaycaster>(this, v);
        auto vehicle = std::make_unique<Vehicle>(v->tuning, rec->body.get(), caster.get());
        // Right is x, up is y and forward is z.
        vehicle->setCoordinateSystem(0, 1, 2);
        for (size_t i = 0; i < v->wheels.size(); ++i) {
            const WheelSettings& w = v->wheels[i];
            // Wheel settings are measured from the object's origin, while Bullet's body frame sits
            // at the centre of mass. A connection point of (1, 0, 1.5) with a centre of mass at
            // (0, -0.5, 0) becomes (1, 0.5, 1.5). The normalizing cannot divide by zero because
            // RaycastVehicle::addWheel refuses near-zero vectors.
            btWheelInfo& wi = vehicle->addWheel(toBt(w.connectionPoint - rec->com), toBt(glm::normalize(w.direction)),
                                                toBt(glm::normalize(w.axle)), w.suspensionRestLength,
                                                w.radius, v->tuning, w.isFront);
            wi.m_suspensionStiffness = w.suspensionStiffness;
            wi.m_wheelsDampingCompression = w.dampingCompression;
            wi.m_wheelsDampingRelaxation = w.dampingRelaxation;
            wi.m_frictionSlip = w.frictionSlip;
            wi.m_rollInfluence = w.rollInfluence;
            // Bullet takes the travel in centimetres: 0.3 becomes 30.
            wi.m_maxSuspensionTravelCm = w.maxSuspensionTravel * 100.0f;
            wi.m_maxSuspensionForce = w.maxSuspensionForce;
            // A new Bullet wheel starts with no controls, so the stored ones are replayed; without
            // this a rebuild would drop steering, throttle and brake. The brake goes from force to
            // impulse: 600 N with a lastDt of 1/60 s gives 10.
            vehicle->setSteeringValue(glm::radians(v->steer[i]), int(i));
            vehicle->applyEngineForce(v->engine[i], int(i));
            vehicle->setBrake(v->brake[i] * lastDt, int(i));
        }
        // A body that has gone to sleep would not answer to engine force, so the chassis is kept
        // awake.
        rec->body->forceActivationState(DISABLE_DEACTIVATION);
        dynamics->addAction(vehicle.get());
        // Moving the unique_ptrs leaves the objects where they are, so the pointers already held
        // by the world and by the vehicle stay valid.
        v->raycaster = std::move(caster);
        v->vehicle = std::move(vehicle);
        v->boundTo = rec;
        v->boundVersion = rec->version;
    }
}

// The order matters: the world holds a plain pointer to the vehicle, and the vehicle one to its
// raycaster, so each user goes before what it uses. Wheels, controls and last state stay in the
// record, and calling this on an unbound record is harmless.
void PhysicsSystem::Impl::unbindVehicle(VehicleRecord& v) {
    if (v.vehicle) dynamics->removeAction(v.vehicle.get());
    v.vehicle.reset();
    v.raycaster.reset();
    v.boundTo = nullptr;
}

// The Bullet vehicle keeps a plain pointer to the rigid body, so this has to run before that body
// is destroyed.
void PhysicsSystem::Impl::unbindVehiclesOf(BodyRecord& rec) {
    for (auto* v : vehicles)
        if (v->boundTo == &rec) unbindVehicle(*v);
}

// Copies each wheel's result into the record, so the getters need not touch Bullet and the last
// values outlive an unbind.
void PhysicsSystem::Impl::afterStepVehicles() {
    for (auto* v : vehicles) {
        if (!v->vehicle) continue;
        btTransform chassisInv = v->vehicle->getRigidBody()->getWorldTransform().inverse();
        for (int i = 0; i < v->vehicle->getNumWheels(); ++i) {
            btWheelInfo& wi = v->vehicle->getWheelInfo(i);
            auto& s = v->state[size_t(i)];
            // Must be read before updateWheelTransform below, because that call clears Bullet's
            // in-contact flag.
            s.grounded = wi.m_raycastInfo.m_isInContact;
            s.point = toGlm(wi.m_raycastInfo.m_contactPointWS);
            s.normal = toGlm(wi.m_raycastInfo.m_contactNormalWS);
            s.suspension = wi.m_raycastInfo.m_suspensionLength;
            s.skid = wi.m_skidInfo;
            s.ground = s.grounded ? v->hits[size_t(i)] : nullptr;
            v->vehicle->updateWheelTransform(i, false);  // includes this step's spin
            // Kept relative to the chassis, so wheelPosition and wheelRotation can place the wheel
            // on wherever the object is drawn at the time of the call.
            s.local = chassisInv * v->vehicle->getWheelTransformWS(i);
        }
    }
}

// --- RaycastVehicle ---------------------------------------------------------------------------

RaycastVehicle::RaycastVehicle(Rigidbody& body) : m_body(&body), m_rec(std::make_unique<VehicleRecord>()) {
    m_rec->body = &body;
    m_rec->sys = implOf(body.world());
    if (!m_rec->sys) {
        logWarning("RaycastVehicle on " + body.object().path() + ": the world has no physics");
        return;
    }
    // The list holds a plain pointer to the record, which the destructor takes out again. Without
    // physics the record is never listed, but settings and controls can still be stored.
    m_rec->sys->vehicles.push_back(m_rec.get());
}

RaycastVehicle::~RaycastVehicle() {
    if (!m_rec->sys) return;
    m_rec->sys->unbindVehicle(*m_rec);
    std::erase(m_rec->sys->vehicles, m_rec.get());
}

namespace {
bool checkWheel(const VehicleRecord& rec, int wheel, const char* what) {
    if (wheel >= 0 && size_t(wheel) < rec.wheels.size()) return true;
    logWarning(std::string("RaycastVehicle::") + what + ": no wheel " + std::to_string(wheel));
    return false;
}
}  // namespace

// Returns the new wheel's index, or -1 if it is refused. The length limits on direction and axle
// protect the later normalizing.
int RaycastVehicle::addWheel(const WheelSettings& w) {
    bool ok = finite(w.connectionPoint) && finite(w.direction) && finite(w.axle) &&
              glm::length(w.direction) > 1e-6f && glm::length(w.axle) > 1e-6f && w.radius > 0 &&
              std::isfinite(w.radius) && w.suspensionRestLength >= 0 && std::isfinite(w.suspensionRestLength);
    if (!ok) {
        logWarning("RaycastVehicle: wheel with a bad radius, rest length or direction skipped");
        return -1;
    }
    // These six arrays run in parallel and share the wheel index, so they must always grow
    // together.
    m_rec->wheels.push_back(w);
    m_rec->steer.push_back(0);
    m_rec->engine.push_back(0);
    m_rec->brake.push_back(0);
    m_rec->state.emplace_back();
    m_rec->hits.emplace_back();
    if (m_rec->sys) m_rec->sys->unbindVehicle(*m_rec);  // rebuilt with every wheel at the next step
    return int(m_rec->wheels.size()) - 1;
}

int RaycastVehicle::wheelCount() const { return int(m_rec->wheels.size()); }

void RaycastVehicle::setSteering(int wheel, float degrees) {
    // A non-finite value is dropped without a warning and the previous angle stays in force.
    if (!checkWheel(*m_rec, wheel, "setSteering") || !std::isfinite(degrees)) return;
    m_rec->steer[size_t(wheel)] = degrees;
    if (m_rec->vehicle) m_rec->vehicle->setSteeringValue(glm::radians(degrees), wheel);
}
float RaycastVehicle::steering(int wheel) const {
    return checkWheel(*m_rec, wheel, "steering") ? m_rec->steer[size_t(wheel)] : 0;
}
// The force is stored, not spent on one step: it goes on acting, across rebuilds too, until
// another value replaces it.
void RaycastVehicle::applyEngineForce(int wheel, float newtons) {
    if (!checkWheel(*m_rec, wheel, "applyEngineForce") || !std::isfinite(newtons)) return;
    m_rec->engine[size_t(wheel)] = newtons;
    if (m_rec->vehicle) m_rec->vehicle->applyEngineForce(newtons, wheel);
}
void RaycastVehicle::setBrake(int wheel, float newtons) {
    if (!checkWheel(*m_rec, wheel, "setBrake") || !std::isfinite(newtons)) return;
    // Negative brakes count as zero.
    m_rec->brake[size_t(wheel)] = std::max(0.0f, newtons);
    // Bullet's brake is the rolling-friction impulse of one step.
    if (m_rec->vehicle && m_rec->sys)
        m_rec->vehicle->setBrake(m_rec->brake[size_t(wheel)] * m_rec->sys->lastDt, wheel);
}

namespace {
// The chassis frame: the body's object placement moved to its centre of mass.
btTransform chassisPose(const Rigidbody& rb) {
    // Must match the frame that afterStepVehicles inverted. An unrotated object at (10, 0, 0) with
    // its centre of mass at (0, -0.5, 0) gives a chassis at (10, -0.5, 0).
    glm::vec3 com = rb.centerOfMass();
    return toBt(rb.transform().position(), rb.transform().rotation()) *
           btTransform(btQuaternion::getIdentity(), toBt(com));
}
}  // namespace

glm::vec3 RaycastVehicle::wheelPosition(int wheel) const {
    Rigidbody* rb = m_body.get();
    if (!rb || !checkWheel(*m_rec, wheel, "wheelPosition")) return rb ? rb->transform().position() : glm::vec3(0);
    const auto& s = m_rec->state[size_t(wheel)];
    // An identity transform is taken to mean that no step has filled it in yet; the rest pose
    // below is used then.
    if (!(s.local == btTransform::getIdentity())) return toGlm((chassisPose(*rb) * s.local).getOrigin());
    const WheelSettings& w = m_rec->wheels[size_t(wheel)];
    // Wheel centre with the suspension at rest length: connection (1, 0, 1.5), direction (0, -1,
    // 0) and length 0.4 give (1, -0.4, 1.5). This is measured from the object's origin, so no
    // centre of mass enters.
    glm::vec3 local = w.connectionPoint + glm::normalize(w.direction) * w.suspensionRestLength;
    return rb->transform().position() + rb->transform().rotation() * local;
}

glm::quat RaycastVehicle::wheelRotation(int wheel) const {
    Rigidbody* rb = m_body.get();
    if (!rb || !checkWheel(*m_rec, wheel, "wheelRotation")) return rb ? rb->transform().rotation() : glm::quat(1, 0, 0, 0);
    const auto& s = m_rec->state[size_t(wheel)];
    if (!(s.local == btTransform::getIdentity())) return toGlm((chassisPose(*rb) * s.local).getRotation());
    // Before the first step there is no spin to show, only the steering angle about the y axis.
    glm::quat steer = glm::angleAxis(glm::radians(m_rec->steer[size_t(wheel)]), glm::vec3(0, 1, 0));
    return rb->transform().rotation() * steer;
}

bool RaycastVehicle::isGrounded(int wheel) const {
    // The live vehicle is required because the stored flag keeps its last value after an unbind.
    return checkWheel(*m_rec, wheel, "isGrounded") && m_rec->vehicle && m_rec->state[size_t(wheel)].grounded;
}
glm::vec3 RaycastVehicle::groundPoint(int wheel) const {
    return checkWheel(*m_rec, wheel, "groundPoint") ? m_rec->state[size_t(wheel)].point : glm::vec3(0);
}
glm::vec3 RaycastVehicle::groundNormal(int wheel) const {
    return checkWheel(*m_rec, wheel, "groundNormal") ? m_rec->state[size_t(wheel)].normal : glm::vec3(0, 1, 0);
}
Handle<Collider> RaycastVehicle::groundCollider(int wheel) const {
    // Going through isGrounded also hides a collider left over from before an unbind.
    return checkWheel(*m_rec, wheel, "groundCollider") && isGrounded(wheel) ? m_rec->state[size_t(wheel)].ground
                                                                            : Handle<Collider>();
}
float RaycastVehicle::suspensionLength(int wheel) const {
    return checkWheel(*m_rec, wheel, "suspensionLength") ? m_rec->state[size_t(wheel)].suspension : 0;
}
float RaycastVehicle::skid(int wheel) const {
    // Bullet's skid value is 1 at full grip and falls towards 0 as the tyre slides, so an unknown
    // wheel reads as not skidding.
    return checkWheel(*m_rec, wheel, "skid") ? m_rec->state[size_t(wheel)].skid : 1;
}
float RaycastVehicle::speedKmh() const {
    Rigidbody* rb = m_body.get();
    if (!rb) return 0;
    // Only motion along the body's forward axis counts: 10 m/s ahead gives 36, the same in reverse
    // gives -36, and a pure sideways slide gives 0.
    return glm::dot(rb->velocity(), rb->transform().forward()) * 3.6f;
}

}  // namespace ir

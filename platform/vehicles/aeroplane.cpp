// The aeroplane's flight controller and user control.
#include "platform/vehicles/aeroplane.h"

#include "platform/vehicles/vehicle_input.h"
#include "platform/vehicles/vehicle_controls.h"
#include "platform/vehicles/vehicle_util.h"

namespace ir {

using namespace vehicle_detail;

namespace {
constexpr float kGravity = 9.81f;
constexpr float kStallNoseDrop = 15;  // degrees per second the nose falls in a full stall
// The gear's rays start this far above the top of the suspension (inside the airframe), with a
// rest length longer by as much, so the gear rides and springs as before; a hard touchdown that
// bottoms the suspension still finds the runway below, instead of the ray origins sinking under
// the ground and the plane coming to rest on its belly with the wheels buried.
constexpr float kGearRayHeadroom = 0.8f;
}  // namespace

AeroplaneController::AeroplaneController() = default;
AeroplaneController::~AeroplaneController() = default;

void AeroplaneController::reflect(Reflector<AeroplaneController>& r) {
    r.field("body", &AeroplaneController::body)
        .field("wheels", &AeroplaneController::wheels)
        .field("maxSpeed", &AeroplaneController::maxSpeed)
        .field("thrust", &AeroplaneController::thrust)
        .field("liftSpeed", &AeroplaneController::liftSpeed)
        .field("stallSpeed", &AeroplaneController::stallSpeed)
        .field("throttleRate", &AeroplaneController::throttleRate)
        .field("pitchRate", &AeroplaneController::pitchRate)
        .field("rollRate", &AeroplaneController::rollRate)
        .field("yawRate", &AeroplaneController::yawRate)
        .field("bankedTurn", &AeroplaneController::bankedTurn)
        .field("autoLevel", &AeroplaneController::autoLevel)
        .field("pitchLevel", &AeroplaneController::pitchLevel)
        .field("controlResponse", &AeroplaneController::controlResponse)
        .field("alignment", &AeroplaneController::alignment)
        .field("airBrakeDrag", &AeroplaneController::airBrakeDrag)
        .field("wheelBrakeForce", &AeroplaneController::wheelBrakeForce)
        .field("groundSteer", &AeroplaneController::groundSteer)
        .field("wheelRadius", &AeroplaneController::wheelRadius)
        .field("suspensionRestLength", &AeroplaneController::suspensionRestLength)
        .field("suspensionStiffness", &AeroplaneController::suspensionStiffness)
        .field("suspensionDamping", &AeroplaneController::suspensionDamping)
        .method("SetThrottle", &AeroplaneController::SetThrottle)
        .method("ClearInput", &AeroplaneController::ClearInput);
}

void AeroplaneController::Move(float roll, float pitch, float yaw, float throttleInput, bool brake) {
    m_roll = clamp1(roll);
    m_pitch = clamp1(pitch);
    m_yaw = clamp1(yaw);
    m_throttleInput = clamp1(throttleInput);
    m_brake = brake;
}

void AeroplaneController::SetThrottle(float value) { m_throttle = clamp01(value); }

void AeroplaneController::ClearInput() { Move(0, 0, 0, 0, false); }

void AeroplaneController::start() { ensureBody(); }

// The body to fly, looked up on this object when none was set; logged once while missing.
bool AeroplaneController::ensureBody() {
    if (!body.get() && !body.isSet()) body = getComponent<Rigidbody>();
    Rigidbody* rb = body.get();
    if (!rb || !(rb->mass > 0)) {
        if (!m_warned)
            logComponentError("AeroplaneController", object(),
                              rb ? "Rigidbody mass is not above 0; the aeroplane stays inert"
                                 : "no Rigidbody set; the aeroplane stays inert");
        m_warned = true;
        return false;
    }
    m_warned = false;
    if (m_gearBody != body) buildGear(*rb);
    return true;
}

// Landing gear: one suspension ray per wheel object, on the body being flown.
void AeroplaneController::buildGear(Rigidbody& rb) {
    m_gear.reset();
    m_gearBody = &rb;
    if (wheels.empty()) return;
    if (!m_hubsTaken) {
        m_hubs.clear();
        for (size_t i = 0; i < wheels.size(); ++i) {
            Object* w = wheels[i].get();
            if (!w) {
                logComponentError("AeroplaneController", object(),
                                  "wheel " + std::to_string(i) + " is missing; flying without gear");
                m_hubs.clear();
                m_hubsTaken = true;
                return;
            }
            m_hubs.push_back(rb.transform().inverseTransformPoint(w->transform().position()));
        }
        m_hubsTaken = true;
    }
    if (m_hubs.empty()) return;
    float middleZ = 0;
    for (auto& h : m_hubs) middleZ += h.z / float(m_hubs.size());
    m_gear = std::make_unique<RaycastVehicle>(rb);
    const float weightPerWheel = rb.mass * kGravity / float(m_hubs.size());
    for (auto& h : m_hubs) {
        WheelSettings ws;
        ws.connectionPoint = h + glm::vec3(0, suspensionRestLength + kGearRayHeadroom, 0);
        ws.suspensionRestLength = suspensionRestLength + kGearRayHeadroom;
        ws.radius = wheelRadius;
        ws.isFront = h.z > middleZ;
        ws.suspensionStiffness = suspensionStiffness;
        ws.dampingRelaxation = suspensionDamping;
        ws.dampingCompression = suspensionDamping * 0.6f;
        ws.frictionSlip = 1.5f;
        ws.rollInfluence = 0.05f;
        ws.maxSuspensionTravel = suspensionRestLength;
        ws.maxSuspensionForce = weightPerWheel * 8;
        m_gear->addWheel(ws);
    }
    if (m_gear->wheelCount() != int(m_hubs.size())) {  // the physics layer refused a wheel
        logComponentError("AeroplaneController", object(), "gear settings refused; flying without gear");
        m_gear.reset();
    }
}

float AeroplaneController::forwardSpeed() const {
    Rigidbody* rb = body.get();
    if (!rb) return 0;
    return glm::dot(rb->velocity(), rb->transform().forward());
}

bool AeroplaneController::isGrounded() const {
    if (m_gear && m_gearBody == body && body.get()) {
        for (int i = 0; i < m_gear->wheelCount(); ++i)
            if (m_gear->isGrounded(i)) return true;
        return false;
    }
    return altitude() < 0.5f;
}

bool AeroplaneController::isStalled() const { return !isGrounded() && forwardSpeed() < stallSpeed; }

float AeroplaneController::altitude() const {
    Rigidbody* rb = body.get();
    if (!rb) return Physics::kInfinity;
    // From a little above the origin, so a plane sitting on (or sunk into) the ground reads 0.
    constexpr float kLift = 3;
    const glm::vec3 origin = rb->transform().position() + glm::vec3(0, kLift, 0);
    for (auto& hit : Physics::raycastAll(world(), origin, {0, -1, 0}, 10000.0f)) {
        Collider* c = hit.collider.get();
        if (c && c->attachedRigidbody() == rb) continue;
        return std::max(0.0f, hit.distance - kLift);
    }
    return Physics::kInfinity;
}

void AeroplaneController::fixedUpdate() {
    if (!ensureBody()) return;
    Rigidbody& rb = *body;
    if (rb.isKinematic) return;
    const float dt = world().time().fixedDeltaTime;
    m_throttle = clamp01(m_throttle + m_throttleInput * throttleRate * dt);
    fly(rb, dt);
    steerOnGround(dt);
}

// Thrust along the nose, lift along the wings' up, drag against the motion, the velocity
// turning towards the nose, and the control rates; all scaled by airspeed.
void AeroplaneController::fly(Rigidbody& rb, float dt) {
    const Transform& t = rb.transform();
    const glm::vec3 fwd = t.forward(), up = t.up(), right = t.right();
    const glm::vec3 v = rb.velocity();
    const float speed = glm::length(v);
    const float fs = glm::dot(v, fwd);
    const bool grounded = isGrounded();

    // Lift: none below the stall speed, the full weight from liftSpeed up.
    const float s2 = stallSpeed * stallSpeed, l2 = std::max(liftSpeed * liftSpeed, s2 + 1);
    const float liftFrac = std::clamp((fs * std::abs(fs) - s2) / (l2 - s2), 0.0f, 1.0f);
    // Drag sized so that full thrust balances it at maxSpeed.
    const float dragK = thrust / std::max(maxSpeed * maxSpeed, 1.0f);
    const float dragMul = (m_brake && !grounded) ? airBrakeDrag : 1.0f;
    glm::vec3 accel = fwd * (thrust * m_throttle) + up * (kGravity * liftFrac);
    if (speed > 0.01f) accel -= v * (dragK * dragMul * speed);
    rb.addForce(accel, ForceMode::Acceleration);

    // The wings turn the flight path towards the nose (what makes a pitched-up plane climb).
    if (liftFrac > 0 && fs > 0 && speed > 0.1f) {
        glm::vec3 dir = v / speed;
        glm::vec3 turned = glm::normalize(dir + (fwd - dir) * (damp(alignment, dt) * liftFrac));
        rb.addForce(turned * speed - v, ForceMode::VelocityChange);
    }

    // Control rates in the body frame, degrees per second. Nose up turns about -x, roll right
    // about -z, yaw right about +y.
    const float ctrl = std::clamp(fs / std::max(liftSpeed, 1.0f), 0.0f, 1.0f);
    const float bank = glm::degrees(std::asin(std::clamp(-right.y, -1.0f, 1.0f)));  // right wing down +
    const float nose = glm::degrees(std::asin(std::clamp(fwd.y, -1.0f, 1.0f)));      // nose up +
    glm::vec3 wantRate{-m_pitch * pitchRate * ctrl, m_yaw * yawRate * ctrl, -m_roll * rollRate * ctrl};
    if (!grounded) {
        wantRate.y += bank * bankedTurn * ctrl;
        if (std::abs(m_roll) < 0.05f) wantRate.z += bank * autoLevel * ctrl;
        if (std::abs(m_pitch) < 0.05f) wantRate.x += nose * pitchLevel * ctrl;
        if (fs < stallSpeed) wantRate.x += kStallNoseDrop * (1 - std::max(fs, 0.0f) / std::max(stallSpeed, 1.0f));
    }
    const glm::quat rot = t.rotation();
    glm::vec3 haveRate = glm::degrees(glm::inverse(rot) * rb.angularVelocity());
    glm::vec3 change = (wantRate - haveRate) * damp(controlResponse, dt);
    if (grounded) {
        // On the wheels the gear holds roll and yaw; the elevator works as the plane gets fast.
        change.x *= ctrl;
        change.y = 0;
        change.z = 0;
    }
    rb.addTorque(rot * glm::radians(change), ForceMode::VelocityChange);
}

// Nose-wheel steering from the yaw input and the stick's sideways push (a joystick-only panel
// steers on the runway too), wheel brakes, and a little rolling resistance.
void AeroplaneController::steerOnGround(float) {
    if (!m_gear || m_gearBody != body) return;
    Rigidbody& rb = *body;
    const int n = m_gear->wheelCount();
    const float speedFade = std::clamp(1.0f - forwardSpeed() / std::max(liftSpeed, 1.0f), 0.2f, 1.0f);
    const float rolling = m_throttle < 0.05f ? 0.3f : 0.0f;  // m/s²
    const float brake = m_brake ? wheelBrakeForce : rolling;
    float middleZ = 0;
    for (auto& h : m_hubs) middleZ += h.z / float(m_hubs.size());
    for (int i = 0; i < n && i < int(m_hubs.size()); ++i) {
        bool front = m_hubs[i].z > middleZ || n == 1;
        m_gear->setSteering(i, front ? clamp1(m_yaw + m_roll) * groundSteer * speedFade : 0.0f);
        m_gear->setBrake(i, rb.mass * brake / float(n));
        m_gear->applyEngineForce(i, 0);
    }
}

void AeroplaneController::update() {
    if (m_gear && m_gearBody == body && body.get()) placeWheels();
}

void AeroplaneController::placeWheels() {
    for (size_t i = 0; i < wheels.size() && int(i) < m_gear->wheelCount(); ++i)
        if (Object* w = wheels[i].get())
            w->transform().setPositionAndRotation(m_gear->wheelPosition(int(i)), m_gear->wheelRotation(int(i)));
}

// --- user control ------------------------------------------------------------------------------

void AeroplaneUserControl::reflect(Reflector<AeroplaneUserControl>& r) {
    r.field("invertPitch", &AeroplaneUserControl::invertPitch)
        .method("SetThrottle", &AeroplaneUserControl::SetThrottle);
}

void AeroplaneUserControl::SetThrottle(float value) {
    if (auto* c = getComponent<AeroplaneController>()) c->SetThrottle(value);
}

void AeroplaneUserControl::update() {
    auto* c = getComponent<AeroplaneController>();
    if (!c) return;
    const FlightControls f = vehicle_input::readFlight(input(world()));
    c->Move(f.roll, invertPitch ? -f.pitch : f.pitch, f.yaw, f.throttle, f.brake);
}

void AeroplaneUserControl::onDisable() {
    if (auto* c = getComponent<AeroplaneController>()) c->ClearInput();
}

}  // namespace ir

// The car physics controller on the raycast vehicle.
#include "platform/vehicles/car_controller.h"

#include "platform/vehicles/vehicle_input.h"
#include "platform/vehicles/vehicle_controls.h"
#include "platform/vehicles/vehicle_util.h"

namespace ir {

using namespace vehicle_detail;

namespace {
constexpr int kWheels = 4;
constexpr float kKmh = 3.6f;
constexpr float kStandstillKmh = 1.0f;  // below this, pressing the brake engages reverse
}  // namespace

CarController::CarController() = default;
CarController::~CarController() = default;

void CarController::reflect(Reflector<CarController>& r) {
    r.field("controlEnabled", &CarController::controlEnabled)
        .field("wheels", &CarController::wheels)
        .field("topSpeed", &CarController::topSpeed)
        .field("reverseSpeed", &CarController::reverseSpeed)
        .field("engineForce", &CarController::engineForce)
        .field("engineForceAtTop", &CarController::engineForceAtTop)
        .field("allWheelDrive", &CarController::allWheelDrive)
        .field("brakeForce", &CarController::brakeForce)
        .field("handbrakeForce", &CarController::handbrakeForce)
        .field("maxSteerAngle", &CarController::maxSteerAngle)
        .field("steerAngleAtTop", &CarController::steerAngleAtTop)
        .field("steerSpeed", &CarController::steerSpeed)
        .field("downforce", &CarController::downforce)
        .field("airResistance", &CarController::airResistance)
        .field("rollingResistance", &CarController::rollingResistance)
        .field("centerOfMassOffset", &CarController::centerOfMassOffset)
        .field("wheelRadius", &CarController::wheelRadius)
        .field("suspensionRestLength", &CarController::suspensionRestLength)
        .field("suspensionStiffness", &CarController::suspensionStiffness)
        .field("suspensionDamping", &CarController::suspensionDamping)
        .field("wheelGrip", &CarController::wheelGrip)
        .field("rearGrip", &CarController::rearGrip)
        .field("rollInfluence", &CarController::rollInfluence)
        .field("autoRightDelay", &CarController::autoRightDelay);
}

void CarController::start() { build(); }

// Checks the car's parts and builds the raycast vehicle; false (logged once) when the car
// cannot drive.
bool CarController::build() {
    if (m_built) return !m_inert;
    m_built = true;
    m_inert = true;
    auto* rb = getComponent<Rigidbody>();
    if (!rb) {
        logComponentError("CarController", object(), "no Rigidbody; the car stays inert");
        return false;
    }
    if (!(rb->mass > 0)) {
        logComponentError("CarController", object(), "Rigidbody mass is not above 0; the car stays inert");
        return false;
    }
    if (int(wheels.size()) != kWheels) {
        logComponentError("CarController", object(),
                          "needs 4 wheels, has " + std::to_string(wheels.size()) + "; the car stays inert");
        return false;
    }
    m_hubs.clear();
    glm::vec3 middle{0};
    for (int i = 0; i < kWheels; ++i) {
        Object* w = wheels[i].get();
        if (!w) {
            logComponentError("CarController", object(),
                              "wheel " + std::to_string(i) + " is missing; the car stays inert");
            return false;
        }
        m_hubs.push_back(transform().inverseTransformPoint(w->transform().position()));
        middle += m_hubs.back();
    }
    middle /= float(kWheels);
    m_body = rb;
    rb->setCenterOfMass(middle + centerOfMassOffset);
    m_vehicle = std::make_unique<RaycastVehicle>(*rb);
    const float weightPerWheel = rb->mass * 9.81f / kWheels;
    for (int i = 0; i < kWheels; ++i) {
        WheelSettings ws;
        ws.connectionPoint = m_hubs[i] + glm::vec3(0, suspensionRestLength, 0);
        ws.suspensionRestLength = suspensionRestLength;
        ws.radius = wheelRadius;
        ws.isFront = i < 2;
        ws.suspensionStiffness = suspensionStiffness;
        ws.dampingRelaxation = suspensionDamping;
        ws.dampingCompression = suspensionDamping * 0.6f;
        ws.frictionSlip = ws.isFront ? wheelGrip : rearGrip;
        ws.rollInfluence = rollInfluence;
        ws.maxSuspensionTravel = suspensionRestLength;
        ws.maxSuspensionForce = weightPerWheel * 6;
        m_vehicle->addWheel(ws);
    }
    if (m_vehicle->wheelCount() != kWheels) {  // the physics layer refused a wheel's settings
        logComponentError("CarController", object(), "wheel settings refused; the car stays inert");
        m_vehicle.reset();
        return false;
    }
    m_inert = false;
    return true;
}

float CarController::forwardSpeed() const {
    if (m_vehicle && m_body) return m_vehicle->speedKmh();
    if (auto* rb = m_body.get()) return glm::dot(rb->velocity(), transform().forward()) * kKmh;
    return 0;
}

float CarController::currentSpeed() const { return std::abs(forwardSpeed()); }

int CarController::groundedWheels() const {
    if (!m_vehicle || !m_body) return 0;
    int n = 0;
    for (int i = 0; i < m_vehicle->wheelCount(); ++i) n += m_vehicle->isGrounded(i) ? 1 : 0;
    return n;
}

void CarController::Move(float steer, float accel, float brake, bool handbrake) {
    m_steer = clamp1(steer);
    m_accel = clamp01(accel);
    m_brake = clamp01(brake);
    m_handbrake = handbrake;
    m_moveSet = true;
}

void CarController::readInput() {
    const DriveControls d = vehicle_input::readDrive(input(world()));
    m_steer = d.steer;
    m_accel = d.accel;
    m_brake = d.brake;
    m_handbrake = d.handbrake;
}

void CarController::fixedUpdate() {
    if (!build() || !m_body) return;
    if (!controlEnabled) {
        m_steer = m_accel = m_brake = 0;
        m_handbrake = false;
    } else if (!m_moveSet) {
        readInput();
    }
    m_moveSet = false;
    applyForces(world().time().fixedDeltaTime);
    rightIfCapsized(world().time().fixedDeltaTime);
}

// A capsized car would end the drive for good; after a while at rest it is lifted a little and
// set upright, keeping its heading.
void CarController::rightIfCapsized(float dt) {
    Rigidbody& rb = *m_body;
    const bool capsized = transform().up().y < 0.5f && glm::length(rb.velocity()) < 1.0f;
    m_capsizedFor = capsized ? m_capsizedFor + dt : 0.0f;
    if (autoRightDelay <= 0 || m_capsizedFor < autoRightDelay) return;
    m_capsizedFor = 0;
    glm::vec3 heading = flat(transform().forward(), flat(transform().up()));
    rb.setVelocity(glm::vec3(0));
    rb.setAngularVelocity(glm::vec3(0));
    transform().setPositionAndRotation(transform().position() + glm::vec3(0, 1.0f, 0),
                                       glm::quatLookAtLH(heading, glm::vec3(0, 1, 0)));
}

// One physics step of steering, engine, brakes and the aerodynamic forces.
void CarController::applyForces(float dt) {
    Rigidbody& rb = *m_body;
    const float kmh = forwardSpeed();
    const float speedFrac = std::clamp(std::abs(kmh) / std::max(topSpeed, 1.0f), 0.0f, 1.0f);

    // Steering narrows with speed and turns at a limited rate, so a tap never snaps the car.
    const float steerLimit = maxSteerAngle + (steerAngleAtTop - maxSteerAngle) * speedFrac;
    const float wanted = m_steer * steerLimit;
    const float maxTurn = steerSpeed * dt;
    m_steerAngle += std::clamp(wanted - m_steerAngle, -maxTurn, maxTurn);
    m_vehicle->setSteering(0, m_steerAngle);
    m_vehicle->setSteering(1, m_steerAngle);

    // The brake pressed at a standstill engages reverse; the accelerator takes it out again. A
    // brake held from motion down to a stop keeps the car standing (in a parking bay, say):
    // let go and press again to reverse.
    if (m_brake <= 0) m_brakeHeldFromMotion = false;
    else if (kmh >= kStandstillKmh && !m_reversing) m_brakeHeldFromMotion = true;
    if (m_accel > 0) m_reversing = false;
    else if (m_brake > 0 && kmh < kStandstillKmh && !m_brakeHeldFromMotion) m_reversing = true;
    else if (m_brake <= 0 && kmh > kStandstillKmh) m_reversing = false;

    float drive = 0;  // newtons along +z, over the driven wheels
    float brakeN = 0;
    if (m_reversing) {
        if (m_brake > 0 && -kmh < reverseSpeed) drive = -engineForce * 0.5f * m_brake;
    } else {
        if (m_accel > 0 && kmh < topSpeed) {
            float curve = 1.0f + (engineForceAtTop - 1.0f) * speedFrac;
            // Fade out over the last 3 % so the car settles at its top speed instead of hunting.
            float fade = std::clamp((topSpeed - kmh) / (topSpeed * 0.03f), 0.0f, 1.0f);
            drive = engineForce * curve * fade * m_accel;
        }
        if (m_brake > 0) brakeN = brakeForce * m_brake;
    }
    if (m_accel <= 0 && m_brake <= 0) brakeN = rollingResistance / kWheels;

    const int firstDriven = allWheelDrive ? 0 : 2;
    const float perWheel = drive / float(kWheels - firstDriven);
    for (int i = 0; i < kWheels; ++i) {
        m_vehicle->applyEngineForce(i, i >= firstDriven ? perWheel : 0.0f);
        float b = brakeN;
        if (m_handbrake && i >= 2) b = std::max(b, handbrakeForce);
        m_vehicle->setBrake(i, b);
    }

    // Air resistance against the motion and downforce into the ground, both growing with v².
    glm::vec3 v = rb.velocity();
    float speed = glm::length(v);
    if (speed > 0.1f) rb.addForce(-v * (airResistance * speed));
    if (groundedWheels() > 0) rb.addForce(-transform().up() * (downforce * speed * speed));
}

void CarController::update() {
    if (m_inert || !m_vehicle || !m_body) return;
    placeWheels();
}

// The visible wheels follow the simulated ones: hub position, spin and steering.
void CarController::placeWheels() {
    for (int i = 0; i < kWheels && i < int(wheels.size()); ++i) {
        if (Object* w = wheels[i].get())
            w->transform().setPositionAndRotation(m_vehicle->wheelPosition(i), m_vehicle->wheelRotation(i));
    }
}

void CarController::onDisable() {
    // A disabled controller leaves the car rolling freely: no engine, no brakes.
    if (!m_vehicle || !m_body) return;
    for (int i = 0; i < m_vehicle->wheelCount(); ++i) {
        m_vehicle->applyEngineForce(i, 0);
        m_vehicle->setBrake(i, 0);
    }
}

}  // namespace ir

// The car physics controller: four wheels on the physics layer's raycast vehicle with
// suspension, grip, steering that narrows with speed, an engine force curve, brakes, a
// handbrake, reverse and a top speed. It reads its controls (vehicle_controls.h: the car panel's
// buttons and the shared joystick axes, which keys and controllers feed) while `controlEnabled`
// is set; cleared, no input is applied and the car coasts.
//
// The car needs a dynamic Rigidbody and its colliders on the same object, and four wheel
// objects (children of the car) in `wheels`: [0] front left, [1] front right, [2] rear left,
// [3] rear right. A wheel object's starting local position is its hub; the controller places
// the wheel objects every frame, spin and steering included, so they carry meshes but no
// colliders. Pressing the brake at a standstill reverses; a brake held while the car comes to a
// stop keeps it standing. Missing wheels, a missing body or a
// mass of zero or less are logged once and the car stays inert.
#pragma once
#include <memory>
#include <vector>

#include "platform/object/reflect.h"
#include "platform/physics/physics.h"

namespace ir {

class CarController : public Behaviour {
    IR_COMPONENT(CarController)
public:
    CarController();
    ~CarController() override;

    // Off until the game gives this car to the player: a level may hold several cars, and
    // only the one being driven may answer the shared panel and keys.
    bool controlEnabled = false;
    std::vector<Handle<Object>> wheels;

    float topSpeed = 150;          // km/h; the engine gives nothing above it
    float reverseSpeed = 30;       // km/h
    float engineForce = 7000;      // N at a standstill, over all driven wheels
    float engineForceAtTop = 0.3f; // fraction of engineForce left just below topSpeed
    bool allWheelDrive = false;    // rear-wheel drive otherwise
    float brakeForce = 2500;       // N per wheel
    float handbrakeForce = 4000;   // N per rear wheel
    float maxSteerAngle = 32;      // degrees at a standstill
    float steerAngleAtTop = 8;     // degrees at topSpeed
    float steerSpeed = 120;        // degrees per second the front wheels turn
    float downforce = 3;           // N per (m/s)², keeps the car planted at speed
    float airResistance = 0.35f;   // N per (m/s)²
    float rollingResistance = 120; // N, while rolling without engine
    // The centre of mass, from the middle of the four wheel hubs; low keeps the car on its wheels.
    glm::vec3 centerOfMassOffset{0, -0.12f, 0.05f};

    float wheelRadius = 0.36f;
    float suspensionRestLength = 0.25f;
    float suspensionStiffness = 30;
    float suspensionDamping = 4.5f;  // relaxation; compression is 0.6 of it
    float wheelGrip = 2.2f;          // friction slip
    float rearGrip = 2.0f;
    float rollInfluence = 0.05f;
    // A car left on its side or roof (nearly still) for this many seconds is set back on its
    // wheels where it lies; 0 or less never.
    float autoRightDelay = 2.5f;

    // Signed forward speed, km/h (negative backwards).
    float forwardSpeed() const;
    // Size of the forward speed, km/h: the car's current speed value.
    float currentSpeed() const;
    // The inputs used in the last physics step: steer -1..1, accel 0..1, brake 0..1, handbrake.
    float steerInput() const { return m_steer; }
    float accelInput() const { return m_accel; }
    float brakeInput() const { return m_brake; }
    bool handbrakeInput() const { return m_handbrake; }
    bool isInert() const { return m_inert; }
    // Wheels touching the ground, 0..4.
    int groundedWheels() const;
    RaycastVehicle* vehicle() const { return m_vehicle.get(); }

    // Drives the car for the next physics step; the autopilot and tests may call it directly
    // instead of using the virtual input (it is ignored while control is disabled).
    void Move(float steer, float accel, float brake, bool handbrake);

    void start() override;
    void fixedUpdate() override;
    void update() override;
    void onDisable() override;

    static void reflect(Reflector<CarController>& r);

private:
    bool build();
    void readInput();
    void applyForces(float dt);
    void placeWheels();
    void rightIfCapsized(float dt);

    std::unique_ptr<RaycastVehicle> m_vehicle;
    Handle<Rigidbody> m_body;
    std::vector<glm::vec3> m_hubs;  // local hub positions of the wheels, taken at start
    bool m_inert = false;
    bool m_built = false;
    bool m_moveSet = false;  // Move() was called since the last step
    float m_steer = 0, m_accel = 0, m_brake = 0;
    bool m_handbrake = false;
    float m_steerAngle = 0;  // current front-wheel angle, degrees
    bool m_reversing = false;
    bool m_brakeHeldFromMotion = false;  // the brake went down while the car was moving forward
    float m_capsizedFor = 0;  // seconds the car has lain on its side or roof
};

}  // namespace ir

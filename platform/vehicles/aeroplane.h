// The aeroplane: a flight controller (throttle; pitch, roll and yaw; lift that holds the plane
// up above its lift speed and fades out towards its stall speed; drag that sets its top speed;
// landing gear on the physics layer's raycast vehicle, so it takes off and lands on wheels),
// its user control (joystick, throttle, keys) and its audio (an engine source whose pitch
// follows throttle and speed, and a wind source that grows with speed).
//
// Speeds of the flight controller are in m/s. Controls: roll right, pitch up (nose up), yaw
// right are positive; throttle runs 0..1.
#pragma once
#include <memory>
#include <vector>

#include "platform/object/reflect.h"
#include "platform/vehicles/vehicle_input.h"
#include "platform/physics/physics.h"

namespace ir {

class AudioSource;
class AudioClip;

class AeroplaneController : public Behaviour {
    IR_COMPONENT(AeroplaneController)
public:
    AeroplaneController();
    ~AeroplaneController() override;

    // The body that flies; looked up on this object at start when not set. Settable at any time
    // (the director hands the controller its body when the plane becomes active). Empty: inert,
    // logged once.
    Handle<Rigidbody> body;
    // Landing gear wheel objects (children of the plane); their starting local positions are the
    // hubs. Any number; none means the plane rests on its colliders.
    std::vector<Handle<Object>> wheels;

    float maxSpeed = 70;          // m/s that full throttle reaches in level flight
    float thrust = 9;             // m/s² of full throttle
    float liftSpeed = 34;         // m/s at which lift carries the full weight
    float stallSpeed = 22;        // m/s below which the wings give no lift
    float throttleRate = 0.5f;    // throttle change per second at full throttle input
    float pitchRate = 45;         // degrees per second at full pitch input
    float rollRate = 90;          // degrees per second at full roll input
    float yawRate = 20;           // degrees per second at full yaw input
    float bankedTurn = 0.6f;      // yaw rate per degree of bank (degrees/s per degree)
    float autoLevel = 0.6f;       // per second: wings level out when no roll is given
    // Per second: with the stick centred the nose eases back to the horizon, so a short pull-up
    // becomes a climb that flattens out instead of one that goes on for ever. The attitude still
    // holds for the moment the stick is let go; only the slow return follows.
    float pitchLevel = 0.35f;
    float controlResponse = 6;    // per second: how fast the rates follow the stick
    float alignment = 2;          // per second: how fast the flight path turns to the nose
    float airBrakeDrag = 3;       // times the normal drag while braking in the air
    float wheelBrakeForce = 6;    // m/s² deceleration of the wheel brakes
    float groundSteer = 25;       // nose-wheel angle at full yaw input, degrees
    float wheelRadius = 0.35f;
    float suspensionRestLength = 0.3f;
    float suspensionStiffness = 40;
    float suspensionDamping = 5;

    // Inputs for the next physics steps; held until changed. Roll, pitch and yaw -1..1;
    // throttleInput -1..1 moves the throttle at throttleRate; brake: wheel and air brakes.
    void Move(float roll, float pitch, float yaw, float throttleInput, bool brake);
    // Sets the throttle (0..1) at once, e.g. from a slider.
    void SetThrottle(float value);
    // Drops every input (disabling the user control does this).
    void ClearInput();

    // Velocity along the nose, m/s.
    float forwardSpeed() const;
    float throttle() const { return m_throttle; }
    // Metres from the plane's origin down to the ground below it (ray cast); infinity over
    // nothing.
    float altitude() const;
    bool isGrounded() const;
    bool isStalled() const;
    float rollInput() const { return m_roll; }
    float pitchInput() const { return m_pitch; }
    float yawInput() const { return m_yaw; }

    void start() override;
    void fixedUpdate() override;
    void update() override;
    static void reflect(Reflector<AeroplaneController>& r);

private:
    bool ensureBody();
    void buildGear(Rigidbody& rb);
    void fly(Rigidbody& rb, float dt);
    void steerOnGround(float dt);
    void placeWheels();

    Handle<Rigidbody> m_gearBody;  // the body the gear was built on
    std::unique_ptr<RaycastVehicle> m_gear;
    std::vector<glm::vec3> m_hubs;
    bool m_hubsTaken = false;
    bool m_warned = false;
    float m_roll = 0, m_pitch = 0, m_yaw = 0, m_throttleInput = 0;
    bool m_brake = false;
    float m_throttle = 0;
};

// Reads the aeroplane's controls every frame (vehicle_controls.h: axes "Horizontal" roll,
// "Pitch", "Yaw", "Throttle" rate; buttons "ThrottleUp", "ThrottleDown", "AirBrake")
// and feeds the flight controller on the same object. Keys and controllers reach it only
// through those names. Disabled, it hands the controller neutral input.
class AeroplaneUserControl : public Behaviour {
    IR_COMPONENT(AeroplaneUserControl)
public:
    bool invertPitch = false;
    // Bound to a throttle slider in the scene: sets the throttle at once (0..1).
    void SetThrottle(float value);

    void update() override;
    void onDisable() override;
    static void reflect(Reflector<AeroplaneUserControl>& r);
};

// Engine and wind sound of the aeroplane, and the stall alarm. The sources are the scene's
// (children of the plane, looping); the component starts them and sets their pitch and volume
// every frame, and plays the alarm only while the plane is stalled in the air. Muting is the
// sources' own flag, so the game can mute them directly or through setMuted.
class AeroplaneAudio : public Behaviour {
    IR_COMPONENT(AeroplaneAudio)
public:
    Handle<AudioSource> engineSource;
    Handle<AudioSource> windSource;
    Handle<AudioSource> alarmSource;  // optional: the stall warning, looped while stalled
    float engineMinPitch = 0.6f;   // idle, standing
    float engineMaxPitch = 1.6f;   // full throttle at top speed
    float engineMinVolume = 0.4f;
    float engineMaxVolume = 1.0f;
    float windMaxVolume = 0.8f;    // at the controller's maxSpeed
    float windMinPitch = 0.7f;
    float windMaxPitch = 1.4f;

    void setMuted(bool muted);
    // The values set on the sources in the last frame.
    float enginePitch() const { return m_enginePitch; }
    float windVolume() const { return m_windVolume; }

    void start() override;
    void update() override;
    static void reflect(Reflector<AeroplaneAudio>& r);

private:
    void updateAlarm(bool stalled);
    float m_enginePitch = 0, m_windVolume = 0;
};

}  // namespace ir

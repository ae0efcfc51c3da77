// Small camera and pointer components: the touch look camera of the robot's shooting mode, an
// orbit camera, the introduction camera, the stop zone that parks the car camera rig, and the
// arrow that points at the active objective.
#pragma once

#include "platform/object/sequence.h"
#include "platform/object/reflect.h"
#include "platform/physics/physics.h"
#include "platform/vehicles/car_camera_rig.h"
#include "platform/vehicles/look_input.h"

namespace avatars {

class SmoothMouseLook : public ir::Behaviour {
    IR_COMPONENT(SmoothMouseLook)
public:
    float sensitivity = 4;
    float sensitivityAmt = 4;
    float minimumY = -85;
    float maximumY = 85;
    float rotationX = 0;  // yaw relative to originalRotation
    float rotationY = 0;  // pitch, positive looks up
    glm::quat xQuaternion{1, 0, 0, 0};
    glm::quat yQuaternion{1, 0, 0, 0};
    float inputY = 0;
    float horizontalDelta = 0;
    float smoothSpeed = 0.35f;  // fraction per frame at 60 frames per second
    float playerMovedTime = 0;
    glm::quat originalRotation{1, 0, 0, 0};
    ir::Handle<ir::Object> myTransform;
    float recoilX = 0;
    float recoilY = 0;
    bool dzAiming = false;  // input ignored (the first second after each enable)
    bool invertVerticalLook = false;
    bool thirdPerson = false;  // angles computed, camera left alone
    bool tpIdleCamRotate = false;

    void onEnable() override;
    void onDisable() override;
    void update() override;
    void EnableTouch();
    // Remainder with the sign of `angle` (so it wraps at full turns), then clamped.
    static float ClampAngle(float angle, float min, float max);
    static void reflect(ir::Reflector<SmoothMouseLook>& r);

private:
    ir::Handle<ir::LookInput> InputComponent;
    [[maybe_unused]] ir::Handle<ir::Object> playerObj;  // read by nothing
    float minimumX = -360;
    float maximumX = 360;
};

class OrbitCam_Simple : public ir::Behaviour {
    IR_COMPONENT(OrbitCam_Simple)
public:
    ir::Handle<ir::Object> target;
    float distance = 10;
    float xSpeed = 250;
    float ySpeed = 120;
    float yMinLimit = -20;
    float yMaxLimit = 80;

    void start() override;
    void lateUpdate() override;
    static void reflect(ir::Reflector<OrbitCam_Simple>& r);

    float orbitX() const { return x; }
    float orbitY() const { return y; }

private:
    // One wrap at most each way, then clamped: a start pitch read as 350 clamps to the top.
    static float ClampAngle(float angle, float min, float max);
    float x = 0;
    float y = 0;
};

class RotatingCamScript : public ir::Behaviour {
    IR_COMPONENT(RotatingCamScript)
public:
    ir::Handle<ir::Object> mainCamera;
    ir::Handle<ir::Object> rotatingCamera;
    ir::Handle<ir::Object> target;

    void start() override;
    void update() override;
    ir::Sequence DeActivationDelay();
    static void reflect(ir::Reflector<RotatingCamScript>& r);
};

class StopCam : public ir::Behaviour {
    IR_COMPONENT(StopCam)
public:
    ir::Handle<ir::CarCameraRig> car_cam;
    ir::Handle<ir::Object> camTarget;

    void onTriggerEnter(ir::Collider& other) override;
    void onTriggerExit(ir::Collider& other) override;
    static void reflect(ir::Reflector<StopCam>& r);
};

class ArrowLookAt : public ir::Behaviour {
    IR_COMPONENT(ArrowLookAt)
public:
    void fixedUpdate() override;
    static void reflect(ir::Reflector<ArrowLookAt>&) {}
};

}  // namespace avatars

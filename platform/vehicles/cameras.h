// General camera rigs: the follow camera (behind and above a target, damped) and the auto
// camera rig (follows a target and swings round to the target's heading, used for the
// aeroplane). Both move in the after-frame phase.
#pragma once
#include "platform/object/reflect.h"

namespace ir {

class FollowCamera : public Behaviour {
    IR_COMPONENT(FollowCamera)
public:
    Handle<Object> target;
    float distance = 4;        // metres behind the target, along its heading
    float height = 1.6f;       // metres above the target
    float damping = 5;         // per second, for the position
    float rotationDamping = 3; // per second, for swinging round to the target's heading
    float lookHeight = 0.3f;   // the point looked at, above the target
    bool avoidWalls = true;    // pull in front of a wall between the target and the camera

    void SetTarget(Handle<Object> t);
    void onEnable() override;
    void lateUpdate() override;
    static void reflect(Reflector<FollowCamera>& r);

private:
    void follow(float dt);
    float m_yaw = 0;
    glm::vec3 m_rel{0};
    glm::vec3 m_placed{0};  // where this camera put itself last frame
    bool m_haveYaw = false;
    bool m_haveRel = false;
};

class AutoCameraRig : public Behaviour {
    IR_COMPONENT(AutoCameraRig)
public:
    Handle<Object> target;
    float moveSpeed = 4;         // per second: how fast the camera settles into its offset
    float turnSpeed = 1.5f;      // per second: how fast it swings round to the target's heading
    float rollSpeed = 0.2f;      // per second: how much of the target's bank it takes up
    bool followTilt = true;      // take up the target's pitch too
    glm::vec3 offset{0, 2, -9};  // camera position relative to the rig, in the rig's frame
    float lookDistance = 12;     // metres ahead of the target the camera looks

    void SetTarget(Handle<Object> t);
    void onEnable() override;
    void lateUpdate() override;
    static void reflect(Reflector<AutoCameraRig>& r);

private:
    glm::quat m_heading{1, 0, 0, 0};
    glm::vec3 m_rel{0};
    bool m_haveHeading = false;
    bool m_haveRel = false;
};

}  // namespace ir

// The third-person character: a capsule body that walks and turns towards the wanted
// direction, checks for ground under its feet, jumps, and feeds its animator the walk
// parameters "Forward" (0..1), "Turn" (-1..1), "OnGround" (bool) and "Jump" (vertical speed).
// Its user control reads the joystick axes ("Horizontal", "Vertical") and the "Jump" button
// (vehicle_controls.h; keys and controllers come through them) and moves the character relative
// to the camera; with `horizontalInput` cleared the horizontal axis reads 0 (forward and back
// only, the camera steers).
//
// The character needs a dynamic Rigidbody and a CapsuleCollider on its object; the character
// freezes the body's rotation and turns it itself. Without them it is logged once and inert.
#pragma once
#include "platform/object/reflect.h"
#include "platform/physics/physics.h"

namespace ir {

class Animator;

class ThirdPersonCharacter : public Behaviour {
    IR_COMPONENT(ThirdPersonCharacter)
public:
    float walkSpeed = 4.5f;        // m/s at full input
    float acceleration = 20;       // m/s² towards the wanted ground velocity
    float turnSpeed = 540;         // degrees per second at a standstill
    float movingTurnSpeed = 300;   // degrees per second at full speed
    float jumpSpeed = 5;           // m/s upwards
    float groundCheckDistance = 0.2f;  // metres below the capsule's bottom
    float airControl = 0.3f;       // fraction of the acceleration while airborne
    float gravityMultiplier = 1.5f;

    // World-space wanted move (length 0..1 counts; y ignored), and a jump request.
    void Move(glm::vec3 move, bool jump);

    bool isGrounded() const { return m_grounded; }
    glm::vec3 groundNormal() const { return m_groundNormal; }
    float forwardAmount() const { return m_forward; }
    float turnAmount() const { return m_turn; }

    void start() override;
    void fixedUpdate() override;
    void update() override;
    static void reflect(Reflector<ThirdPersonCharacter>& r);

private:
    bool ensureParts();
    void checkGround();
    void turn(float dt);
    void walk(float dt);
    void updateAnimator();

    Handle<Rigidbody> m_body;
    Handle<CapsuleCollider> m_capsule;
    bool m_inert = false;
    bool m_checked = false;
    glm::vec3 m_move{0};
    bool m_jump = false;
    bool m_grounded = false;
    glm::vec3 m_groundNormal{0, 1, 0};
    float m_forward = 0, m_turn = 0;
    float m_lastJumpTime = -1;
};

class ThirdPersonUserControl : public Behaviour {
    IR_COMPONENT(ThirdPersonUserControl)
public:
    // The camera the joystick is relative to; when empty, the world's axes.
    Handle<Object> cameraTransform;
    // Cleared: the horizontal axis reads 0.
    bool horizontalInput = true;

    // The world-space move computed in the last frame.
    glm::vec3 lastMove() const { return m_move; }

    void update() override;
    void onDisable() override;
    static void reflect(Reflector<ThirdPersonUserControl>& r);

private:
    glm::vec3 m_move{0};
    bool m_backHeld = false;     // the back input was held last frame
    glm::vec3 m_backFwd{0, 0, 1};  // the camera's forward when it was pressed
};

}  // namespace ir

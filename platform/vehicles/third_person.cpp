// The third-person character and its user control.
#include "platform/vehicles/third_person.h"

#include "platform/anim/anim.h"
#include "platform/vehicles/vehicle_input.h"
#include "platform/vehicles/vehicle_controls.h"
#include "platform/vehicles/vehicle_util.h"

namespace ir {

using namespace vehicle_detail;

namespace {
constexpr float kJumpCooldown = 0.3f;  // seconds before the ground check trusts the ground again
constexpr float kRayLift = 0.1f;       // the ground ray starts this far inside the capsule
}  // namespace

void ThirdPersonCharacter::reflect(Reflector<ThirdPersonCharacter>& r) {
    r.field("walkSpeed", &ThirdPersonCharacter::walkSpeed)
        .field("acceleration", &ThirdPersonCharacter::acceleration)
        .field("turnSpeed", &ThirdPersonCharacter::turnSpeed)
        .field("movingTurnSpeed", &ThirdPersonCharacter::movingTurnSpeed)
        .field("jumpSpeed", &ThirdPersonCharacter::jumpSpeed)
        .field("groundCheckDistance", &ThirdPersonCharacter::groundCheckDistance)
        .field("airControl", &ThirdPersonCharacter::airControl)
        .field("gravityMultiplier", &ThirdPersonCharacter::gravityMultiplier);
}

void ThirdPersonCharacter::start() { ensureParts(); }

// The body and capsule; the body turns only about the vertical (the character turns it) and
// the capsule slides without friction so it neither sticks to walls nor drags on the ground.
bool ThirdPersonCharacter::ensureParts() {
    if (m_checked) return !m_inert;
    m_checked = true;
    auto* rb = getComponent<Rigidbody>();
    auto* capsule = getComponent<CapsuleCollider>();
    if (!rb || !capsule || !(rb->mass > 0)) {
        logComponentError("ThirdPersonCharacter", object(),
                          !rb ? "no Rigidbody; the character stays inert"
                              : !capsule ? "no CapsuleCollider; the character stays inert"
                                         : "Rigidbody mass is not above 0; the character stays inert");
        m_inert = true;
        return false;
    }
    m_body = rb;
    m_capsule = capsule;
    rb->freezeRotation = false;
    rb->freezeRotationX = true;
    rb->freezeRotationZ = true;
    rb->freezeRotationY = false;
    capsule->friction = 0;
    return true;
}

void ThirdPersonCharacter::Move(glm::vec3 move, bool jump) {
    move.y = 0;
    if (!std::isfinite(move.x) || !std::isfinite(move.z)) move = glm::vec3(0);
    float len = glm::length(move);
    m_move = len > 1 ? move / len : move;
    m_jump = m_jump || jump;
}

void ThirdPersonCharacter::fixedUpdate() {
    if (!ensureParts() || !m_body || !m_capsule) return;
    const float dt = world().time().fixedDeltaTime;
    checkGround();
    turn(dt);
    walk(dt);
}

// A short ray down from just inside the capsule's bottom, skipping the character's own shapes.
void ThirdPersonCharacter::checkGround() {
    Rigidbody& rb = *m_body;
    if (world().time().time - m_lastJumpTime < kJumpCooldown && rb.velocity().y > 0) {
        m_grounded = false;
        return;
    }
    const CapsuleCollider& c = *m_capsule;
    glm::vec3 bottom = transform().transformPoint(c.center) - glm::vec3(0, c.height * 0.5f, 0);
    glm::vec3 origin = bottom + glm::vec3(0, kRayLift, 0);
    m_grounded = false;
    m_groundNormal = {0, 1, 0};
    for (auto& hit : Physics::raycastAll(world(), origin, {0, -1, 0}, kRayLift + groundCheckDistance)) {
        Collider* col = hit.collider.get();
        if (!col || col->attachedRigidbody() == &rb) continue;
        m_grounded = true;
        m_groundNormal = hit.normal;
        break;
    }
}

// Turns towards the wanted direction at a rate that falls as the character speeds up.
void ThirdPersonCharacter::turn(float dt) {
    Rigidbody& rb = *m_body;
    float amount = glm::length(m_move);
    float diff = 0;
    if (amount > 0.05f) diff = deltaAngle(yawOf(flat(transform().forward())), yawOf(m_move));
    m_turn = std::clamp(diff / 90.0f, -1.0f, 1.0f);
    m_forward = amount * std::max(0.0f, std::cos(glm::radians(diff)));
    float rate = turnSpeed + (movingTurnSpeed - turnSpeed) * m_forward;
    float yawRate = std::clamp(diff / dt, -rate, rate);  // degrees per second, no overshoot
    glm::vec3 w = rb.angularVelocity();
    rb.setAngularVelocity({w.x, glm::radians(yawRate), w.z});
}

// Eases the ground velocity towards the wanted one; jumps; extra gravity in the air.
void ThirdPersonCharacter::walk(float dt) {
    Rigidbody& rb = *m_body;
    glm::vec3 v = rb.velocity();
    glm::vec3 want = m_move * walkSpeed;
    glm::vec3 change{want.x - v.x, 0, want.z - v.z};
    float maxChange = acceleration * dt * (m_grounded ? 1.0f : airControl);
    float len = glm::length(change);
    if (len > maxChange) change *= maxChange / len;
    if (m_jump && m_grounded) {
        change.y = jumpSpeed - v.y;
        m_lastJumpTime = float(world().time().time);
        m_grounded = false;
    }
    m_jump = false;
    rb.addForce(change, ForceMode::VelocityChange);
    if (!m_grounded && gravityMultiplier > 1)
        rb.addForce(Physics::gravity(world()) * (gravityMultiplier - 1), ForceMode::Acceleration);
}

void ThirdPersonCharacter::update() {
    if (m_inert) return;
    updateAnimator();
}

void ThirdPersonCharacter::updateAnimator() {
    Animator* a = object().getComponentInChildren<Animator>();
    if (!a) return;
    if (a->hasParameter("Forward")) a->setFloat("Forward", m_forward);
    if (a->hasParameter("Turn")) a->setFloat("Turn", m_turn);
    if (a->hasParameter("OnGround")) a->setBool("OnGround", m_grounded);
    if (a->hasParameter("Jump") && m_body) a->setFloat("Jump", m_grounded ? 0.0f : m_body->velocity().y);
}

// --- user control ------------------------------------------------------------------------------

void ThirdPersonUserControl::reflect(Reflector<ThirdPersonUserControl>& r) {
    r.field("cameraTransform", &ThirdPersonUserControl::cameraTransform)
        .field("horizontalInput", &ThirdPersonUserControl::horizontalInput);
}

void ThirdPersonUserControl::update() {
    auto* c = getComponent<ThirdPersonCharacter>();
    if (!c) return;
    const WalkControls w = vehicle_input::readWalk(input(world()));
    const float h = horizontalInput ? w.horizontal : 0.0f, v = w.vertical;
    glm::vec3 fwd{0, 0, 1}, right{1, 0, 0};
    if (Object* cam = cameraTransform.get()) {
        fwd = flat(cam->transform().forward(), flat(cam->transform().up()));
        right = glm::vec3(fwd.z, 0, -fwd.x);
    }
    // Walking back towards a camera that swings round behind the character would turn "back"
    // with the camera, and the character would spin on the spot: while back is held, the
    // directions stay those of the moment it was pressed, so the character turns round once
    // and walks away along them. Only with the camera steering (horizontal input on); in the
    // aiming mode the character faces the camera and steps back.
    if (v < 0 && horizontalInput) {
        if (!m_backHeld) m_backFwd = fwd;
        m_backHeld = true;
        fwd = m_backFwd;
        right = glm::vec3(fwd.z, 0, -fwd.x);
    } else {
        m_backHeld = false;
    }
    m_move = fwd * v + right * h;
    c->Move(m_move, w.jump);
}

void ThirdPersonUserControl::onDisable() {
    m_move = glm::vec3(0);
    m_backHeld = false;
    if (auto* c = getComponent<ThirdPersonCharacter>()) c->Move(glm::vec3(0), false);
}

}  // namespace ir

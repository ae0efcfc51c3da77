// The follow camera and the auto camera rig.
#include "platform/vehicles/cameras.h"

#include "platform/vehicles/vehicle_util.h"

namespace ir {

using namespace vehicle_detail;

void FollowCamera::reflect(Reflector<FollowCamera>& r) {
    r.field("target", &FollowCamera::target)
        .field("distance", &FollowCamera::distance)
        .field("height", &FollowCamera::height)
        .field("damping", &FollowCamera::damping)
        .field("rotationDamping", &FollowCamera::rotationDamping)
        .field("lookHeight", &FollowCamera::lookHeight)
        .field("avoidWalls", &FollowCamera::avoidWalls)
        .method("SetTarget", &FollowCamera::SetTarget);
}

// The camera swings round to the target's heading at rotationDamping and settles into its
// offset at `damping`; the target's own motion is followed exactly (no lag at speed, no judder
// from a body moved at the physics rate).
void FollowCamera::SetTarget(Handle<Object> t) {
    target = t;
    m_haveRel = false;
}

// Switched back on after another camera script moved it, it eases back from where it is.
// Switched on for the first time, it takes its place at once: the frame it is first drawn in
// comes before its first after-frame step, and would show wherever the scene left it.
void FollowCamera::onEnable() {
    m_haveRel = false;
    if (!m_haveYaw) follow(0);
}

void FollowCamera::lateUpdate() { follow(world().time().deltaTime); }

void FollowCamera::follow(float dt) {
    Object* t = target.get();
    if (!t) return;
    const Transform& tt = t->transform();
    const float want = yawOf(flat(tt.forward()));
    const bool first = !m_haveYaw;
    m_yaw = first ? want : m_yaw + deltaAngle(m_yaw, want) * damp(rotationDamping, dt);
    m_haveYaw = true;
    const glm::vec3 wantedRel = -dirOfYaw(m_yaw) * distance + glm::vec3(0, height, 0);
    if (!m_haveRel) {
        m_rel = first ? wantedRel : transform().position() - tt.position();
    } else {
        // Someone else moved the camera since the last frame (a shake): ease back from there.
        m_rel += transform().position() - m_placed;
        m_rel += (wantedRel - m_rel) * damp(damping, dt);
    }
    m_haveRel = true;
    m_placed = tt.position() + m_rel;
    if (avoidWalls)
        m_placed =
            unobstructed(world(), tt.position() + glm::vec3(0, lookHeight, 0), m_placed, 0.3f);
    transform().setPosition(m_placed);
    transform().lookAt(tt.position() + glm::vec3(0, lookHeight, 0));
}

void AutoCameraRig::reflect(Reflector<AutoCameraRig>& r) {
    r.field("target", &AutoCameraRig::target)
        .field("moveSpeed", &AutoCameraRig::moveSpeed)
        .field("turnSpeed", &AutoCameraRig::turnSpeed)
        .field("rollSpeed", &AutoCameraRig::rollSpeed)
        .field("followTilt", &AutoCameraRig::followTilt)
        .field("offset", &AutoCameraRig::offset)
        .field("lookDistance", &AutoCameraRig::lookDistance)
        .method("SetTarget", &AutoCameraRig::SetTarget);
}

void AutoCameraRig::SetTarget(Handle<Object> t) {
    target = t;
    m_haveHeading = false;
    m_haveRel = false;
}

// Switched on with a new target, it takes its place at once: the frame it is first drawn in
// comes before its first after-frame step, and would show wherever the scene left it.
void AutoCameraRig::onEnable() {
    if (!m_haveRel) lateUpdate();
}

// The rig keeps a heading that eases towards the target's (yaw always, pitch when followTilt,
// a share of the bank), and sits at `offset` in that heading's frame.
void AutoCameraRig::lateUpdate() {
    Object* t = target.get();
    if (!t) return;
    const Transform& tt = t->transform();
    const float dt = world().time().deltaTime;
    glm::vec3 fwd = tt.forward();
    if (!followTilt) fwd = flat(fwd, flat(m_heading * glm::vec3(0, 0, 1)));
    fwd = glm::normalize(fwd);
    // Straight up or down (a loop) the world's up gives no frame; the target's own up does.
    glm::vec3 up = std::abs(fwd.y) > 0.95f ? tt.up() : glm::vec3(0, 1, 0);
    glm::quat wanted = glm::quatLookAtLH(fwd, up);
    if (rollSpeed > 0) {
        float roll = glm::radians(eulerFromQuat(tt.rotation()).z);
        if (roll > glm::pi<float>()) roll -= glm::two_pi<float>();
        wanted = wanted * glm::angleAxis(roll * std::clamp(rollSpeed, 0.0f, 1.0f), glm::vec3(0, 0, 1));
    }
    if (!m_haveHeading) {
        m_heading = wanted;
        m_haveHeading = true;
    } else {
        m_heading = glm::slerp(m_heading, wanted, damp(turnSpeed, dt));
    }
    // The offset from the target eases towards the wanted one; the target's own motion is
    // followed exactly, so a fast plane does not leave the camera behind.
    glm::vec3 wantedRel = m_heading * offset;
    if (!m_haveRel) {
        m_rel = wantedRel;
        m_haveRel = true;
    } else {
        m_rel += (wantedRel - m_rel) * damp(moveSpeed, dt);
    }
    transform().setPosition(tt.position() + m_rel);
    transform().lookAt(tt.position() + m_heading * glm::vec3(0, 0, lookDistance), m_heading * glm::vec3(0, 1, 0));
}

}  // namespace ir

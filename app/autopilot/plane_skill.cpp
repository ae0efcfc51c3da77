// Flying an aeroplane: a take-off run, then bank-to-turn towards the next point while the pitch
// holds that point's height, and a glide down to the objective (a runway's landing zone or a
// ring). Route points give the heights to fly at; the objective itself is approached on a
// shallow glide path along the landing zone's centre line.
#include <algorithm>
#include <cmath>

#include "app/autopilot/skills.h"
#include "avatars/cargo_plane.h"
#include "core/game_manager.h"
#include "core/vehicle_kind.h"
#include "platform/input/input.h"
#include "platform/vehicles/aeroplane.h"
#include "platform/vehicles/vehicle_input.h"

namespace autopilot {
using namespace ir;
namespace vi = vehicle_input;

namespace {
constexpr float kRotateSpeed = 38;    // m/s at which the nose comes up on the runway
constexpr float kApproachSpeed = 33;  // m/s on the final glide
constexpr float kGlideSlope = 0.07f;  // height lost per metre on the final glide
// The glide reaches the ground this far before the aim point (a landing zone's far end).
constexpr float kFlareDistance = 300;
// How far from a landing zone the plane throttles back to its approach speed.
constexpr float kSlowDownRange = 700;
// How far ahead along the landing zone's centre line the final approach steers.
constexpr float kLineUpAhead = 250;

// On the final approach the plane steers for a point on the landing zone's centre line a little
// ahead of where it is abeam, so it lines up with the runway long before touchdown and rolls out
// along it. Steering for the zone's aim point itself swings the nose towards it as the plane
// passes abeam of it, near the ground, and the plane touches down sideways and ground-loops.
glm::vec3 centreLinePoint(const glm::vec3& plane, const glm::vec3& heading, const glm::vec3& aim,
                          const Transform& zone) {
    glm::vec3 axis = zone.forward();
    axis.y = 0;
    if (glm::length(axis) < 1e-3f) return aim;
    axis = glm::normalize(axis);
    if (glm::dot(axis, heading) < 0) axis = -axis;  // the way the plane lands along the zone
    const float along = glm::dot(plane - aim, axis);  // negative before the aim point
    return aim + axis * (along + kLineUpAhead);
}

// How far the plane still has to fly along the landing zone's centre line to a touchdown point
// a little inside the zone's near end (the zone's box lies along its marker's z axis).
float distanceToTouchdown(const glm::vec3& plane, const glm::vec3& heading, const Transform& zone) {
    const auto* box = zone.object().getComponent<BoxCollider>();
    const float halfLength = box ? box->size.z * 0.5f : 0.0f;
    glm::vec3 axis = zone.forward();
    axis.y = 0;
    if (glm::length(axis) < 1e-3f) return 0;
    axis = glm::normalize(axis);
    if (glm::dot(axis, heading) < 0) axis = -axis;
    const glm::vec3 touchdown = zone.position() - axis * (halfLength * 0.6f);
    return std::max(0.0f, glm::dot(touchdown - plane, axis));
}

// The landing zone the plane is to land in, or null when the objective is something else.
const Transform* landingZone(core::GameManager& gm) {
    Object* marker = gm.activeObjective.get();
    return marker && marker->getComponent<avatars::ActivateLanding>() ? &marker->transform() : nullptr;
}

class PlaneSkill : public Skill {
public:
    bool handles(const Object& v) const override { return core::vehicleKindOf(v) == core::VehicleKind::Aeroplane; }
    float passRadius() const override { return 60; }

    void drive(Object& plane, const Goal& goal, core::GameManager& gm, float) override {
        auto& ctl = *plane.getComponent<AeroplaneController>();
        const Transform& t = plane.transform();
        const glm::vec3 pos = t.position(), fwd = t.forward(), right = t.right();
        const float dist = flatDistance(pos, goal.point);
        const Transform* landing = landingZone(gm);
        const Transform* zone = goal.finalGoal ? landing : nullptr;
        const glm::vec3 steerFor = zone ? centreLinePoint(pos, fwd, goal.point, *zone) : goal.point;
        const float turn = turnAngle(yawOf(fwd), yawOf(steerFor - pos));
        const float speed = ctl.forwardSpeed();
        const float pitch = glm::degrees(std::asin(std::clamp(fwd.y, -1.0f, 1.0f)));  // nose up +
        const float bank = glm::degrees(std::asin(std::clamp(-right.y, -1.0f, 1.0f)));  // right wing down +

        float wantThrottle = 1, wantPitch = 0, wantBank = 0, yaw = 0;
        if (ctl.isGrounded() && speed < kRotateSpeed) {
            yaw = std::clamp(turn / 10.0f, -1.0f, 1.0f);  // nose wheel
        } else {
            float height = goal.point.y;
            // A low route point, or the last few hundred metres before a landing zone, are the
            // start of the approach: slow down there.
            const bool approaching = goal.point.y < 40 || (landing && flatDistance(pos, landing->position()) < kSlowDownRange);
            if (!goal.finalGoal && approaching) wantThrottle = speed > 45 ? 0.0f : 0.5f;
            if (goal.finalGoal) {
                // Glide down to the goal; level off over it. Into a landing zone the glide reaches
                // the ground just inside the zone's near end.
                const float toGround = zone ? distanceToTouchdown(pos, fwd, *zone) : std::max(0.0f, dist - kFlareDistance);
                height = goal.point.y + 2.0f + toGround * kGlideSlope;
                wantThrottle = speed > kApproachSpeed ? 0.0f : 0.55f;
            }
            const float climb = glm::dot(ctl.body ? ctl.body->velocity() : glm::vec3(0), glm::vec3(0, 1, 0));
            const float gain = zone ? 0.45f : 0.3f;  // a landing keeps to its glide path firmly
            wantPitch = std::clamp((height - pos.y) * gain - climb * 0.15f, -15.0f, 16.0f);
            if (ctl.isGrounded()) wantPitch = 9;
            // Firm towards route points and rings (a winding ring course needs it), gentle on
            // the final approach, where a steep bank near the ground swings the landing aside.
            wantBank = std::clamp(turn * (goal.finalGoal ? 1.3f : 2.0f), -40.0f, 40.0f);
            if (pos.y - goal.point.y < 8 && goal.finalGoal) wantBank = std::clamp(wantBank, -10.0f, 10.0f);
        }
        const float roll = std::clamp((wantBank - bank) / 20.0f, -1.0f, 1.0f);
        const float pitchIn = std::clamp((wantPitch - pitch) / 12.0f, -1.0f, 1.0f);
        const float throttleIn = std::clamp((wantThrottle - ctl.throttle()) * 4.0f, -1.0f, 1.0f);
        input(world()).setAxis(vi::kHorizontal, roll);
        input(world()).setAxis(vi::kPitch, pitchIn);
        input(world()).setAxis(vi::kYaw, yaw);
        input(world()).setAxis(vi::kThrottle, throttleIn);
    }

    void release() override {
        for (const char* a : {vi::kHorizontal, vi::kPitch, vi::kYaw, vi::kThrottle})
            input(world()).setAxis(a, 0);
    }
};
}  // namespace

std::unique_ptr<Skill> makePlaneSkill() { return std::make_unique<PlaneSkill>(); }

}  // namespace autopilot

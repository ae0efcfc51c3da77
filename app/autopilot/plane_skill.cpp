// Flying an aeroplane: a take-off run, then bank-to-turn towards the next point while the pitch
// holds that point's height, and a glide down to the objective (a runway's landing zone or a
// ring). Route points give the heights to fly at; the objective itself is approached on a
// shallow glide path.
#include <algorithm>
#include <cmath>

#include "app/autopilot/skills.h"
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

class PlaneSkill : public Skill {
public:
    bool handles(const Object& v) const override { return core::vehicleKindOf(v) == core::VehicleKind::Aeroplane; }
    float passRadius() const override { return 60; }

    void drive(Object& plane, const Goal& goal, core::GameManager&, float) override {
        auto& ctl = *plane.getComponent<AeroplaneController>();
        const Transform& t = plane.transform();
        const glm::vec3 pos = t.position(), fwd = t.forward(), right = t.right();
        const float dist = flatDistance(pos, goal.point);
        const float turn = turnAngle(yawOf(fwd), yawOf(goal.point - pos));
        const float speed = ctl.forwardSpeed();
        const float pitch = glm::degrees(std::asin(std::clamp(fwd.y, -1.0f, 1.0f)));  // nose up +
        const float bank = glm::degrees(std::asin(std::clamp(-right.y, -1.0f, 1.0f)));  // right wing down +

        float wantThrottle = 1, wantPitch = 0, wantBank = 0, yaw = 0;
        if (ctl.isGrounded() && speed < kRotateSpeed) {
            yaw = std::clamp(turn / 10.0f, -1.0f, 1.0f);  // nose wheel
        } else {
            float height = goal.point.y;
            // A low route point is the start of the approach: slow down there.
            if (!goal.finalGoal && goal.point.y < 40) wantThrottle = speed > 45 ? 0.0f : 0.5f;
            if (goal.finalGoal) {
                // Glide down to the goal; level off over it.
                height = goal.point.y + 2.0f + std::max(0.0f, dist - kFlareDistance) * kGlideSlope;
                wantThrottle = speed > kApproachSpeed ? 0.1f : 0.55f;
            }
            const float climb = glm::dot(ctl.body ? ctl.body->velocity() : glm::vec3(0), glm::vec3(0, 1, 0));
            wantPitch = std::clamp((height - pos.y) * 0.3f - climb * 0.15f, -15.0f, 16.0f);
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

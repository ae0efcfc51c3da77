// Walking the robot: the joystick axes, turned into the camera's frame as the robot's user
// control reads them.
#include <algorithm>

#include "app/autopilot/skills.h"
#include "core/vehicle_kind.h"
#include "platform/input/input.h"
#include "platform/vehicles/third_person.h"
#include "platform/vehicles/vehicle_input.h"

namespace autopilot {
using namespace ir;

namespace {
// Holds no state between frames: drive either writes both axes or lets go of both, so neither is
// left over from the previous direction.
class RobotSkill : public Skill {
public:
    bool handles(const Object& v) const override { return core::vehicleKindOf(v) == core::VehicleKind::Robot; }
    float passRadius() const override { return 1.5f; }

    void drive(Object& robot, const Goal& goal, core::GameManager&, float) override {
        glm::vec3 to = goal.point - robot.transform().position();
        to.y = 0;
        const float dist = glm::length(to);
        // Only the objective itself is a place to stop. A waypoint keeps full speed and is dropped
        // by the route at passRadius, 1.5 m.
        if (goal.finalGoal && dist < 0.4f) {
            release();
            return;
        }
        // The floor on the divisor keeps a robot standing exactly on the point from dividing by
        // zero; the direction is then zero and so are both axes.
        glm::vec3 dir = to / std::max(dist, 1e-4f);
        // The user control moves along the camera's flat forward and right.
        glm::vec3 fwd{0, 0, 1};
        auto* tpu = robot.getComponent<ThirdPersonUserControl>();
        if (Object* cam = tpu->cameraTransform.get()) {
            fwd = cam->transform().forward();
            fwd.y = 0;
            // A camera looking straight down has no flat forward to normalize, so world +z stands
            // in.
            if (glm::length(fwd) < 1e-3f) fwd = {0, 0, 1};
            fwd = glm::normalize(fwd);
        }
        // Forward turned a quarter to the right: forward (0, 0, 1) gives right (1, 0, 0).
        const glm::vec3 right{fwd.z, 0, -fwd.x};
        // Slows over the last 1.5 m: 0.9 m out gives 0.6. Below 0.525 m the floor of 0.35 keeps
        // the robot walking until the 0.4 m stop.
        const float speed = goal.finalGoal ? std::clamp(dist / 1.5f, 0.35f, 1.0f) : 1.0f;
        input(world()).setAxis(vehicle_input::kVertical, glm::dot(dir, fwd) * speed);
        input(world()).setAxis(vehicle_input::kHorizontal, glm::dot(dir, right) * speed);
    }

    void release() override {
        input(world()).setAxis(vehicle_input::kVertical, 0);
        input(world()).setAxis(vehicle_input::kHorizontal, 0);
    }
};
}  // namespace

std::unique_ptr<Skill> makeRobotSkill() { return std::make_unique<RobotSkill>(); }

}  // namespace autopilot

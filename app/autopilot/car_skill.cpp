// Driving a car: steering towards the next point, a speed that drops for sharp turns and for the
// final stop, brakes, and the handbrake once stopped in the bay. A car that makes no headway
// backs up for a moment and tries again.
#include <algorithm>
#include <cmath>

#include "app/autopilot/skills.h"
#include "core/vehicle_kind.h"
#include "platform/input/input.h"
#include "platform/vehicles/car_controller.h"
#include "platform/vehicles/vehicle_input.h"

namespace autopilot {
using namespace ir;
namespace vi = vehicle_input;

namespace {
constexpr float kCruise = 60;      // km/h on open road
constexpr float kTurnSpeed = 28;   // km/h through a sharp turn
constexpr float kStuckTime = 2.5f; // seconds without headway before backing up
constexpr float kBackUpTime = 1.5f;

class CarSkill : public Skill {
public:
    bool handles(const Object& v) const override { return core::vehicleKindOf(v) == core::VehicleKind::Car; }
    float passRadius() const override { return 7; }

    void drive(Object& car, const Goal& goal, core::GameManager&, float dt) override {
        auto& ctl = *car.getComponent<CarController>();
        const Transform& t = car.transform();
        const float dist = flatDistance(t.position(), goal.point);
        const float turn = turnAngle(yawOf(t.forward()), yawOf(goal.point - t.position()));
        const float speed = ctl.forwardSpeed();

        if (backingUp > 0) {
            backingUp -= dt;
            set(-turn > 0 ? 1.0f : -1.0f, -1, false);  // reverse with the wheel turned the other way
            return;
        }
        float wanted = std::abs(turn) > 35 ? kTurnSpeed : kCruise;
        if (goal.finalGoal) wanted = std::min(wanted, std::max(0.0f, (dist - 1.0f) * 3.5f));
        if (goal.finalGoal && dist < 2.0f) {
            // In the bay: stop and hold.
            set(0, std::abs(speed) > 1 ? -1.0f : 0.0f, std::abs(speed) <= 1);
            stuckFor = 0;
            return;
        }
        float pedal = 0;
        if (speed < wanted - 2) pedal = std::clamp((wanted - speed) / 10.0f, 0.3f, 1.0f);
        else if (speed > wanted + 4) pedal = -std::clamp((speed - wanted) / 15.0f, 0.3f, 1.0f);
        if (speed < 0.5f && pedal < 0) pedal = 0;  // held at a standstill the brake reverses
        set(std::clamp(turn / 25.0f, -1.0f, 1.0f), pedal, false);

        stuckFor = (pedal > 0 && std::abs(speed) < 2) ? stuckFor + dt : 0;
        if (stuckFor > kStuckTime) {
            stuckFor = 0;
            backingUp = kBackUpTime;
        }
    }

    void release() override {
        set(0, 0, false);
        stuckFor = backingUp = 0;
    }

private:
    void set(float steer, float pedal, bool handbrake) {
        input(world()).setAxis(vi::kSteer, steer);
        input(world()).setAxis(vi::kPedal, pedal);
        if (handbrake) input(world()).setButtonDown(vi::kHandbrake);
        else input(world()).setButtonUp(vi::kHandbrake);
    }
    float stuckFor = 0;
    float backingUp = 0;
};
}  // namespace

std::unique_ptr<Skill> makeCarSkill() { return std::make_unique<CarSkill>(); }

}  // namespace autopilot

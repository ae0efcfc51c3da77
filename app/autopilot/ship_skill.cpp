// Steering the ship: the throttle slider as a finger would move it, and the "Left" and "Right"
// buttons. The ship keeps drifting after the throttle closes, so it is closed a little early.
#include <cmath>

#include "app/autopilot/skills.h"
#include "avatars/ship_movement.h"
#include "core/game_manager.h"
#include "core/vehicle_kind.h"
#include "platform/input/input.h"
#include "platform/physics/physics.h"
#include "platform/ui/widgets.h"
#include "screens/ui_manager.h"

namespace autopilot {
using namespace ir;

namespace {
class ShipSkill : public Skill {
public:
    bool handles(const Object& v) const override { return core::vehicleKindOf(v) == core::VehicleKind::Ship; }
    float passRadius() const override { return 12; }

    void drive(Object& ship, const Goal& goal, core::GameManager& gm, float) override {
        const Transform& t = ship.transform();
        const float dist = flatDistance(t.position(), goal.point);
        const float turn = turnAngle(yawOf(t.forward()), yawOf(goal.point - t.position()));
        float speed = 0;
        if (auto* rb = ship.getComponent<Rigidbody>()) speed = glm::length(rb->velocity());
        // Drift after the throttle closes is about speed / drag metres.
        const bool open = !goal.finalGoal || dist > 2.0f + speed * 1.1f;
        throttle(gm, open ? 1.0f : 0.0f);
        steer(open && turn < -4, open && turn > 4);
    }

    void release() override { steer(false, false); }

private:
    void throttle(core::GameManager& gm, float value) {
        screens::UIManager* ui = screens::UIManager::of(gm);
        Object* sliderObject = ui ? ui->shipAccelSlider.get() : nullptr;
        Slider* slider = sliderObject ? sliderObject->getComponent<Slider>() : nullptr;
        if (slider && slider->value() != value) slider->setValue(value);
    }
    void steer(bool left, bool right) {
        if (left) input(world()).setButtonDown("Left");
        else input(world()).setButtonUp("Left");
        if (right) input(world()).setButtonDown("Right");
        else input(world()).setButtonUp("Right");
    }
};
}  // namespace

std::unique_ptr<Skill> makeShipSkill() { return std::make_unique<ShipSkill>(); }

}  // namespace autopilot

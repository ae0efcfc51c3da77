// An escort: a friendly vehicle (a waypoint follower, switched off in the level until then) sets
// off along its route when its objective begins, drives while the player keeps within reach of
// it and waits when they fall behind, and completes the objective when it reaches the end of
// its route. Enemy shots that hit it wear its health down; at zero it blows up and the mission is
// lost through the director, as "escort destroyed". It sits on the escorted vehicle and leads the
// player (the objective arrow, the autopilot) through its marker's "AutopilotGoal" child, which it
// keeps a few metres behind itself.
//
// Frame order, in update(): the objective begins (the director activated its marker) -> the
// follower starts; then, while under way: arrival is checked first, else the pace is set (drive
// or wait; the follower, updated before this component, takes it from its next step) and the
// lead point follows. Hits come through the physics messages of the shots (TakeHit).
#pragma once

#include "platform/object/reflect.h"
#include "platform/ui/widgets.h"

namespace avatars {
class WayPoints;
}

namespace objectives {

class Escort : public ir::Behaviour {
    IR_COMPONENT(Escort)
public:
    ir::Handle<ir::Object> objective;      // the objective marker whose start sets the vehicle off
    float health = 100;
    float leash = 25;                      // m: beyond this from the player the vehicle waits
    float leadBehind = 6;                  // m behind the vehicle the player is led to
    ir::Handle<ir::Slider> healthSlider;   // its health bar, if it has one
    ir::Handle<ir::Object> blast;          // the explosion when it is destroyed

    void update() override;
    // An enemy shot hit the vehicle.
    void TakeHit(float damage);
    static void reflect(ir::Reflector<Escort>& r);

    bool underWay() const { return m_begun && !m_over; }
    bool destroyed() const { return m_destroyed; }

private:
    bool objectiveBegun() const;
    void begin();
    bool arrived() const;
    void arrive();
    void pace();
    void leadPlayer();
    void blowUp();
    avatars::WayPoints& follower() const;

    bool m_begun = false;
    bool m_over = false;  // arrived or destroyed: nothing more happens
    bool m_destroyed = false;
};

}  // namespace objectives

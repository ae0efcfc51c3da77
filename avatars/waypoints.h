// Background traffic: a follower glides from waypoint to waypoint of its route (trigger volumes
// tagged "Waypoints"), stops and switches itself off after the last one, and stops for good,
// kinematic, when the player touches it.
#pragma once
#include <vector>

#include "platform/object/reflect.h"
#include "platform/physics/physics.h"

namespace avatars {

class WayPoints : public ir::Behaviour {
    IR_COMPONENT(WayPoints)
public:
    std::vector<ir::Handle<ir::Object>> wayPoints;
    float speed = 0;          // units per second; also scales the turning
    float rotationSpeed = 0;
    bool move = true;
    int currentTargetIndex = 0;
    ir::Handle<ir::Object> currentTarget;

    void start() override;
    void update() override;
    void onTriggerEnter(ir::Collider& other) override;
    void DelayInClearList();
    static void reflect(ir::Reflector<WayPoints>& r);

private:
    void ChangeTarget();
    bool covered(const ir::Object& waypoint) const;

    glm::quat targetRotation{1, 0, 0, 0};
    std::vector<ir::Handle<ir::Object>> coverdWayPoints;
    bool callOnce = true;
    ir::Handle<ir::Rigidbody> rb;
    [[maybe_unused]] float steerInput = 0;  // read by no behaviour
};

}  // namespace avatars

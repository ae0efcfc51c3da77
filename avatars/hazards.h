// Contacts that end or advance a mission: water that claims a land avatar (explosion, then the
// fail sequence 2 s later), the avatar's check for deadly obstacles, and the volume around a
// car that the robot gets into.
#pragma once

#include "platform/object/reflect.h"
#include "platform/physics/physics.h"

namespace avatars {

class WaterScript : public ir::Behaviour {
    IR_COMPONENT(WaterScript)
public:
    ir::Handle<ir::Object> blast;  // template

    void start() override;
    void onCollisionEnter(const ir::Collision& collision) override;
    void DestroyBlast();
    static void reflect(ir::Reflector<WaterScript>& r);

private:
    bool once = false;  // armed at start
    ir::Handle<ir::Object> b;
};

// On a player avatar: every collision with a body tagged "Destroy" loses the mission. No guard:
// the director's game-over sequence keeps a mission to one outcome.
class Destroy : public ir::Behaviour {
    IR_COMPONENT(Destroy)
public:
    void onCollisionEnter(const ir::Collision& collision) override;
    static void reflect(ir::Reflector<Destroy>&) {}
};

// Reports without setting updateOnce, so it only counts as a level's first completed objective.
class EnterCar : public ir::Behaviour {
    IR_COMPONENT(EnterCar)
public:
    void onTriggerEnter(ir::Collider& other) override;
    void CallUpdate();
    static void reflect(ir::Reflector<EnterCar>& r);

private:
    bool once = false;
};

}  // namespace avatars

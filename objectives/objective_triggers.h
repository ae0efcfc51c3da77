// Trigger volumes that complete objectives: the parking spot (a vehicle that stays 2 s is
// frozen, optionally loaded onto the transporter, and reported; the robot reports at once), the
// refuelling spot (snaps the vehicle onto the spot; the scene's refuelling animation reports),
// and the ring remover (takes out the first ring that reaches it). Reports follow the
// director's protocol: set updateOnce, then call updateObjective().
#pragma once

#include "platform/object/reflect.h"
#include "platform/physics/physics.h"

namespace objectives {

class CheckParkingSpot : public ir::Behaviour {
    IR_COMPONENT(CheckParkingSpot)
public:
    bool parkInDummy = false;  // load the parked vehicle onto the director's dummyTruck

    void onTriggerEnter(ir::Collider& other) override;
    void onTriggerExit(ir::Collider& other) override;
    void Park();
    void NewObjective();
    static void reflect(ir::Reflector<CheckParkingSpot>& r);

    bool onSpot() const { return OnSpot; }

private:
    bool once = true;
    bool OnSpot = false;
};

class RefeulingAnim : public ir::Behaviour {
    IR_COMPONENT(RefeulingAnim)
public:
    void onTriggerEnter(ir::Collider& other) override;
    void CheckRefeul();
    void NewObjective();  // called by the scene's refuelling animation
    static void reflect(ir::Reflector<RefeulingAnim>& r);

private:
    bool OnSpot = false;
    bool once = true;
};

class DestroyRingsChallenge : public ir::Behaviour {
    IR_COMPONENT(DestroyRingsChallenge)
public:
    bool once = true;

    void onTriggerEnter(ir::Collider& other) override;
    static void reflect(ir::Reflector<DestroyRingsChallenge>& r);
};

}  // namespace objectives

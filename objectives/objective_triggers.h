// Trigger volumes that complete objectives: the parking spot (a vehicle that stays 2 s wholly
// inside and stopped is frozen, optionally loaded onto the transporter, and reported; the robot
// reports at once), the
// refuelling spot (snaps the vehicle onto the spot; the scene's refuelling animation reports),
// and the ring remover (takes out the first ring that reaches it). Reports follow the
// director's protocol: set updateOnce, then call updateObjective().
#pragma once

#include "platform/object/reflect.h"
#include "platform/physics/physics.h"

namespace objectives {

// Whether every corner of the vehicle's footprint lies inside the bay's box, seen from above.
bool footprintInside(ir::Object& vehicle, const ir::BoxCollider& bay);
// The vehicle's speed over the ground, km/h (0 without a moving body).
float horizontalSpeedKmh(const ir::Object& vehicle);

// A parking bay. The count runs while the player's vehicle is wholly inside the bay (every
// corner of its footprint, not just its middle) and nearly stopped; a wheel over the line or a
// roll faster than `maxParkSpeed` starts it again from nothing. `parkTime` seconds of it park
// the vehicle. The count is shown on the HUD through the director's hud.parking.
class CheckParkingSpot : public ir::Behaviour {
    IR_COMPONENT(CheckParkingSpot)
public:
    bool parkInDummy = false;  // load the parked vehicle onto the director's dummyTruck
    float parkTime = 2;        // seconds wholly inside and slow
    float maxParkSpeed = 5;    // km/h

    void onTriggerEnter(ir::Collider& other) override;
    void onTriggerExit(ir::Collider& other) override;
    void fixedUpdate() override;
    void onDisable() override;
    // Parks the active vehicle if one is in the bay (the count calls it when it is full).
    void Park();
    void NewObjective();
    static void reflect(ir::Reflector<CheckParkingSpot>& r);

    bool onSpot() const { return OnSpot; }
    // Seconds the count has run.
    float parkedFor() const { return m_stayed; }

private:
    void count(float dt);
    void publish(bool inBay, bool wholeInside, bool slow);

    bool once = true;
    bool OnSpot = false;
    int m_touching = 0;     // player colliders inside the volume
    float m_stayed = 0;
    bool m_parked = false;  // the vehicle was parked; the count is over
    bool m_shown = false;   // this bay's count is on the HUD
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

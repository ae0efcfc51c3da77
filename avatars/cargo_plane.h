// The cargo plane's gear and ramp doors (with an endless landing/take-off demonstration), and
// the landing zone that takes the aeroplane's controls, lets it coast under growing drag and
// reports the landing objective 4 s after entry.
#pragma once

#include "platform/anim/anim.h"
#include "platform/object/sequence.h"
#include "platform/object/reflect.h"
#include "platform/physics/physics.h"

namespace avatars {

class C17Controller : public ir::Behaviour {
    IR_COMPONENT(C17Controller)
public:
    ir::Handle<ir::Animator> LocalAnimator;  // booleans "GearUp", "GearDown"
    ir::Handle<ir::ClipPlayer> RampDoors;    // clip "RampDoorsOpen"
    bool DemoStart = false;

    void start() override;
    void GearUp();
    void GearDown();
    void OpenDoors();
    void CloseDoors();
    static void reflect(ir::Reflector<C17Controller>& r);

private:
    ir::Sequence LandingMode();
    ir::Sequence TakeOffMode();
};

class ActivateLanding : public ir::Behaviour {
    IR_COMPONENT(ActivateLanding)
public:
    void onTriggerEnter(ir::Collider& other) override;
    void update() override;
    static void reflect(ir::Reflector<ActivateLanding>& r);

    bool armed() const { return landOnce; }
    bool landing() const { return increaseDrag; }

private:
    void DisablePlaneControl();
    void Landed();
    void playLandingSound() {}    // a hook the scene's sound design never filled
    void DecreasePlaneMusic() {}  // likewise

    bool landOnce = true;
    bool increaseDrag = false;
};

}  // namespace avatars

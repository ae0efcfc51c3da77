// Each drivable car's engine: silent until play starts, a start sound once, pitch that follows
// the speed (through gears when it has them), a knock at a hard hit, the car's direction arrow,
// and running down ground enemies above speed 10.
#pragma once

#include "core/avatar_hooks.h"
#include "platform/audio/audio.h"
#include "platform/object/reflect.h"
#include "platform/physics/physics.h"

namespace avatars {

class VehicleSoundController : public ir::Behaviour, public core::EngineSound {
    IR_COMPONENT(VehicleSoundController)
public:
    ir::Handle<ir::Rigidbody> rb;
    float minPitch = 0;
    float maxPitch = 0;
    float minVelocity = 0;  // rigid-body speed, units per second
    float maxVelocity = 0;
    // Gears over minVelocity..maxVelocity: the engine revs up through each gear's share of the
    // speed range and drops at every change, each gear pulling a little higher than the last.
    // 1: one straight line from minPitch to maxPitch.
    int gears = 1;
    ir::AudioClip engineStartSound;
    // A knock at a hit: played once on the engine source when the car meets anything at
    // impactSpeed (m/s of relative speed) or more, louder the harder the hit. Empty: silent.
    ir::AudioClip impactSound;
    float impactSpeed = 4;
    ir::Handle<ir::Object> directionalArrow;

    void start() override;
    void update() override;
    void fixedUpdate() override;
    void onCollisionEnter(const ir::Collision& collision) override;
    static void reflect(ir::Reflector<VehicleSoundController>& r);

    void setSoundEnabled(bool on) override { setEnabled(on); }

    // The engine pitch at a rigid-body speed.
    float pitchAt(float speed) const;

private:
    void playImpact(const ir::Collision& collision);
    ir::Handle<ir::AudioSource> myAudio;
    bool engineStart = true;
    // The car's speed value going into the current physics step: a contact is reported after
    // the solver has slowed the car, and a run-down is judged by the speed it hit with.
    float speedIntoStep = 0;
};

}  // namespace avatars

// Sits on the player's avatars and turns what they touch into game events: the landing hint
// near the current objective, rings collected, hangar doors opened and closed, transformation
// buttons shown in their zones, and crashes that blow the avatar up and lose the mission.
#pragma once
#include <vector>

#include "core/lose_cause.h"
#include "platform/object/sequence.h"
#include "platform/object/reflect.h"
#include "platform/physics/physics.h"

namespace objectives {

class TriggerDetector : public ir::Behaviour {
    IR_COMPONENT(TriggerDetector)
public:
    ir::Handle<ir::Object> blast;           // spawned at a crash, removed 1 s later
    ir::Handle<ir::Object> destroyedPlane;  // wreck of a crashed aeroplane; stays
    float maxRange = 0;                     // squared length
    ir::Handle<ir::Object> reduceThrottleTxt;

    void start() override;
    void fixedUpdate() override;
    void CheckDestinationDistance();
    ir::Sequence EnableLandingProtocol();
    void onCollisionEnter(const ir::Collision& collision) override;
    void Blast();
    void CallGameOver();
    void onTriggerEnter(ir::Collider& other) override;
    void onTriggerStay(ir::Collider& other) override;
    void onTriggerExit(ir::Collider& other) override;
    static void reflect(ir::Reflector<TriggerDetector>& r);

private:
    bool isAeroplane() const;
    void collectRing(ir::Object& ring);
    void showNextRing(const ir::Object& passed);

    ir::Handle<ir::Rigidbody> rb;
    glm::vec3 playerPos{0};
    // The aeroplane's forward speed going into the current physics step: contacts are reported
    // after the solver has already slowed the body, so the crash test reads this.
    float speedIntoStep = 0;
    // What the blast ends the mission with: a crash in flight, an obstacle on the ground.
    core::LoseCause blastCause = core::LoseCause::Crashed;
    bool doorOnce = true;
    bool landingProtocolOnce = true;
    // Rings already collected whose removal is still pending: several colliders of one avatar
    // may enter the same ring in one step, and a ring counts once.
    std::vector<ir::Handle<ir::Object>> collected;
};

}  // namespace objectives

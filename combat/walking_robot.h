// The walking robot enemy: three components on one object that hold each other. The shooter
// patrols the director's shared waypoints, takes a target from its detection sphere, chases it
// on the navigation mesh, engages at its stopping distance and fires in bursts with random
// reloads; the mover owns the animator and drifts the idle pose; the health component dies,
// drops the body and reports the kill as a sub-objective.
#pragma once
#include <vector>

#include "platform/anim/anim.h"
#include "platform/audio/audio.h"
#include "platform/nav/nav.h"
#include "platform/object/reflect.h"
#include "platform/object/sequence.h"
#include "platform/physics/physics.h"
#include "platform/ui/widgets.h"

namespace combat {

class EnemyRobotMover;
class EnemyFireGroundedRobot;

class EnemyRobotShooter : public ir::Behaviour {
    IR_COMPONENT(EnemyRobotShooter)
public:
    // The patrol route, filled from the director's enemyWayPoints before the first frame.
    struct WayPoints {
        std::vector<ir::Handle<ir::Object>> wP;
        static void reflect(ir::Reflector<WayPoints>& r) { r.field("wP", &WayPoints::wP); }
    };

    WayPoints wayPoint;
    ir::Handle<ir::Object> bulletParticle;
    ir::Handle<ir::Object> bulletSpawnPoint;
    ir::Handle<ir::Object> targetOther;
    ir::Handle<ir::Object> playerTarget;
    bool isWalker = false;
    ir::Handle<ir::NavMeshAgent> agent;
    ir::Handle<EnemyRobotMover> eRM;
    bool isTarget = false;
    ir::Handle<EnemyFireGroundedRobot> eFG;
    float bulletRate = 0;
    float nextFireTime = 0;
    ir::AudioClip gunSound;
    ir::Handle<ir::Object> spine;
    bool isOnGround = false;

    void start() override;
    void fixedUpdate() override;
    void onTriggerEnter(ir::Collider& other) override;
    void WalkingWayPoints();
    void AttackPlayer();
    void EnemyShoot();
    void DelayForReload();
    void Reload();
    void ResetReloading();
    void CheckIfTargetChanged();
    void DisableThings();
    static void reflect(ir::Reflector<EnemyRobotShooter>& r);

    int currentWayPoint() const { return random; }
    bool isShooting() const { return shooting; }

private:
    ir::Animator& animator() const;
    ir::Collider* detectionSphere() const;
    void setDetectionSphere(bool on);
    void pickNextWayPoint();
    void engage();

    int random = 0;
    ir::Handle<ir::AudioSource> _audioSource;
    bool shooting = true;
};

class EnemyRobotMover : public ir::Behaviour {
    IR_COMPONENT(EnemyRobotMover)
public:
    ir::Handle<ir::Animator> animator;
    int maxIdleAnim = 0;

    void awake() override;
    void start() override;
    ir::Sequence IdleRandomAnimation();
    void DisableThings();
    static void reflect(ir::Reflector<EnemyRobotMover>& r);

    int idleTarget() const { return random; }

private:
    int random = 0;
};

class EnemyFireGroundedRobot : public ir::Behaviour {
    IR_COMPONENT(EnemyFireGroundedRobot)
public:
    float enemyHealth = 0;
    ir::Handle<ir::Animator> anim;
    ir::Handle<ir::Object> mainCanvas;
    ir::Handle<ir::Slider> healthSlider;
    bool dead = false;

    void onEnable() override;
    void start() override;
    void ReduceEnemyHealth(float damage);
    void DisableComplete();
    void Disable();
    static void reflect(ir::Reflector<EnemyFireGroundedRobot>& r);

private:
    ir::Handle<ir::Rigidbody> rb;
    ir::Handle<EnemyRobotShooter> eRS;
};

}  // namespace combat

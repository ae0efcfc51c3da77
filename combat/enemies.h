// The stationary enemies: simple destructibles, ground turrets and helicopters. Each keeps its
// own health on a health bar and is removed with an optional blast when it runs out; none of
// their deaths is reported to the director.
#pragma once
#include <limits>
#include <vector>

#include "platform/anim/anim.h"
#include "platform/audio/audio.h"
#include "platform/object/reflect.h"
#include "platform/object/sequence.h"
#include "platform/ui/widgets.h"

namespace combat {

// Health of a simple destructible enemy (tag "EnemyCar").
class EnemyDamage : public ir::Behaviour {
    IR_COMPONENT(EnemyDamage)
public:
    float enemyHealth = 0;
    ir::Handle<ir::Object> mainCanvas;
    ir::Handle<ir::Slider> healthSlider;
    ir::Handle<ir::Object> blast;
    bool useBlastOnDeath = false;

    // No dead flag: a hit in the last 0.5 s runs the death steps again (a second blast).
    void ReduceEnemyHealth(float damage);
    static void reflect(ir::Reflector<EnemyDamage>& r);
};

// A gun turret: aims at the player in range, fires on a cadence, dies with an animation.
class EnemyFireGrounded : public ir::Behaviour {
    IR_COMPONENT(EnemyFireGrounded)
public:
    ir::Handle<ir::Object> bullet;
    ir::Handle<ir::Object> bulletSpawnLocation;
    float fireRate = 0;
    float fireRateSound = 0;
    ir::AudioClip gunSound;
    float maxRange = 0;  // squared length
    float enemyHealth = 0;
    float destroyEnemyAfterDeathIn = 3;
    ir::Handle<ir::Object> mainCanvas;
    ir::Handle<ir::Slider> healthSlider;
    ir::Handle<ir::Object> blast;
    bool useBlastOnDeath = false;
    bool lockToYaxis = true;
    float nextFireTime = 0;
    float nextFireTimeSound = 0;
    ir::Handle<ir::AudioSource> audioSource;
    ir::Handle<ir::Animator> anime;
    ir::Handle<ir::Object> target;
    glm::vec3 playerPos{0};
    bool isInRange = false;
    bool dead = false;

    void start() override;
    void update() override;
    void StartAnimation();
    void StopAnimation();
    void ReduceEnemyHealth(float damage);
    static void reflect(ir::Reflector<EnemyFireGrounded>& r);

private:
    void die();
    bool triggerAnime = true;
};

// A helicopter: its first child and health bar face the player; rockets after a ray check.
class EnemyHeliShooter : public ir::Behaviour {
    IR_COMPONENT(EnemyHeliShooter)
public:
    ir::Handle<ir::Object> rocket;
    float RocketReloadTime = 0;
    std::vector<ir::Handle<ir::Object>> WeaponsPivot;
    float maxRange = 0;  // squared length
    float heliHealth = 50;
    ir::Handle<ir::Object> target;
    ir::Handle<ir::Object> mainCanvas;
    ir::Handle<ir::Slider> healthSlider;
    ir::Handle<ir::Object> blast;
    bool useBlastOnDeath = false;

    void fixedUpdate() override;
    void update() override;
    void FireMissile();
    ir::Sequence RocketFlight(float delay);
    // No dead flag: tracking, firing and the death steps go on in the last 0.5 s.
    void ReduceEnemyHeliHealth(float damage);
    static void reflect(ir::Reflector<EnemyHeliShooter>& r);

    float curRocketReload() const { return _curRocketReload; }

private:
    ir::Handle<ir::Object> pivot;
    // Unmeasured until the first physics step: out of range, so nothing fires before the
    // helicopter has seen the player.
    glm::vec3 playerPos{std::numeric_limits<float>::infinity()};
    float _curRocketReload = 0;
};

}  // namespace combat

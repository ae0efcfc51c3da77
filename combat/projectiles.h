// Projectiles of both sides. Each is a rigid body launched by one impulse along its forward
// axis before its first frame; it flies under physics alone and acts on its first contact or
// removes itself after `Lifetime` seconds. The robot's bullet stream is particles, not objects.
#pragma once
#include <vector>

#include "platform/object/reflect.h"
#include "platform/particles/particles.h"
#include "platform/physics/physics.h"

namespace combat {

// Shared launch of every projectile: self-destruction after `lifetime` s and one impulse.
void launchProjectile(ir::Behaviour& self, int lifetime, float speed);

// Routes a player hit on `hit` by its tag; true when the tag named an enemy kind.
// "Enemy", "EnemyCar", "EnemyTank" in the order the caller gives.
bool damageEnemyByTag(ir::Object& hit, float damage, bool missileOrder);
// Completes a shooting objective: report to the director and destroy the target.
void completeShootTarget(ir::Object& hit);

// Sits on the robot's bullet particle system: damage per hit body, a moved hit effect, and a
// dent where it strikes when a Dents sits beside it.
class BulletScript : public ir::Behaviour {
    IR_COMPONENT(BulletScript)
public:
    float damage = 0;
    ir::Handle<ir::Object> hitEffect;

    void start() override;
    void onParticleCollision(ir::Object& other) override;
    static void reflect(ir::Reflector<BulletScript>& r);

private:
    ir::Handle<ir::ParticleSystem> part;
    std::vector<ir::ParticleCollisionEvent> collisionEvents;
};

// The robot's missile: damage or removal by tag, an explosion where it hits.
class MissileMover : public ir::Behaviour {
    IR_COMPONENT(MissileMover)
public:
    int Lifetime = 0;
    float Speed = 80;
    float damage = 10;
    ir::Handle<ir::Object> collisionEffect;

    void start() override;
    void onCollisionEnter(const ir::Collision& collision) override;
    static void reflect(ir::Reflector<MissileMover>& r);
};

// A plain bullet that vanishes at its first trigger contact.
class MoverBullet : public ir::Behaviour {
    IR_COMPONENT(MoverBullet)
public:
    int Lifetime = 0;
    float Speed = 80;

    void start() override;
    void onTriggerEnter(ir::Collider& other) override;
    static void reflect(ir::Reflector<MoverBullet>& r);
};

// An enemy bullet: hurts the robot on a solid hit, any player body on a trigger contact.
// Where it strikes, the optional `hitEffect` (sparks) and, with a Dents beside it, a dent.
class EnemyBulletMover : public ir::Behaviour {
    IR_COMPONENT(EnemyBulletMover)
public:
    int Lifetime = 0;
    float Speed = 80;
    float damage = 10;
    ir::Handle<ir::Object> hitEffect;

    void start() override;
    void onCollisionEnter(const ir::Collision& collision) override;
    void onTriggerEnter(ir::Collider& other) override;
    static void reflect(ir::Reflector<EnemyBulletMover>& r);

private:
    void strike(ir::Object& hit, const glm::vec3& point);
};

// An enemy missile: hurts any player body and leaves an explosion.
class EnemyMissileMover : public ir::Behaviour {
    IR_COMPONENT(EnemyMissileMover)
public:
    int Lifetime = 0;
    float Speed = 80;
    float damage = 10;
    ir::Handle<ir::Object> collisionEffect;

    void start() override;
    void onCollisionEnter(const ir::Collision& collision) override;
    void onTriggerEnter(ir::Collider& other) override;
    static void reflect(ir::Reflector<EnemyMissileMover>& r);
};

}  // namespace combat

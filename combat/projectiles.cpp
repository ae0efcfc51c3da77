// Player and enemy projectiles: launch, hits by tag, explosions.
#include "combat/projectiles.h"

#include "combat/combat_rules.h"
#include "combat/enemies.h"
#include "combat/walking_robot.h"
#include "core/ground_marks.h"
#include "core/kit.h"
#include "core/vocabulary.h"

using namespace ir;
namespace tags = core::tags;

namespace combat {

void launchProjectile(Behaviour& self, int lifetime, float speed) {
    Destroy(self.object(), float(lifetime));
    core::need<Rigidbody>(self).addForce(self.transform().forward() * speed, ForceMode::Impulse);
}

namespace {
// An enemy shot hurts the player: the hit comes from back along the line it was launched on
// (its forward axis; a contact may already have bounced its velocity), where the HUD's marker
// points.
void hurtPlayerBy(const Behaviour& shot, float damage) {
    constexpr float kBack = 20;  // metres back along the path
    core::director().HurtPlayer(damage, shot.transform().position() - shot.transform().forward() * kBack);
}

// An enemy shot that hits a vehicle the player escorts wears it down (its escort takes the hit).
void hurtEscort(Object& hit, float damage) {
    if (hit.compareTag(tags::Escort)) hit.sendMessage("TakeHit", Value(damage));
}
// The same for a shot whose trigger volume touched one of the vehicle's colliders.
void hurtEscort(Collider& touched, float damage) {
    Rigidbody* body = touched.attachedRigidbody();
    hurtEscort(body ? body->object() : touched.object(), damage);
}
}  // namespace

bool damageEnemyByTag(Object& hit, float damage, bool missileOrder) {
    // Bullets test robot, destructible, helicopter; missiles helicopter, destructible, robot.
    // One object has one tag, so the order only matters for reading the rules side by side.
    auto robot = [&] {
        if (!hit.compareTag(tags::Enemy)) return false;
        if (auto* e = enemyComponentFor<EnemyFireGroundedRobot>(hit, tags::Enemy))
            e->ReduceEnemyHealth(damage);
        return true;
    };
    auto car = [&] {
        if (!hit.compareTag(tags::EnemyCar)) return false;
        if (auto* e = enemyComponentFor<EnemyDamage>(hit, tags::EnemyCar)) e->ReduceEnemyHealth(damage);
        return true;
    };
    auto heli = [&] {
        if (!hit.compareTag(tags::EnemyTank)) return false;
        if (auto* e = enemyComponentFor<EnemyHeliShooter>(hit, tags::EnemyTank))
            e->ReduceEnemyHeliHealth(damage);
        return true;
    };
    return missileOrder ? (heli() || car() || robot()) : (robot() || car() || heli());
}

void completeShootTarget(Object& hit) {
    core::reportObjective();
    Destroy(hit);
}

// --- BulletScript --------------------------------------------------------------------------

void BulletScript::start() {
    part = &core::need<ParticleSystem>(*this);
    collisionEvents.clear();
}

void BulletScript::onParticleCollision(Object& other) {
    part->getCollisionEvents(other, collisionEvents);
    if (other.compareTag(tags::ShootTarget)) completeShootTarget(other);
    // Once per callback, however many particles of the burst hit this body.
    damageEnemyByTag(other, damage, false);
    if (collisionEvents.empty()) return;
    const ParticleCollisionEvent& first = collisionEvents.front();
    if (hitEffect) {
        hitEffect->transform().setPosition(first.intersection);
        core::need<ParticleSystem>(*hitEffect).play();
    }
    if (auto* dents = getComponent<core::Dents>()) dents->strike(other, first.intersection, first.velocity);
}

void BulletScript::reflect(Reflector<BulletScript>& r) {
    r.referencesRequired()
        .field("damage", &BulletScript::damage).field("hitEffect", &BulletScript::hitEffect);
}

// --- MissileMover --------------------------------------------------------------------------

void MissileMover::start() { launchProjectile(*this, Lifetime, Speed); }

void MissileMover::onCollisionEnter(const Collision& collision) {
    Object& hit = core::hitObject(collision);
    if (!damageEnemyByTag(hit, damage, true) && hit.compareTag(tags::DummyDestroy)) Destroy(hit);
    bool target = hit.compareTag(tags::ShootTarget);
    if (target) completeShootTarget(hit);
    if (collisionEffect && !target && !collision.contacts.empty())
        core::spawnEffect(collisionEffect, collision.contacts.front().point, transform().rotation(), 2);
    Destroy(object());
}

void MissileMover::reflect(Reflector<MissileMover>& r) {
    r.field("Lifetime", &MissileMover::Lifetime)
        .field("Speed", &MissileMover::Speed)
        .field("damage", &MissileMover::damage)
        .field("collisionEffect", &MissileMover::collisionEffect);
}

// --- MoverBullet ---------------------------------------------------------------------------

void MoverBullet::start() { launchProjectile(*this, Lifetime, Speed); }

void MoverBullet::onTriggerEnter(Collider&) { Destroy(object()); }

void MoverBullet::reflect(Reflector<MoverBullet>& r) {
    r.field("Lifetime", &MoverBullet::Lifetime).field("Speed", &MoverBullet::Speed);
}

// --- EnemyBulletMover ----------------------------------------------------------------------

void EnemyBulletMover::start() {
    launchProjectile(*this, Lifetime, Speed);
    core::noteFighting(*this);
}

void EnemyBulletMover::onCollisionEnter(const Collision& collision) {
    Object& hit = core::hitObject(collision);
    // A solid hit on a vehicle ("Player") does nothing: only the robot's body is hurt this way.
    if (hit.compareTag(tags::CharPlayer)) hurtPlayerBy(*this, damage);
    hurtEscort(hit, damage);
    strike(hit, collision.contacts.empty() ? transform().position() : collision.contacts.front().point);
    Destroy(object());
}

void EnemyBulletMover::onTriggerEnter(Collider& other) {
    if (other.compareTag(tags::Player) || other.compareTag(tags::CharPlayer))
        hurtPlayerBy(*this, damage);
    hurtEscort(other, damage);
    strike(other.object(), transform().position());
    Destroy(object());
}

void EnemyBulletMover::strike(Object& hit, const glm::vec3& point) {
    if (hitEffect) core::spawnEffect(hitEffect, point, transform().rotation(), 1);
    if (auto* dents = getComponent<core::Dents>()) dents->strike(hit, point, transform().forward());
}

void EnemyBulletMover::reflect(Reflector<EnemyBulletMover>& r) {
    r.field("Lifetime", &EnemyBulletMover::Lifetime)
        .field("Speed", &EnemyBulletMover::Speed)
        .field("damage", &EnemyBulletMover::damage)
        .field("hitEffect", &EnemyBulletMover::hitEffect);
}

// --- EnemyMissileMover ---------------------------------------------------------------------

void EnemyMissileMover::start() {
    launchProjectile(*this, Lifetime, Speed);
    core::noteFighting(*this);
}

void EnemyMissileMover::onCollisionEnter(const Collision& collision) {
    Object& hit = core::hitObject(collision);
    if (hit.compareTag(tags::Player)) hurtPlayerBy(*this, damage);
    if (hit.compareTag(tags::CharPlayer)) hurtPlayerBy(*this, damage);
    hurtEscort(hit, damage);
    if (collisionEffect && !collision.contacts.empty())
        core::spawnEffect(collisionEffect, collision.contacts.front().point, transform().rotation(), 2);
    Destroy(object());
}

void EnemyMissileMover::onTriggerEnter(Collider& other) {
    if (other.compareTag(tags::Player) || other.compareTag(tags::CharPlayer))
        hurtPlayerBy(*this, damage);
    hurtEscort(other, damage);
    if (collisionEffect) core::spawnEffect(collisionEffect, transform().position(), transform().rotation(), 2);
    Destroy(object());
}

void EnemyMissileMover::reflect(Reflector<EnemyMissileMover>& r) {
    r.field("Lifetime", &EnemyMissileMover::Lifetime)
        .field("Speed", &EnemyMissileMover::Speed)
        .field("damage", &EnemyMissileMover::damage)
        .field("collisionEffect", &EnemyMissileMover::collisionEffect);
}

}  // namespace combat

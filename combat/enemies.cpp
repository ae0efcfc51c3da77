// Simple destructibles, ground turrets and helicopters.
#include "combat/enemies.h"

#include "combat/combat_rules.h"
#include "core/kit.h"
#include "core/vocabulary.h"
#include "platform/physics/physics.h"

using namespace ir;
namespace anim = core::anim;

namespace combat {

// --- EnemyDamage ---------------------------------------------------------------------------

void EnemyDamage::ReduceEnemyHealth(float damage) {
    // applyEnemyDamage has already stored the reduced health and moved the bar, so this early
    // return only skips the death steps. With health 10 and damage 15 the bar shows -5 and the
    // code goes on.
    if (!applyEnemyDamage(enemyHealth, healthSlider, damage)) return;
    // The field goes back to 0 after the bar was set, so the bar keeps the negative value while
    // the field does not.
    enemyHealth = 0;
    mainCanvas->setActive(false);
    if (useBlastOnDeath) core::spawnEffect(blast, transform().position(), transform().rotation(), 2);
    core::hideMinimapMarker(object());
    Destroy(object(), 0.5f);
}

void EnemyDamage::reflect(Reflector<EnemyDamage>& r) {
    r.referencesRequired()
        .field("enemyHealth", &EnemyDamage::enemyHealth)
        .field("mainCanvas", &EnemyDamage::mainCanvas)
        .field("healthSlider", &EnemyDamage::healthSlider)
        .field("blast", &EnemyDamage::blast)
        .field("useBlastOnDeath", &EnemyDamage::useBlastOnDeath)
        .method("ReduceEnemyHealth", &EnemyDamage::ReduceEnemyHealth);
}

// --- EnemyFireGrounded ---------------------------------------------------------------------

void EnemyFireGrounded::start() {
    // Both lookups may find nothing, since sound and animation are optional here; every later use
    // tests the handle first.
    audioSource = getComponent<AudioSource>();
    anime = getComponent<Animator>();
}

void EnemyFireGrounded::update() {
    core::GameManager& gm = core::director();
    // The last known player stays as the target while the director has no active one.
    if (gm.activePlayer) target = gm.activePlayer;
    if (gm.gameOver) {
        StopAnimation();
        return;
    }
    const glm::vec3 aim = target->transform().position();
    // The health bar turns before the range test, so it faces the player even when the turret is
    // too far away to shoot.
    mainCanvas->transform().lookAt(aim);
    // Despite its name this is the offset from the turret to the player, which is what the range
    // test needs.
    playerPos = aim - transform().position();
    // maxRange is a squared length: a value of 400 reaches 20 units.
    isInRange = core::withinSquaredRange(playerPos, maxRange);
    if (!isInRange) {
        StopAnimation();
        return;
    }
    // A dead turret stays in the scene until its delayed removal and still gets updates; this
    // stops it aiming and firing meanwhile.
    if (dead) return;
    transform().lookAt(aim);
    // Keeps only the heading from lookAt, so a player above or below does not tilt the turret.
    if (lockToYaxis) transform().setEulerAngles({0, transform().eulerAngles().y, 0});
    // With fireRate 0.5 and nextFireTime 0, the first shot comes just after 0.5 s and moves
    // nextFireTime to about 1.0, so the next one comes after about 1.5 s.
    fireOnCadence(nextFireTime, fireRate, world().time().time, [&] {
        Transform& muzzle = bulletSpawnLocation->transform();
        Instantiate(bullet.require(), muzzle.position(), muzzle.rotation());
    });
    // The sound has its own timer and rate, so it need not match the shots one for one. The timer
    // advances even without an audio source.
    fireOnCadence(nextFireTimeSound, fireRateSound, world().time().time, [&] {
        if (audioSource) audioSource->playOneShot(gunSound);
    });
    // The flag lets the shooting animation be switched on once per entry into range instead of
    // every frame.
    if (triggerAnime) {
        triggerAnime = false;
        StartAnimation();
    }
}

void EnemyFireGrounded::StartAnimation() {
    if (anime) anime->setBool(anim::EnemyShoot, true);
}

void EnemyFireGrounded::StopAnimation() {
    if (anime) anime->setBool(anim::EnemyShoot, false);
    // Rearms the flag that update() clears, so the animation starts again when the player returns
    // to range.
    triggerAnime = true;
}

void EnemyFireGrounded::ReduceEnemyHealth(float damage) {
    // The bar follows the health after death too; the death itself runs once.
    if (!applyEnemyDamage(enemyHealth, healthSlider, damage) || dead) return;
    die();
}

void EnemyFireGrounded::die() {
    // Set before the other steps because ReduceEnemyHealth and update() both test it: later hits
    // still move the bar but cannot start a second death.
    dead = true;
    if (anime) anime->setTrigger(anim::EnemyDead);
    mainCanvas->setActive(false);
    // Only one collider is switched off: the capsule if there is one, otherwise the box.
    if (auto* capsule = getComponent<CapsuleCollider>())
        capsule->setEnabled(false);
    else if (auto* box = getComponent<BoxCollider>())
        box->setEnabled(false);
    transform().setParent(nullptr, true);  // a turret on a moving parent stays where it died
    core::hideMinimapMarker(object());
    if (useBlastOnDeath) core::spawnEffect(blast, transform().position(), transform().rotation(), 2);
    Destroy(object(), destroyEnemyAfterDeathIn);
}

void EnemyFireGrounded::reflect(Reflector<EnemyFireGrounded>& r) {
    // The three fields marked MayBeEmpty are filled at run time, by start() and update().
    r.referencesRequired()
        .field("bullet", &EnemyFireGrounded::bullet)
        .field("bulletSpawnLocation", &EnemyFireGrounded::bulletSpawnLocation)
        .field("fireRate", &EnemyFireGrounded::fireRate)
        .field("fireRateSound", &EnemyFireGrounded::fireRateSound)
        .field("gunSound", &EnemyFireGrounded::gunSound)
        .field("maxRange", &EnemyFireGrounded::maxRange)
        .field("enemyHealth", &EnemyFireGrounded::enemyHealth)
        .field("destroyEnemyAfterDeathIn", &EnemyFireGrounded::destroyEnemyAfterDeathIn)
        .field("mainCanvas", &EnemyFireGrounded::mainCanvas)
        .field("healthSlider", &EnemyFireGrounded::healthSlider)
        .field("blast", &EnemyFireGrounded::blast)
        .field("useBlastOnDeath", &EnemyFireGrounded::useBlastOnDeath)
        .field("lockToYaxis", &EnemyFireGrounded::lockToYaxis)
        .field("nextFireTime", &EnemyFireGrounded::nextFireTime)
        .field("nextFireTimeSound", &EnemyFireGrounded::nextFireTimeSound)
        .field("audioSource", &EnemyFireGrounded::audioSource, FieldFlag::MayBeEmpty)
        .field("anime", &EnemyFireGrounded::anime, FieldFlag::MayBeEmpty)
        .field("target", &EnemyFireGrounded::target, FieldFlag::MayBeEmpty)
        .field("playerPos", &EnemyFireGrounded::playerPos)
        .field("isInRange", &EnemyFireGrounded::isInRange)
        .field("dead", &EnemyFireGrounded::dead)
        .method("StartAnimation", &EnemyFireGrounded::StartAnimation)
        .method("StopAnimation", &EnemyFireGrounded::StopAnimation)
        .method("ReduceEnemyHealth", &EnemyFireGrounded::ReduceEnemyHealth);
}

// --- EnemyHeliShooter ----------------------------------------------------------------------

void EnemyHeliShooter::fixedUpdate() {
    // Read again each physics step, so a change of active player is followed from the next step
    // on.
    target = core::director().activePlayer;
    const glm::vec3 aim = target->transform().position();
    // Only the first child turns towards the player, not the helicopter's root; the object
    // therefore needs at least one child.
    transform().child(0).lookAt(aim);
    mainCanvas->transform().lookAt(aim);
    // update() takes this offset for its range test, so the range is as fresh as the last physics
    // step.
    playerPos = aim - transform().position();
}

void EnemyHeliShooter::update() {
    // The countdown runs in range or not, so a rested helicopter fires at once on return.
    if (_curRocketReload > 0) _curRocketReload -= world().time().deltaTime;
    // Called every frame in range; FireMissile itself holds back until the reload has run down.
    if (core::withinSquaredRange(playerPos, maxRange)) FireMissile();
}

void EnemyHeliShooter::FireMissile() {
    if (_curRocketReload > 0) return;
    // Only the first pivot is used, and at() throws if the list is empty.
    pivot = WeaponsPivot.at(0);
    Transform& p = pivot->transform();
    RaycastHit hit;
    // The ray accepts whatever it hits first, not just the player. The distance sets the launch
    // delay: a hit 100 units away gives 100 * 0.018 = 1.8 s.
    if (Physics::raycast(world(), p.position(), p.forward(), hit))
        startSequence(RocketFlight(glm::distance(p.position(), hit.point) * 0.018f));
    _curRocketReload = RocketReloadTime;  // a miss spends the attempt too
}

Sequence EnemyHeliShooter::RocketFlight(float delay) {
    // The reload set by FireMissile counts down during this wait, so it is measured from the ray
    // check and not from the rocket's appearance.
    co_await waitSeconds(delay);
    Transform& p = WeaponsPivot.at(0)->transform();  // where the pivot is now, not at the ray
    Instantiate(rocket.require(), p.position(), p.rotation());
}

void EnemyHeliShooter::ReduceEnemyHeliHealth(float damage) {
    // Reaching exactly 0 is death: from the default 50, the fifth hit of 10 gets past this line.
    if (!applyEnemyDamage(heliHealth, healthSlider, damage)) return;
    heliHealth = 0;
    mainCanvas->setActive(false);
    if (useBlastOnDeath) core::spawnEffect(blast, transform().position(), transform().rotation(), 2);
    core::hideMinimapMarker(object());
    Destroy(object(), 0.5f);
}

void EnemyHeliShooter::reflect(Reflector<EnemyHeliShooter>& r) {
    r.referencesRequired()
        .field("rocket", &EnemyHeliShooter::rocket)
        .field("RocketReloadTime", &EnemyHeliShooter::RocketReloadTime)
        .field("WeaponsPivot", &EnemyHeliShooter::WeaponsPivot)
        .field("maxRange", &EnemyHeliShooter::maxRange)
        .field("heliHealth", &EnemyHeliShooter::heliHealth)
        .field("target", &EnemyHeliShooter::target, FieldFlag::MayBeEmpty)
        .field("mainCanvas", &EnemyHeliShooter::mainCanvas)
        .field("healthSlider", &EnemyHeliShooter::healthSlider)
        .field("blast", &EnemyHeliShooter::blast)
        .field("useBlastOnDeath", &EnemyHeliShooter::useBlastOnDeath)
        .method("FireMissile", &EnemyHeliShooter::FireMissile)
        .method("ReduceEnemyHeliHealth", &EnemyHeliShooter::ReduceEnemyHeliHealth);
}

}  // namespace combat

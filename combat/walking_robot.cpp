// The walking robot enemy: patrol, target, chase/engage/hold, bursts and reloads, idle poses,
// health and death.
#include "combat/walking_robot.h"

#include <cmath>

#include "combat/combat_rules.h"
#include "core/avatar_hooks.h"
#include "core/kit.h"
#include "core/vocabulary.h"

using namespace ir;
namespace anim = core::anim;

namespace combat {

namespace {
// The detection sphere is the robot's own trigger sphere (its body has other colliders).
SphereCollider* detectionSphereOf(const Object& robot) {
    // Component order decides when a robot has several trigger spheres: the first one wins.
    // Callers must handle nullptr, the result when no sphere is a trigger.
    for (auto* s : robot.getComponents<SphereCollider>())
        if (s->isTrigger) return s;
    return nullptr;
}
constexpr float kFlyingHeight = 50;   // a target above this is shot at, never chased
constexpr float kNoSpineDistance = 20;  // robots with this stopping distance keep the spine still
}  // namespace

// --- EnemyRobotShooter ---------------------------------------------------------------------

void EnemyRobotShooter::start() {
    // The sibling components are looked up before the timers below are started, because each timed
    // method reads them without checking again.
    agent = getComponent<NavMeshAgent>();
    eRM = getComponent<EnemyRobotMover>();
    eFG = getComponent<EnemyFireGroundedRobot>();
    _audioSource = getComponent<AudioSource>();
    Transform& route = core::director().enemyWayPoints->transform();
    wayPoint.wP.clear();
    for (Transform* t : route.children()) wayPoint.wP.push_back(&t->object());
    // The half-second tick is the robot's decision loop: it patrols or attacks, while aiming and
    // firing run in fixedUpdate.
    invokeRepeating(&EnemyRobotShooter::WalkingWayPoints, 2, 0.5f);
    if (shooting) invokeRepeating(&EnemyRobotShooter::DelayForReload, 7, 6);
}

// The animator belongs to the mover, which finds it in awake. eRM is set in start, so this
// accessor must not be used before start has run.
Animator& EnemyRobotShooter::animator() const { return eRM->animator.require(); }

Collider* EnemyRobotShooter::detectionSphere() const { return detectionSphereOf(object()); }

void EnemyRobotShooter::setDetectionSphere(bool on) {
    if (Collider* s = detectionSphere()) s->setEnabled(on);
}

// Acquires the target. For a player collider the object that entered is used first; three seconds
// later CheckIfTargetChanged starts replacing it with the aim point of whichever avatar is active
// then.
void EnemyRobotShooter::onTriggerEnter(Collider& other) {
    if (other.compareTag(core::tags::CharPlayer)) {
        isTarget = true;
        playerTarget = &other.object();
        core::noteFighting(*this);
        invokeRepeating(&EnemyRobotShooter::CheckIfTargetChanged, 3, 3);  // each entry starts one more
        Rigidbody* body = other.attachedRigidbody();
        // The robot avatar may sit on the collider's own object or on the object of the rigid body
        // it belongs to, so both are tried. The sphere goes off only for that avatar here; the
        // chase branch of AttackPlayer switches it on again.
        if (other.object().getComponent<core::RobotAvatar>() ||
            (body && body->object().getComponent<core::RobotAvatar>()))
            setDetectionSphere(false);
    } else if (targetOther) {
        // With targetOther set, a collider without the player tag is enough to start the attack,
        // and the target is targetOther, not the collider that entered.
        isTarget = true;
        playerTarget = targetOther;
    }
}

void EnemyRobotShooter::CheckIfTargetChanged() {
    // The active player's first child is its aim point, on the robot and on every vehicle.
    playerTarget = &core::director().activePlayer->transform().child(0).object();
}

// One decision step. Death and game over leave the animator as it is, a pause only stops the
// shooting, and a target takes precedence over patrol. Nothing in this class clears isTarget, so a
// robot that has found a target does not go back to its waypoints by itself.
void EnemyRobotShooter::WalkingWayPoints() {
    core::GameManager& gm = core::director();
    if (eFG->dead || gm.gameOver) return;
    Animator& a = animator();
    if (gm.gamePaused) {
        a.setBool(anim::Shoot, false);
        return;
    }
    // AttackPlayer reads the agent's stopping distance, so this check has to come before the call.
    if (!agent) return;
    if (isTarget) {
        AttackPlayer();
        return;
    }
    // Being off the ground holds back patrol only; the attack above does not ask for it.
    if (!isOnGround) return;
    a.setBool(anim::Shoot, false);
    // Stays false for a robot that cannot patrol, which lets fixedUpdate turn it towards a target.
    // A walker with waypoints gets it set again below.
    a.setBool(anim::StartWalk, false);
    if (wayPoint.wP.empty() || !isWalker) return;
    agent->acceleration = 8;
    a.setBool(anim::StartWalk, true);
    agent->speed = 4;
    if (agent->isOnNavMesh()) agent->setDestination(wayPoint.wP.at(random)->transform().position());
    const glm::vec3 here = transform().position();
    // A waypoint counts as reached within 25 units, so robots sharing the route need not stand on
    // the exact point before moving on.
    if (glm::distance(here, wayPoint.wP.at(random)->transform().position()) < 25) {
        pickNextWayPoint();
        agent->setDestination(wayPoint.wP.at(random)->transform().position());
    } else if (agent->isOnNavMesh()) {
        agent->setDestination(wayPoint.wP.at(random)->transform().position());
    }
}

void EnemyRobotShooter::pickNextWayPoint() {
    // A different waypoint needs two; with one the robot keeps it rather than draw forever.
    const int count = int(wayPoint.wP.size());
    if (count < 2) return;
    // Draws again while the result equals the current index, so the new waypoint always differs
    // from the one just reached.
    int next = random;
    while (next == random) next = core::randomInt(0, count);
    random = next;
}

// Decides between chasing, engaging and holding by the target's height and distance. It is called
// by the half-second tick and once more when a reload ends, and it needs playerTarget to be set.
void EnemyRobotShooter::AttackPlayer() {
    core::GameManager& gm = core::director();
    Animator& a = animator();
    // Unlike a pause or a reload, this state leaves the Shoot flag untouched.
    if (gm.gameOver || a.getBool(anim::Electricuted)) return;
    if (gm.gamePaused || a.getBool(anim::Reload)) {
        a.setBool(anim::Shoot, false);
        return;
    }
    const glm::vec3 aim = playerTarget->transform().position();
    // The test uses the target's world height, not its height above the robot. A walker stops
    // where it stands and shoots; distance plays no part in this branch.
    if (aim.y > kFlyingHeight) {
        if (isWalker) {
            setDetectionSphere(false);
            if (agent->isOnNavMesh()) {
                agent->isStopped = true;
                agent->acceleration = 100;
            }
        }
        engage();
    } else {
        // With a stopping distance of 20 the robot chases beyond 25 and engages below 24.5. From
        // 24.5 to 25 neither branch runs, so a target hovering at the border does not make it
        // switch back and forth on each tick.
        const float d = glm::distance(transform().position(), aim);
        const float s = agent->stoppingDistance;
        if (d > s + 5) {  // chase
            setDetectionSphere(true);
            a.setBool(anim::Shoot, false);
            if (isWalker) {
                if (agent->isOnNavMesh()) {
                    agent->setDestination(aim);
                    agent->isStopped = false;
                }
                a.setBool(anim::StartWalk, true);
                a.setFloat(anim::Move, 1);
                agent->speed = 15;
                // Undoes the higher value set when the robot last stopped to engage.
                agent->acceleration = 8;
            }
        } else if (d < s + 4.5f) {  // engage; between the two the robot keeps what it does
            if (isWalker) {
                setDetectionSphere(false);
                if (agent->isOnNavMesh()) {
                    agent->isStopped = true;
                    agent->acceleration = 50;
                }
            }
            engage();
        }
    }
    if (gm.gameOver) a.setBool(anim::Shoot, false);
}

// Switches from moving to shooting through animator flags alone: clearing StartWalk lets
// fixedUpdate aim, and setting Shoot lets it fire. During a reload shooting is false, so the robot
// may aim but does not start firing. Without health left nothing changes.
void EnemyRobotShooter::engage() {
    if (!(eFG->enemyHealth > 0)) return;
    Animator& a = animator();
    a.setBool(anim::StartWalk, false);
    a.setFloat(anim::Move, 0);
    if (shooting) a.setBool(anim::Shoot, true);
}

// Carries out on each physics step what AttackPlayer decided, with the animator's StartWalk and
// Shoot flags as the link between them. A walking robot is not turned here.
void EnemyRobotShooter::fixedUpdate() {
    Animator& a = animator();
    // Without a target yet (none preset, none acquired) there is nothing to aim at.
    if (!a.getBool(anim::StartWalk) && playerTarget) {
        const glm::vec3 aim = playerTarget->transform().position();
        // Using the robot's own height as the target height keeps the body upright, so it only
        // turns sideways. The spine then takes the remaining tilt towards a higher or lower
        // target.
        transform().lookAt({aim.x, transform().position().y, aim.z});
        if (!(agent && agent->stoppingDistance == kNoSpineDistance)) spine->transform().lookAt(aim);
    }
    if (a.getBool(anim::Shoot))
        fireOnCadence(nextFireTime, bulletRate, world().time().time, [&] { EnemyShoot(); });
}

// The shot is aimed once, at the target's position at this moment. The lookAt replaces the
// template's rotation that the shot was created with.
void EnemyRobotShooter::EnemyShoot() {
    if (eFG->dead) return;
    const Object& shotTemplate = bulletParticle.require();
    Object& shot = Instantiate(shotTemplate, bulletSpawnPoint->transform().position(),
                               shotTemplate.transform().rotation());
    shot.transform().lookAt(playerTarget->transform().position());
    _audioSource->playOneShot(gunSound);
}

// Adds 1 to 4 s to a timer that ticks at 7, 13, 19 s and so on, so reloads are tried at 8 to 11 s,
// then at 14 to 17 s. A reload takes 3 s, so even one begun at 11 s is over by 14 s.
void EnemyRobotShooter::DelayForReload() { invoke(&EnemyRobotShooter::Reload, core::randomFloat(1, 4)); }

void EnemyRobotShooter::Reload() {
    Animator& a = animator();
    // A robot that is not firing skips this reload and waits for the next timer tick.
    if (!a.getBool(anim::Shoot)) return;
    // Both flags are needed: shooting keeps engage from raising Shoot again, and Reload makes
    // AttackPlayer return early, so the robot also does not begin a chase meanwhile.
    shooting = false;
    a.setBool(anim::Shoot, false);
    a.setBool(anim::Reload, true);
    invoke(&EnemyRobotShooter::ResetReloading, 3);
}

// Both flags must be restored before AttackPlayer is called, since it returns while Reload is set
// and engage does not fire while shooting is false. The direct call resumes the fight without
// waiting for the next tick.
void EnemyRobotShooter::ResetReloading() {
    shooting = true;
    animator().setBool(anim::Reload, false);
    AttackPlayer();
}

// Knocks the robot over and kills it through the health component. The agent goes off first so
// that it no longer steers the object, and the body must stop being kinematic before the impulses,
// because a kinematic body ignores forces.
void EnemyRobotShooter::DisableThings() {
    agent->setEnabled(false);
    Rigidbody& body = core::need<Rigidbody>(*this);
    body.setKinematic(false);
    body.addForce(-transform().forward() * 5.0f, ForceMode::Impulse);
    body.addForce(transform().up() * 5.0f, ForceMode::Impulse);
    eFG->ReduceEnemyHealth(500);
}

// The private run-time state (random, shooting and _audioSource) is left out of the list.
void EnemyRobotShooter::reflect(Reflector<EnemyRobotShooter>& r) {
    r.field("wayPoint", &EnemyRobotShooter::wayPoint)
        .field("bulletParticle", &EnemyRobotShooter::bulletParticle)
        .field("bulletSpawnPoint", &EnemyRobotShooter::bulletSpawnPoint)
        .field("targetOther", &EnemyRobotShooter::targetOther)
        .field("playerTarget", &EnemyRobotShooter::playerTarget)
        .field("isWalker", &EnemyRobotShooter::isWalker)
        .field("agent", &EnemyRobotShooter::agent)
        .field("eRM", &EnemyRobotShooter::eRM)
        .field("isTarget", &EnemyRobotShooter::isTarget)
        .field("eFG", &EnemyRobotShooter::eFG)
        .field("bulletRate", &EnemyRobotShooter::bulletRate)
        .field("nextFireTime", &EnemyRobotShooter::nextFireTime)
        .field("gunSound", &EnemyRobotShooter::gunSound)
        .field("spine", &EnemyRobotShooter::spine)
        .field("isOnGround", &EnemyRobotShooter::isOnGround)
        .method("WalkingWayPoints", &EnemyRobotShooter::WalkingWayPoints)
        .method("AttackPlayer", &EnemyRobotShooter::AttackPlayer)
        .method("EnemyShoot", &EnemyRobotShooter::EnemyShoot)
        .method("DelayForReload", &EnemyRobotShooter::DelayForReload)
        .method("Reload", &EnemyRobotShooter::Reload)
        .method("ResetReloading", &EnemyRobotShooter::ResetReloading)
        .method("CheckIfTargetChanged", &EnemyRobotShooter::CheckIfTargetChanged)
        .method("DisableThings", &EnemyRobotShooter::DisableThings);
}

// --- EnemyRobotMover -----------------------------------------------------------------------

void EnemyRobotMover::awake() { animator = getComponent<Animator>(); }

void EnemyRobotMover::start() { startSequence(IdleRandomAnimation()); }

Sequence EnemyRobotMover::IdleRandomAnimation() {
    // A fixed 0.01 per frame, not per second: the drift speed follows the frame rate.
    auto whole = [&] { return int(std::trunc(animator->getFloat(anim::Idle))); };
    for (;;) {  // drift to the chosen idle, hold it 8 s, choose again
        // Only the whole part of Idle is compared. Going from 0 to a chosen 2 adds 0.01 in each
        // frame and ends after about 200 frames, when the whole part becomes 2.
        while (random != whole()) {
            co_await nextFrame();
            const float idle = animator->getFloat(anim::Idle);
            if (random > whole())
                animator->setFloat(anim::Idle, idle + 0.01f);
            else if (random < whole())
                animator->setFloat(anim::Idle, idle - 0.01f);
        }
        co_await waitSeconds(8);
        // The same number can come up again; the drift loop is then skipped and the pose is held
        // for another 8 s.
        random = core::randomInt(0, maxIdleAnim);
    }
}

// Switches off navigation only, borrowing the shooter's agent; unlike the shooter's method of the
// same name it applies no impulse and no damage.
void EnemyRobotMover::DisableThings() { core::need<EnemyRobotShooter>(*this).agent->setEnabled(false); }

void EnemyRobotMover::reflect(Reflector<EnemyRobotMover>& r) {
    r.field("animator", &EnemyRobotMover::animator)
        .field("maxIdleAnim", &EnemyRobotMover::maxIdleAnim)
        .method("DisableThings", &EnemyRobotMover::DisableThings);
}

// --- EnemyFireGroundedRobot ----------------------------------------------------------------

void EnemyFireGroundedRobot::onEnable() {
    // These handles are looked up on each enable, and the death sequence in ReduceEnemyHealth uses
    // both.
    rb = getComponent<Rigidbody>();
    eRS = getComponent<EnemyRobotShooter>();
}

void EnemyFireGroundedRobot::start() { anim = getComponent<Animator>(); }

// Takes damage from any source and, when applyEnemyDamage reports the kill, runs the death once:
// stop acting, release the body to physics, report to the director, then remove the object.
void EnemyFireGroundedRobot::ReduceEnemyHealth(float damage) {
    if (dead) return;  // a kill reports once, whatever hits the falling body afterwards
    if (!applyEnemyDamage(enemyHealth, healthSlider, damage)) return;
    dead = true;
    mainCanvas->setActive(false);
    EnemyRobotMover& mover = core::need<EnemyRobotMover>(*this);
    // The shooter component stays enabled and its fixedUpdate fires while Shoot is set, so the
    // flag has to be cleared here.
    mover.animator->setBool(anim::Shoot, false);
    mover.animator->setTrigger(anim::Dead);
    mover.setEnabled(false);
    // The agent must let go of the object before the body is made non-kinematic below, or both
    // would move it.
    eRS->agent->setEnabled(false);
    core::director().CheckDelayUpdate();
    rb->setKinematic(false);
    core::hideMinimapMarker(object());
    // The body is removed after 2.5 s, before the director's look 3 s after the report. A delay
    // longer than that would leave this robot among the marker's remaining children when they are
    // counted.
    if (anim) invoke(&EnemyFireGroundedRobot::DisableComplete, 2.5f);
}

void EnemyFireGroundedRobot::DisableComplete() { Destroy(object()); }

// Removes the robot without a kill: dead stays unset and the director gets no report. The sphere
// goes off at once so that it detects nothing during the last second.
void EnemyFireGroundedRobot::Disable() {
    if (Collider* s = detectionSphereOf(object())) s->setEnabled(false);
    Destroy(object(), 1);
}

void EnemyFireGroundedRobot::reflect(Reflector<EnemyFireGroundedRobot>& r) {
    r.field("enemyHealth", &EnemyFireGroundedRobot::enemyHealth)
        .field("anim", &EnemyFireGroundedRobot::anim)
        .field("mainCanvas", &EnemyFireGroundedRobot::mainCanvas)
        .field("healthSlider", &EnemyFireGroundedRobot::healthSlider)
        .field("dead", &EnemyFireGroundedRobot::dead)
        .method("ReduceEnemyHealth", &EnemyFireGroundedRobot::ReduceEnemyHealth)
        .method("DisableComplete", &EnemyFireGroundedRobot::DisableComplete)
        .method("Disable", &EnemyFireGroundedRobot::Disable);
}

}  // namespace combat

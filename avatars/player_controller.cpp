// The robot's weapons, shooting mode, footsteps and the shooting-mode unlock.
#include "avatars/player_controller.h"

#include <algorithm>

#include "avatars/aim_assist.h"
#include "avatars/cameras.h"
#include "combat/combat_rules.h"
#include "core/kit.h"
#include "core/vocabulary.h"
#include "platform/input/input.h"
#include "platform/ui/virtual_controls.h"
#include "platform/vehicles/cameras.h"

using namespace ir;
namespace anim = core::anim;
using core::need;

namespace avatars {

namespace {
constexpr int kShootingLevel = 6;  // the level whose start unlocks the shooting mode for good
constexpr int kAimLayer = 1;
}  // namespace

void PlayerController::start() {
    findParts();
    CheckShootingStatus();
}

void PlayerController::findParts() {
    anime = getComponent<Animator>();
    myAudio = getComponent<AudioSource>();
    normalCam = &dummyUperRotation->transform().child(0).object();
    shoulderCam = &dummyUperRotation->transform().child(1).object();
    tpc = getComponent<ThirdPersonCharacter>();
    tpu = getComponent<ThirdPersonUserControl>();
}

void PlayerController::CheckShootingStatus() {
    if (core::director().levelno == kShootingLevel)
        core::progress::writeInt(core::keys::ShootingStatus, 1);
    shootingModeBtn->setActive(core::progress::readInt(core::keys::ShootingStatus) != 0);
}

Transform* PlayerController::followCameraTarget() const {
    Object* pivot = dummyUperRotation.get();
    if (!pivot || pivot->transform().childCount() == 0) return nullptr;
    return &pivot->transform().child(0);
}

void PlayerController::update() {
    // The weapons work in and out of shooting mode; only the camera steps need it.
    if (!shootingMode) aimShots();
    fireWeapons();
    if (!shootingMode) return;
    Transform& cam = mainCam->transform();
    const float t = std::clamp(world().time().deltaTime * camShakeBackSpeed, 0.0f, 1.0f);
    cam.setPosition(glm::mix(cam.position(), shoulderCam->transform().position(), t));
    TouchSwipes();
}

// Switched off (the director hides the robot for a moment at every objective of a mission that
// hands over vehicles), the stream has stopped with its object: the firing state goes with it,
// so fire still held starts the stream again the next frame.
void PlayerController::onDisable() {
    if (!groundShooting) return;
    groundShooting = false;
    if (anime) anime->setBool(anim::Shoot, false);
    if (ParticleSystem* p = bullets.get()) p->stop();
    if (ParticleSystem* p = muzzle.get()) p->stop();
}

void PlayerController::fireWeapons() {
    InputSystem& in = input(world());
    // Nothing fires during the briefing or once the player is dead; a held stream stops.
    const bool live = core::director().playerInControl();
    const bool held = live && in.getButton(core::inputs::FireBullets);
    if (held && !groundShooting) {
        groundShooting = true;
        anime->setBool(anim::Shoot, true);
        bullets->play();
        muzzle->play();
    } else if (!held && groundShooting) {
        groundShooting = false;
        anime->setBool(anim::Shoot, false);
        bullets->stop();
        muzzle->stop();
    }
    const double now = world().time().time;
    if (held && shootingAtEnemies()) core::noteFighting(*this);
    // A press that comes too early is dropped, not queued.
    if (live && in.getButtonDown(core::inputs::FireMissile))
        combat::fireOnCadence(nextFireTime, missileRate, now, [&] {
            shake(0.05f, 0.2f);
            if (shootingAtEnemies()) core::noteFighting(*this);
            Transform& spawn = bulletSpawnPoint->transform();
            Instantiate(missile.require(), spawn.position(), spawn.rotation());
        });
    if (held)
        combat::fireOnCadence(nextFireTimeSound, fireRateSound, now, [&] {
            shake(0.025f, 0.1f);
            need<AudioSource>(bullets->object()).play();
        });
}

// Out of shooting mode the shots leave straight ahead, or bent towards the objective's target
// when it stands in the aim assist's cone (yaw only: they stay level, as the robot holds them).
void PlayerController::aimShots() {
    glm::vec3 target;
    const bool assisted = aimAssistTarget(core::director().activeObjective.get(), transform().position(),
                                          transform().forward(), target);
    for (Object* o : {&bullets->object(), &muzzle->object(), bulletSpawnPoint.get()}) {
        if (!o) continue;
        Transform& t = o->transform();
        if (!assisted) {
            t.setLocalRotation(glm::quat(1, 0, 0, 0));
            continue;
        }
        const glm::vec3 p = t.position();
        t.lookAt({target.x, p.y, target.z});
    }
}

bool PlayerController::shootingAtEnemies() const {
    constexpr float kReach = 25;      // m: an enemy this close makes any fire a fight
    constexpr float kLineOfFire = 60; // m: how far along the shots an enemy counts
    constexpr float kNearMiss = 5;    // m off the line of fire that still counts as at it
    const Transform& gun = bulletSpawnPoint ? bulletSpawnPoint->transform() : transform();
    const glm::vec3 from = gun.position();
    const glm::vec3 along = gun.forward();
    bool found = false;
    world().forEachActive([&](Object& o) {
        if (found) return;
        if (!o.compareTag(core::tags::Enemy) && !o.compareTag(core::tags::EnemyCar) &&
            !o.compareTag(core::tags::EnemyTank))
            return;
        const glm::vec3 d = o.transform().position() - from;
        const float ahead = glm::dot(d, along);
        const float off = glm::length(d - along * ahead);
        found = glm::length(d) <= kReach || (ahead > 0 && ahead <= kLineOfFire && off <= kNearMiss);
    });
    return found;
}

void PlayerController::shake(float power, float duration) {
    need<ShakeObject>(mainCam.require()).ShakeCamera(power, duration);
}

void PlayerController::TouchSwipes() {
    const glm::vec3 cam = mainCam->transform().eulerAngles();
    transform().setEulerAngles({0, cam.y, 0});
    Transform& pivot = dummyUperRotation->transform();
    const glm::vec3 own = pivot.eulerAngles();
    pivot.setEulerAngles({cam.x, own.y, own.z});
}

void PlayerController::lateUpdate() {
    // After the animation: the aiming pose overrides the animated bones.
    if (!shootingMode) return;
    uperBodyRotation.z = dummyUperRotation->transform().eulerAngles().x;  // 0..360 as read
    playerUperBody->transform().setLocalEulerAngles(uperBodyRotation);
    playerUperArm->transform().setLocalEulerAngles(uperArmRotation);
}

void PlayerController::ActivateShootingMode() {
    // The button can reach a robot handed over this very frame, before its start: its parts are
    // looked up now, so the toggle never stops half-way through.
    if (!hasStarted()) findParts();
    Object& cam = mainCam.require();
    if (shootingFlipFlop) {
        shootingFlipFlop = false;
        shootingMode = true;
        handSwipeImg->setActive(true);
        invoke(&PlayerController::HandSwipe, 4);
        anime->setLayerWeight(kAimLayer, 1);
        anime->setBool(anim::Aim, true);
        orbitX = transform().eulerAngles().y;
        orbitY = 0;
        tpu->horizontalInput = false;
        need<FollowCamera>(cam).setEnabled(false);
        need<SmoothMouseLook>(cam).setEnabled(true);  // captures the heading before the move
        cam.transform().setPositionAndRotation(shoulderCam->transform().position(),
                                               shoulderCam->transform().rotation());
        muzzle->stop();
        // Shots go where the cross-hair is: no bend left from the aim assist.
        for (Object* o : {&bullets->object(), &muzzle->object(), bulletSpawnPoint.get()})
            if (o) o->transform().setLocalRotation(glm::quat(1, 0, 0, 0));
        for (auto* o : {&gunMesh, &crossHair, &fireButton, &missileButton}) (*o)->setActive(true);
    } else {
        shootingMode = false;
        shootingFlipFlop = true;
        cancelInvoke(&PlayerController::HandSwipe);
        handSwipeImg->setActive(false);
        anime->setLayerWeight(kAimLayer, 0);
        anime->setBool(anim::Aim, false);
        tpu->horizontalInput = true;
        need<FollowCamera>(cam).setEnabled(true);
        need<SmoothMouseLook>(cam).setEnabled(false);
        // A finger still on a fire button must not keep firing.
        need<VirtualButton>(fireButton.require()).setUpState();
        need<VirtualButton>(missileButton.require()).setUpState();
        for (auto* o : {&gunMesh, &crossHair, &fireButton, &missileButton}) (*o)->setActive(false);
        dummyUperRotation->transform().setLocalEulerAngles({0, 0, 0});
        bullets->transform().setLocalEulerAngles({0, 0, 0});
    }
}

void PlayerController::DeActiveShootingMode() {
    shootingMode = false;
    anime->setLayerWeight(kAimLayer, 0);
    anime->setBool(anim::Aim, false);
}

void PlayerController::HandSwipe() { handSwipeImg->setActive(false); }

void PlayerController::RightFoot() { myAudio->playOneShot(rightFootStep); }

void PlayerController::LeftFoot() { myAudio->playOneShot(leftFootStep); }

void PlayerController::reflect(Reflector<PlayerController>& r) {
    r.referencesRequired()
        .field("mainCam", &PlayerController::mainCam)
        .field("bulletSpawnPoint", &PlayerController::bulletSpawnPoint)
        .field("gunMesh", &PlayerController::gunMesh)
        .field("missile", &PlayerController::missile)
        .field("muzzle", &PlayerController::muzzle)
        .field("bullets", &PlayerController::bullets)
        .field("maxOrbitY", &PlayerController::maxOrbitY)
        .field("minOrbitY", &PlayerController::minOrbitY)
        .field("lerpSmoothing", &PlayerController::lerpSmoothing)
        .field("touchSmoothing", &PlayerController::touchSmoothing)
        .field("camShakeBackSpeed", &PlayerController::camShakeBackSpeed)
        .field("uperBodyRotation", &PlayerController::uperBodyRotation)
        .field("uperArmRotation", &PlayerController::uperArmRotation)
        .field("playerUperBody", &PlayerController::playerUperBody)
        .field("playerUperArm", &PlayerController::playerUperArm)
        .field("dummyUperRotation", &PlayerController::dummyUperRotation)
        .field("handSwipeImg", &PlayerController::handSwipeImg)
        .field("crossHair", &PlayerController::crossHair)
        .field("fireButton", &PlayerController::fireButton)
        .field("touchPannal", &PlayerController::touchPannal, FieldFlag::MayBeEmpty)
        .field("missileButton", &PlayerController::missileButton)
        .field("shootingModeBtn", &PlayerController::shootingModeBtn)
        .field("normalCam", &PlayerController::normalCam, FieldFlag::MayBeEmpty)
        .field("shoulderCam", &PlayerController::shoulderCam, FieldFlag::MayBeEmpty)
        .field("tpu", &PlayerController::tpu, FieldFlag::MayBeEmpty)
        .field("fireRate", &PlayerController::fireRate)
        .field("missileRate", &PlayerController::missileRate)
        .field("fireRateSound", &PlayerController::fireRateSound)
        .field("leftFootStep", &PlayerController::leftFootStep)
        .field("rightFootStep", &PlayerController::rightFootStep)
        .method("ActivateShootingMode", &PlayerController::ActivateShootingMode)
        .method("DeActiveShootingMode", &PlayerController::DeActiveShootingMode)
        .method("HandSwipe", &PlayerController::HandSwipe)
        .method("RightFoot", &PlayerController::RightFoot)
        .method("LeftFoot", &PlayerController::LeftFoot);
}

// --- ShakeObject ---------------------------------------------------------------------------

void ShakeObject::ShakeCamera(float shakePower, float shakeDuration) {
    shakeAmount = shakePower;
    shakeTimer = shakeDuration;
}

void ShakeObject::update() {
    // Displacements add up until something else places the camera (pull-back, follow camera).
    if (shakeTimer < 0) return;
    const glm::vec2 d = core::randomInsideUnitCircle() * shakeAmount;
    transform().setPosition(transform().position() + glm::vec3(d.x, d.y, 0));
    shakeTimer -= world().time().deltaTime;
}

void ShakeObject::reflect(Reflector<ShakeObject>& r) {
    r.field("shakeTimer", &ShakeObject::shakeTimer)
        .field("shakeAmount", &ShakeObject::shakeAmount);
}

}  // namespace avatars

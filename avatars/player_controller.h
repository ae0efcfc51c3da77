// The robot's own controller: the bullet stream and missiles with camera shake, the shooting
// mode (shoulder camera steered by the look camera, robot and upper body turned with it),
// footsteps, and the one-time unlock of the shooting-mode button. ShakeObject on the robot
// camera performs the shakes the weapons ask for.
#pragma once

#include "core/avatar_hooks.h"
#include "platform/anim/anim.h"
#include "platform/audio/audio.h"
#include "platform/object/reflect.h"
#include "platform/particles/particles.h"
#include "platform/vehicles/third_person.h"

namespace avatars {

class PlayerController : public ir::Behaviour, public core::RobotAvatar {
    IR_COMPONENT(PlayerController)
public:
    ir::Handle<ir::Object> mainCam;
    ir::Handle<ir::Object> bulletSpawnPoint;
    ir::Handle<ir::Object> gunMesh;
    ir::Handle<ir::Object> missile;  // template
    ir::Handle<ir::ParticleSystem> muzzle;
    ir::Handle<ir::ParticleSystem> bullets;  // its object also carries the shot sound
    float maxOrbitY = 30;
    float minOrbitY = -10;
    float lerpSmoothing = 0.4f;
    float touchSmoothing = 200;
    float camShakeBackSpeed = 10;
    glm::vec3 uperBodyRotation{0};
    glm::vec3 uperArmRotation{0};
    ir::Handle<ir::Object> playerUperBody;
    ir::Handle<ir::Object> playerUperArm;
    ir::Handle<ir::Object> dummyUperRotation;  // child 0 normal anchor, child 1 shoulder anchor
    ir::Handle<ir::Object> handSwipeImg;
    ir::Handle<ir::Object> crossHair;
    ir::Handle<ir::Object> fireButton;
    ir::Handle<ir::Object> touchPannal;
    ir::Handle<ir::Object> missileButton;
    ir::Handle<ir::Object> shootingModeBtn;
    ir::Handle<ir::Object> normalCam;
    ir::Handle<ir::Object> shoulderCam;
    ir::Handle<ir::ThirdPersonUserControl> tpu;
    float fireRate = 5;
    float missileRate = 2;
    float fireRateSound = 0.2f;
    ir::AudioClip leftFootStep;
    ir::AudioClip rightFootStep;

    void start() override;
    void update() override;
    void lateUpdate() override;
    void onDisable() override;
    void ActivateShootingMode();
    void DeActiveShootingMode();
    void HandSwipe();
    void RightFoot();
    void LeftFoot();
    static void reflect(ir::Reflector<PlayerController>& r);

    ir::Transform* followCameraTarget() const override;
    void activateShootingMode() override { ActivateShootingMode(); }
    void setControllerEnabled(bool on) override { setEnabled(on); }
    bool inShootingMode() const { return shootingMode; }
    bool isFiringBullets() const { return groundShooting; }

private:
    // The parts looked up on the robot before its first frame.
    void findParts();
    void CheckShootingStatus();
    void TouchSwipes();
    void aimShots();
    void fireWeapons();
    // Whether the robot's fire is part of a fight: an enemy stands within reach, or the shots
    // go at or close past one. Shots into empty air (or at a range's targets) are not.
    bool shootingAtEnemies() const;
    void shake(float power, float duration);

    ir::Handle<ir::Animator> anime;
    ir::Handle<ir::ThirdPersonCharacter> tpc;
    ir::Handle<ir::AudioSource> myAudio;
    // Kept from the robot's first tuning pass; the bullet rate is the particle system's own.
    [[maybe_unused]] ir::EmissionModule bulletFireRate{};
    [[maybe_unused]] float tempX = 0, tempY = 0;
    float orbitX = 0, orbitY = 0;
    float nextFireTime = 0;
    float nextFireTimeSound = 0;
    bool shootingMode = false;
    bool groundShooting = false;
    bool shootingFlipFlop = true;
};

class ShakeObject : public ir::Behaviour {
    IR_COMPONENT(ShakeObject)
public:
    float shakeTimer = 0;  // shakes while not negative
    float shakeAmount = 0;

    // A new request replaces the running one.
    void ShakeCamera(float shakePower, float shakeDuration);
    void update() override;
    static void reflect(ir::Reflector<ShakeObject>& r);
};

}  // namespace avatars

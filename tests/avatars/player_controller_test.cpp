// The robot's controller: missile and shot-sound cadence, the bullet stream, the shooting-mode
// toggle and its restore, the unlock in level 6, the aiming pose, and the camera shake.
#include <gtest/gtest.h>

#include "avatars/cameras.h"
#include "avatars/player_controller.h"
#include "platform/input/input.h"
#include "platform/ui/virtual_controls.h"
#include "platform/vehicles/cameras.h"
#include "tests/combat/game_fixture.h"

namespace game_test {
namespace {

class Robot : public GameTest {
protected:
    // The robot, its camera and its panel, built dormant and brought to life as a scene is.
    avatars::PlayerController& robot(int levelno = 0) {
        gm().levelno = levelno;
        Object& cam = world.createDormantObject("RobotCam");
        cam.transform().setPosition({0, 2, -4});
        cam.addComponent<FollowCamera>();
        cam.addComponent<LookInput>();
        cam.addComponent<avatars::SmoothMouseLook>().setEnabled(false);
        cam.addComponent<avatars::ShakeObject>();
        world.bringToLife(cam);

        Object& r = world.createDormantObject("Police_Robot");
        r.setTag("CharPlayer");
        r.addComponent<AudioSource>().playOnAwake = false;
        r.addComponent<ThirdPersonUserControl>();
        anim = &animator(r, {{"Shoot", "bool"}, {"Aim", "bool"}});
        auto& pc = r.addComponent<avatars::PlayerController>();
        pc.mainCam = &cam;
        Object& pivot = world.createDormantObject("Pivot", &r.transform());
        pivot.transform().setLocalPosition({0, 1.5f, 0});
        world.createDormantObject("NormalAnchor", &pivot.transform()).transform().setLocalPosition({0, 1, -4});
        world.createDormantObject("ShoulderAnchor", &pivot.transform()).transform().setLocalPosition({0.6f, 0.3f, -1.5f});
        pc.dummyUperRotation = &pivot;
        pc.bulletSpawnPoint = &world.createDormantObject("Muzzle", &r.transform());
        pc.missile = &makeTemplate("Missile", [](Object&) {});
        Object& bulletsObj = world.createDormantObject("Bullets", &r.transform());
        bulletsObj.transform().setLocalEulerAngles({5, 10, 0});
        auto& stream = bulletsObj.addComponent<ParticleSystem>();
        stream.playOnAwake = false;
        auto& shot = bulletsObj.addComponent<AudioSource>();
        shot.playOnAwake = false;
        shot.clip = AudioClip::tone(300, 2);
        pc.bullets = &stream;
        auto& flash = world.createDormantObject("Flash", &r.transform()).addComponent<ParticleSystem>();
        flash.playOnAwake = false;
        pc.muzzle = &flash;
        pc.playerUperBody = &world.createDormantObject("UpperBody", &r.transform());
        pc.playerUperArm = &world.createDormantObject("UpperArm", &r.transform());
        pc.uperBodyRotation = {3, 4, 0};
        pc.uperArmRotation = {0, 20, 30};
        for (auto [field, name] : {std::pair{&pc.gunMesh, "Gun"}, {&pc.crossHair, "CrossHair"},
                                   {&pc.handSwipeImg, "SwipeHint"}, {&pc.shootingModeBtn, "ShootingModeBtn"}}) {
            *field = &world.createDormantObject(name);
            (*field)->setActive(false);
        }
        for (auto [field, name, button] : {std::tuple{&pc.fireButton, "FireBtn", "FireBullets"},
                                           {&pc.missileButton, "MissileBtn", "FireMissile"}}) {
            Object& b = world.createDormantObject(name);
            b.addComponent<VirtualButton>().buttonName = button;
            b.setActive(false);
            *field = &b;
        }
        for (auto* o : {pc.gunMesh.get(), pc.crossHair.get(), pc.handSwipeImg.get(), pc.shootingModeBtn.get(),
                        pc.fireButton.get(), pc.missileButton.get()})
            world.bringToLife(*o);
        world.bringToLife(r);
        return pc;
    }
    void press(std::string_view button) {
        input(world).setButtonDown(button);
        step();
        input(world).setButtonUp(button);
    }
    Animator* anim = nullptr;
};

// The missile timer compares with the game clock from its start, so each case has its own world.
struct MissileCase {
    std::vector<double> pressesAt;  // seconds of the game clock
    int missiles;
};
class RobotMissiles : public Robot, public ::testing::WithParamInterface<MissileCase> {};

TEST_P(RobotMissiles, NeedTwiceTheMissileRateBetweenPressesAndTheClockPastIt) {
    robot();
    for (double at : GetParam().pressesAt) {
        runFor(at - world.time().time);
        press("FireMissile");
    }
    step();
    EXPECT_EQ(count("Missile"), GetParam().missiles);
}

INSTANTIATE_TEST_SUITE_P(Presses, RobotMissiles,
                         ::testing::Values(MissileCase{{1.0, 1.9}, 0},        // the clock's first 2 s
                                           MissileCase{{2.5, 5.5}, 1},        // 3 s apart: the first only
                                           MissileCase{{2.5, 6.6}, 2},        // 4.1 s apart: both
                                           MissileCase{{2.5, 3.0, 6.6}, 2}));  // early presses are dropped

// The weapons take orders only in play: not during the briefing, and not once the player is
// dead, when a stream that was running stops although the button is still held.
TEST_F(Robot, TheWeaponsHoldFireBeforePlayAndStopAtTheDeath) {
    auto& pc = robot();
    gm().playStarted = false;
    gm().activePlayer = &pc.object();
    runFor(2.5);
    press("FireMissile");
    input(world).setButtonDown("FireBullets");
    step(10);
    EXPECT_EQ(count("Missile"), 0);
    EXPECT_FALSE(pc.bullets->isPlaying());
    gm().playStarted = true;
    step();
    EXPECT_TRUE(pc.bullets->isPlaying());
    gm().ReducePlayerHealth(1000);
    input(world).setButtonDown("FireBullets");  // the finger is still on the button
    step();
    EXPECT_FALSE(pc.bullets->isEmitting());
    EXPECT_FALSE(anim->getBool("Shoot"));
    runFor(3);
    press("FireMissile");
    step();
    EXPECT_EQ(count("Missile"), 0);
}

TEST_F(Robot, HeldFireRunsTheStreamOnceAndRepeatsSoundAndShakeEveryPoint4Seconds) {
    auto& pc = robot();
    step();
    auto& shot = *pc.bullets->getComponent<AudioSource>();
    auto& shake = *pc.mainCam->getComponent<avatars::ShakeObject>();
    input(world).setButtonDown("FireBullets");
    int restarts = 0;
    float lastTime = 1e9f;
    bool sawSmallShake = false;
    for (int frame = 0; frame < 120; ++frame) {  // 2 s held
        step();
        if (shot.isPlaying() && shot.time() < lastTime) ++restarts;
        lastTime = shot.isPlaying() ? shot.time() : 1e9f;
        sawSmallShake |= shake.shakeAmount == 0.025f;
        EXPECT_TRUE(pc.bullets->isPlaying());
        EXPECT_TRUE(pc.muzzle->isPlaying());
    }
    EXPECT_TRUE(anim->getBool("Shoot"));
    EXPECT_EQ(restarts, 5) << "sound at about 0.22, 0.63, 1.05, 1.47 and 1.88 s";
    EXPECT_TRUE(sawSmallShake);
    input(world).setButtonUp("FireBullets");
    step();
    EXPECT_FALSE(pc.bullets->isEmitting());
    EXPECT_FALSE(pc.muzzle->isEmitting());
    EXPECT_FALSE(anim->getBool("Shoot"));
    EXPECT_FALSE(pc.inShootingMode()) << "the weapons fire outside shooting mode too";
}

// The director hides the robot for a moment at each objective of a mission that hands over
// vehicles; fire held through it keeps firing (before, the stream stayed stopped until the
// button was let go and pressed again).
TEST_F(Robot, HeldFireGoesOnFiringAfterTheRobotIsSwitchedOffAndOnAgain) {
    auto& pc = robot();
    step();
    input(world).setButtonDown("FireBullets");
    step();
    ASSERT_TRUE(pc.bullets->isPlaying());
    pc.object().setActive(false);
    pc.object().setActive(true);
    step();
    EXPECT_TRUE(pc.bullets->isPlaying());
    EXPECT_TRUE(pc.muzzle->isPlaying());
    EXPECT_TRUE(anim->getBool("Shoot"));
}

// Out of shooting mode the shots bend towards the objective's target inside the assist's cone
// (or close by to the side); anything else, or a target of no current objective, is shot at
// straight ahead. A key tap turns the robot by tens of degrees, too coarse to aim with.
TEST_F(Robot, ShotsOutOfShootingModeBendToTheObjectivesTargetInTheCone) {
    struct Case {
        glm::vec3 at;
        bool objective;  // under the running objective's marker
        bool bends;
    };
    const Case cases[] = {
        {{3, 0, 20}, true, true},     // 8.5 degrees off, in range
        {{2.5f, 0, 5}, true, true},   // 27 degrees off but close: a wide robot
        {{12, 0, 20}, true, false},   // 31 degrees off at 23 m
        {{0, 0, 60}, true, false},    // beyond the bullets' reach
        {{3, 0, 20}, false, false},   // not the objective's
        {{0, 0, -20}, true, false},   // behind
    };
    auto& pc = robot();
    gm().activePlayer = &pc.object();
    Object& marker = world.createObject("obj0");
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.at.x << "," << c.at.z << (c.objective ? "" : " elsewhere"));
        Object& target = world.createObject("Target", c.objective ? &marker.transform() : nullptr);
        target.setTag("ShootTarget");
        target.transform().setPosition(c.at);
        gm().activeObjective = &marker;
        step();
        const glm::vec3 from = pc.bullets->transform().position();
        const glm::vec3 shot = pc.bullets->transform().forward();
        const glm::vec3 to = glm::normalize(glm::vec3(c.at.x, from.y, c.at.z) - from);
        if (c.bends)
            EXPECT_GT(glm::dot(shot, to), 0.9999f);
        else
            EXPECT_GT(shot.z, 0.9999f) << "straight ahead";
        Destroy(target);
        step();
    }
}

TEST_F(Robot, ShootingModeToggleMovesTheCameraAndRestoresEverythingOnLeaving) {
    auto& pc = robot();
    step();
    Object& cam = *pc.mainCam;
    pc.ActivateShootingMode();
    EXPECT_TRUE(pc.inShootingMode());
    EXPECT_FALSE(cam.getComponent<FollowCamera>()->enabled());
    EXPECT_TRUE(cam.getComponent<avatars::SmoothMouseLook>()->enabled());
    EXPECT_NEAR(glm::distance(cam.transform().position(), pc.shoulderCam->transform().position()), 0, 1e-4);
    for (auto* o : {pc.gunMesh.get(), pc.crossHair.get(), pc.fireButton.get(), pc.missileButton.get(),
                    pc.handSwipeImg.get()})
        EXPECT_TRUE(o->activeSelf()) << o->name();
    EXPECT_TRUE(anim->getBool("Aim"));
    EXPECT_FLOAT_EQ(anim->getLayerWeight(1), 1);
    EXPECT_FALSE(pc.tpu->horizontalInput);

    pc.fireButton->getComponent<VirtualButton>()->setDownState();  // a finger still on the button
    runFor(1);
    pc.ActivateShootingMode();
    EXPECT_FALSE(pc.inShootingMode());
    EXPECT_TRUE(cam.getComponent<FollowCamera>()->enabled());
    EXPECT_FALSE(cam.getComponent<avatars::SmoothMouseLook>()->enabled());
    EXPECT_FALSE(pc.fireButton->getComponent<VirtualButton>()->isDown());
    for (auto* o : {pc.gunMesh.get(), pc.crossHair.get(), pc.fireButton.get(), pc.missileButton.get(),
                    pc.handSwipeImg.get()})
        EXPECT_FALSE(o->activeSelf()) << o->name();
    EXPECT_FALSE(pc.isInvoking("HandSwipe")) << "the pending hint call is cancelled";
    EXPECT_NEAR(glm::length(pc.dummyUperRotation->transform().localEulerAngles()), 0, 1e-3);
    EXPECT_NEAR(glm::length(pc.bullets->transform().localEulerAngles()), 0, 1e-3);
    EXPECT_FALSE(anim->getBool("Aim"));
    EXPECT_FLOAT_EQ(anim->getLayerWeight(1), 0);
    EXPECT_TRUE(pc.tpu->horizontalInput);
    step();
    EXPECT_FALSE(input(world).getButton("FireBullets"));
}

// The shooting-mode button can reach a robot handed over this frame, before its first frame.
TEST_F(Robot, ShootingModeTogglesFullyOnARobotThatHasNotStartedYet) {
    auto& pc = robot();
    ASSERT_FALSE(pc.hasStarted());
    pc.ActivateShootingMode();
    EXPECT_TRUE(pc.inShootingMode());
    EXPECT_TRUE(anim->getBool("Aim"));
    EXPECT_FALSE(pc.tpu->horizontalInput);
    EXPECT_TRUE(pc.crossHair->activeSelf());
    step();
    pc.ActivateShootingMode();
    EXPECT_FALSE(pc.inShootingMode());
    EXPECT_TRUE(pc.tpu->horizontalInput);
}

TEST_F(Robot, SwipeHintHidesItselfAfterFourSeconds) {
    auto& pc = robot();
    step();
    pc.ActivateShootingMode();
    runFor(3.9);
    EXPECT_TRUE(pc.handSwipeImg->activeSelf());
    runFor(0.2);
    EXPECT_FALSE(pc.handSwipeImg->activeSelf());
    EXPECT_TRUE(pc.inShootingMode());
}

TEST_F(Robot, DeActiveShootingModeOnlyDropsTheModeAndTheNextToggleRestores) {
    auto& pc = robot();
    step();
    pc.ActivateShootingMode();
    pc.DeActiveShootingMode();
    EXPECT_FALSE(pc.inShootingMode());
    EXPECT_TRUE(pc.crossHair->activeSelf()) << "buttons and cameras stay as they are";
    EXPECT_FALSE(pc.mainCam->getComponent<FollowCamera>()->enabled());
    pc.ActivateShootingMode();  // runs the leave branch
    EXPECT_FALSE(pc.inShootingMode());
    EXPECT_FALSE(pc.crossHair->activeSelf());
    EXPECT_TRUE(pc.mainCam->getComponent<FollowCamera>()->enabled());
}

TEST_F(Robot, Level6UnlocksTheShootingModeButtonForGood) {
    struct Case {
        int levelno;
        int stored;  // "ShootingStatus" before the robot starts; -1 absent
        bool shown;
    };
    for (const Case& c : {Case{3, -1, false}, Case{6, -1, true}, Case{3, 1, true}}) {
        SCOPED_TRACE(c.levelno);
        prefs().deleteAll();
        if (c.stored >= 0) prefs().setInt("ShootingStatus", c.stored);
        auto& pc = robot(c.levelno);
        step();
        EXPECT_EQ(pc.shootingModeBtn->activeSelf(), c.shown);
        EXPECT_EQ(prefs().getInt("ShootingStatus") != 0, c.shown);
        ir::Destroy(pc.object());
        step();
    }
}

TEST_F(Robot, AimingPoseTakesThePivotPitchAsReadAfterTheAnimation) {
    auto& pc = robot();
    step();
    pc.ActivateShootingMode();
    for (float pitch : {10.0f, -10.0f}) {
        SCOPED_TRACE(pitch);
        pc.mainCam->transform().setEulerAngles({pitch, 0, 0});
        auto& look = *pc.mainCam->getComponent<avatars::SmoothMouseLook>();
        look.setEnabled(false);  // hold the camera where the test put it
        step();
        const float read = pitch < 0 ? 360 + pitch : pitch;
        EXPECT_NEAR(pc.playerUperBody->transform().localEulerAngles().z, read, 0.01f)
            << "350, not -10, for a pitch of -10";
        EXPECT_NEAR(pc.playerUperBody->transform().localEulerAngles().x, 3, 0.01f);
        EXPECT_NEAR(pc.playerUperArm->transform().localEulerAngles().y, 20, 0.01f);
    }
}

TEST_F(Robot, ShakeDisplacesTheCameraSidewaysForItsDurationAndTheNewestRequestWins) {
    Object& cam = object("Cam", {0, 0, 0});
    auto& shake = cam.addComponent<avatars::ShakeObject>();
    step();
    shake.ShakeCamera(0.5f, 0.1f);
    shake.ShakeCamera(0.05f, 0.2f);
    EXPECT_FLOAT_EQ(shake.shakeAmount, 0.05f);
    step(6);
    const glm::vec3 p = cam.transform().position();
    EXPECT_NE(glm::vec2(p.x, p.y), glm::vec2(0, 0));
    EXPECT_FLOAT_EQ(p.z, 0);
    EXPECT_LE(glm::length(glm::vec2(p.x, p.y)), 0.05f * 6 + 1e-5f);
    step(12);  // past 0.2 s
    const glm::vec3 rest = cam.transform().position();
    step(10);
    EXPECT_EQ(cam.transform().position(), rest) << "still once the timer is negative";
}

}  // namespace
}  // namespace game_test

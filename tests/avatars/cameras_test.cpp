// The look camera's limits, wrap, dead second and pause; the orbit camera's clamp; the intro
// camera's six seconds; the stop zone with a car and with another player body; the arrow.
#include <gtest/gtest.h>

#include "avatars/cameras.h"
#include "platform/input/input.h"
#include "platform/vehicles/car_controller.h"
#include "tests/combat/game_fixture.h"

namespace game_test {
namespace {

// Tests camera scripts and the objective arrow by setting input or game state, running frames, and
// reading back transforms and enabled flags. The look camera tests share this fixture: camera
// starts with a pitch of 20 so that easing to level shows, and swipe sets both mouse axes, which
// stay set until changed. The tests that call swipe run 1.1 s first, since input does not count in
// the first second after enabling. The other tests build their own objects on the game fixture and
// set play state, player or objective through gm().
class LookCamera : public GameTest {
protected:
    avatars::SmoothMouseLook& camera(float yaw = 30) {
        Object& cam = object("RobotCam");
        cam.transform().setEulerAngles({20, yaw, 0});
        cam.addComponent<LookInput>();
        return cam.addComponent<avatars::SmoothMouseLook>();
    }
    void swipe(float x, float y) {
        input(world).setAxis("Mouse X", x);
        input(world).setAxis("Mouse Y", y);
    }
};

TEST_F(LookCamera, IgnoresInputForASecondAfterEnableWhileEasingToTheLevelHeading) {
    auto& look = camera(30);
    // The axis is held through the dead second, so a zero rotationX means the input was dropped,
    // not absent.
    input(world).setAxis("Mouse X", 1);
    runFor(0.95);
    EXPECT_FLOAT_EQ(look.rotationX, 0);
    const glm::vec3 e = look.transform().eulerAngles();
    EXPECT_NEAR(e.y, 30, 0.01f);
    EXPECT_NEAR(e.x, 0, 0.01f) << "eased to a level pitch";
    runFor(0.2);
    EXPECT_GT(look.rotationX, 0) << "input counts after the first second";
}

TEST_F(LookCamera, PitchStopsAt85AndYawWrapsAtAFullTurn) {
    auto& look = camera(0);
    runFor(1.1);
    swipe(0, 1);  // 4 degrees up per frame
    step(40);
    EXPECT_FLOAT_EQ(look.rotationY, 85);
    EXPECT_NEAR(look.transform().eulerAngles().x, 360 - 85, 0.5f) << "looking up reads as 275";
    swipe(0, -1);
    // Forty frames of 4 degrees asked for 160, and 60 frames back take 240. The angle reaches -85
    // because the part over the limit was dropped; from a stored 160 it would stop at -80.
    step(60);
    EXPECT_FLOAT_EQ(look.rotationY, -85);

    swipe(1, 0);
    float before = look.rotationX;
    bool wrapped = false;
    for (int i = 0; i < 100; ++i) {
        step();
        if (look.rotationX < before) {
            wrapped = true;
            EXPECT_LT(look.rotationX, 4.01f) << "a small angle past the full turn";
            EXPECT_GT(look.horizontalDelta, 0) << "the camera keeps turning the same way";
        }
        before = look.rotationX;
    }
    EXPECT_TRUE(wrapped);
}

TEST_F(LookCamera, PausedGameReleasesThePointerAndTheNextFrameLocksIt) {
    auto& look = camera();
    runFor(1.1);
    // The swipe stays set through the pause, so an unchanged yaw shows that paused frames ignore
    // it.
    swipe(1, 0);
    world.setTimeScale(0);
    const float yaw = look.rotationX;
    step(3);
    EXPECT_FALSE(Cursor::locked());
    EXPECT_TRUE(Cursor::visible());
    EXPECT_FLOAT_EQ(look.rotationX, yaw);
    world.setTimeScale(1);
    step(3);
    EXPECT_TRUE(Cursor::locked());
    EXPECT_FALSE(Cursor::visible());
}

TEST_F(LookCamera, ThirdPersonComputesTheAnglesButLeavesTheCamera) {
    auto& look = camera();
    runFor(1.1);
    look.thirdPerson = true;
    const glm::quat held = look.transform().rotation();
    swipe(1, 1);
    step(10);
    EXPECT_GT(look.rotationX, 30);
    EXPECT_GT(look.rotationY, 30);
    EXPECT_EQ(look.transform().rotation(), held);
}

TEST_F(LookCamera, DisableDropsTheAnglesSoTheNextEnableStartsLevel) {
    auto& look = camera();
    runFor(1.1);
    swipe(1, 1);
    step(5);
    // No frame runs before the checks, so the reset has to happen in the disabling itself.
    look.setEnabled(false);
    EXPECT_FLOAT_EQ(look.rotationX, 0);
    EXPECT_FLOAT_EQ(look.rotationY, 0);
    EXPECT_TRUE(look.dzAiming == false);
    look.setEnabled(true);
    EXPECT_TRUE(look.dzAiming);
}

TEST_F(GameTest, OrbitCameraClampsAStartPitchOf350To80AndOrbitsWithMouseX) {
    Object& target = object("Ship", {5, 0, 5});
    Object& cam = object("OrbitCam");
    cam.transform().setEulerAngles({-10, 30, 0});  // reads back as 350
    auto& orbit = cam.addComponent<avatars::OrbitCam_Simple>();
    orbit.target = &target;
    step();
    EXPECT_FLOAT_EQ(orbit.orbitY(), 80) << "350 is above the upper limit, not 10 degrees up";
    EXPECT_NEAR(cam.transform().eulerAngles().x, 80, 0.01f);
    EXPECT_NEAR(glm::distance(cam.transform().position(), target.transform().position()), 10, 1e-3);
    input(world).setAxis("Mouse X", 1);
    runFor(1);
    // The start yaw of 30 plus one second at 250 makes 280; the tolerance of 5 is 0.02 s of
    // turning.
    EXPECT_NEAR(orbit.orbitX(), 30 + 250, 5) << "250 degrees per second of axis";
}

TEST_F(GameTest, IntroCameraIsOnForSixSecondsLookingAtItsOwner) {
    gm().playStarted = false;  // the briefing is still open
    Object& cam = object("IntroCam", {0, 5, -10});
    cam.setActive(false);
    Object& owner = object("Intro", {0, 0, 10});
    owner.addComponent<avatars::RotatingCamScript>().rotatingCamera = &cam;
    step(2);
    EXPECT_TRUE(cam.activeSelf());
    const glm::vec3 toOwner = glm::normalize(owner.transform().position() - cam.transform().position());
    // The two bounds place the view between about 0.26 and 8.1 degrees off the owner.
    EXPECT_GT(glm::dot(cam.transform().forward(), toOwner), 0.99f) << "looking at the owner, turned slightly";
    EXPECT_LT(glm::dot(cam.transform().forward(), toOwner), 0.99999f);
    runFor(5.9);
    EXPECT_TRUE(cam.activeSelf());
    runFor(0.2);
    EXPECT_FALSE(cam.activeSelf());
}

// Closing the briefing hands the view to the player's camera: the introduction does not go on
// circling for the rest of its six seconds while the player already walks or drives.
TEST_F(GameTest, IntroCameraEndsWhenPlayStarts) {
    gm().playStarted = false;
    Object& cam = object("IntroCam", {0, 5, -10});
    cam.setActive(false);
    object("Intro", {0, 0, 10}).addComponent<avatars::RotatingCamScript>().rotatingCamera = &cam;
    // Two seconds is well short of the six, so the switch-off can come from playStarted alone.
    runFor(2);
    ASSERT_TRUE(cam.activeSelf());
    gm().playStarted = true;  // the briefing closed: what StartTimerNow sets
    step();
    EXPECT_FALSE(cam.activeSelf());
}

TEST_F(GameTest, StopZoneParksTheCarCameraForCarsOnlyAndAnyPlayerLeavingReleasesIt) {
    Object& zone = object("Tunnel", {0, 0, 10});
    volume(zone, {6, 6, 2});
    Object& camObj = object("CarCam", {0, 5, -10});
    auto& rig = camObj.addComponent<CarCameraRig>();
    zone.addComponent<avatars::StopCam>().car_cam = &rig;
    struct Case {
        bool isCar;
    };
    for (const Case& c : {Case{true}, Case{false}}) {
        SCOPED_TRACE(c.isCar);
        Object& v = object("Vehicle", {0, 0, 0}, "Player");
        body(v, {1, 1, 2});
        // The parts sit at heights 0, 3 and 6, so parking at the wrong child would miss the
        // expected point by about 3 or more.
        for (int i = 0; i < 3; ++i) object("Part", {0, 3.0f * float(i), 0}, "Untagged", &v.transform());
        if (c.isCar) v.addComponent<CarController>();
        gm().activePlayer = &v;
        rig.setEnabled(true);
        // The zone spans z 9 to 11 and the body is 2 long. At 10 units per second it touches the
        // zone at 0.8 s with its centre at z 8, is inside at 0.9 s, and has left by 1.5 s at z 15.
        v.getComponent<Rigidbody>()->setVelocity({0, 0, 10});
        runFor(0.9);  // inside
        EXPECT_EQ(rig.enabled(), !c.isCar);
        if (c.isCar) {
            EXPECT_NEAR(glm::distance(camObj.transform().position(), glm::vec3(0, 6, 8.1f)), 0, 0.4f)
                << "at the car's third child as it entered";
        }
        // Switched off by hand, so that finding it on afterwards shows the zone's release for both
        // vehicles.
        rig.setEnabled(false);
        runFor(0.6);  // out
        EXPECT_TRUE(rig.enabled()) << "leaving releases it, car or not";
        ir::Destroy(v);
        step();
    }
}

TEST_F(GameTest, ArrowPointsAtTheActiveObjectiveEveryPhysicsStep) {
    Object& arrow = object("Arrow", {0, 0, 0});
    arrow.addComponent<avatars::ArrowLookAt>();
    gm().activeObjective->transform().setPosition({30, 0, 30});
    runFor(0.1);
    // From the origin, 30 along x and 30 along z is a heading of 45 degrees.
    EXPECT_NEAR(arrow.transform().eulerAngles().y, 45, 0.01f);
}

}  // namespace
}  // namespace game_test

// The third-person character: walking to a point relative to the camera, staying grounded,
// turning to face its way, the horizontal-input flag, jumping, and a character without parts.
#include <gtest/gtest.h>

#include "platform/anim/register.h"
#include "platform/vehicles/cameras.h"
#include "platform/vehicles/vehicle_util.h"
#include "tests/vehicles/vehicle_fixture.h"

namespace ir::test {
namespace {

using namespace vehicle_input;

// The camera made here is a bare object with a transform, which is what the user control is
// pointed at. It looks down by 20 degrees, so a walk along its view must be levelled to stay on
// the ground.
class Character : public VehicleTest {
protected:
    Character() { ground(); }
    Object& camera(float yawDegrees) {
        auto& cam = world.createObject("robot_cam");
        cam.transform().setEulerAngles({20, yawDegrees, 0});
        return cam;
    }
};

TEST_F(Character, WalksToAPointRelativeToTheCameraAndStaysGrounded) {
    auto& ch = character();
    auto& uc = *ch.getComponent<ThirdPersonUserControl>();
    auto& cam = camera(90);  // looking along +x: "forward" on the stick walks +x
    uc.cameraTransform = &cam;
    const glm::vec3 goal{12, 0, 5};
    int airborneFrames = 0;
    double t = 0;
    // t is both the time limit and the result. Reaching the goal breaks out with the arrival time;
    // otherwise t runs to 10 and fails the check below.
    for (; t < 10; t += kFrame) {
        glm::vec3 to = goal - ch.transform().position();
        to.y = 0;
        // Leaving the loop here also keeps the normalize below away from a vector of zero length.
        if (glm::length(to) < 0.5f) break;
        // Stick in camera space: camera forward is +x, camera right is -z.
        glm::vec3 d = glm::normalize(to);
        // The stick is worked out again each frame from the current position. At the start d is
        // about (0.92, 0, 0.38), which gives 0.92 forward and -0.38 sideways, to the camera's
        // left.
        input(world).setAxis(kVertical, d.x);
        input(world).setAxis(kHorizontal, -d.z);
        step();
        // The first half second is left out, so that the character can settle on the ground.
        if (t > 0.5 && !ch.isGrounded()) ++airborneFrames;
    }
    // Arrival counts from 0.5 m short of the goal, so this asks for 12.5 m in 5 s, an average of
    // at least 2.5 m/s.
    EXPECT_LT(t, 5) << "13 m at walking speed";
    EXPECT_EQ(airborneFrames, 0);
    EXPECT_LT(std::abs(ch.transform().position().y), 0.1f);
    EXPECT_GT(uprightness(ch.object()), 0.999f);
    glm::vec3 heading = vehicle_detail::flat(ch.transform().forward());
    // A dot product above 0.9 allows about 26 degrees between the heading and the straight line to
    // the goal.
    EXPECT_GT(glm::dot(heading, glm::normalize(glm::vec3(12, 0, 5))), 0.9f) << "faces its way";
    input(world).releaseAll();
    runFor(1);
    EXPECT_LT(glm::length(ch.getComponent<Rigidbody>()->velocity()), 0.2f) << "stops when let go";
}

TEST_F(Character, ClearedHorizontalInputReadsTheHorizontalAxisAsZero) {
    auto& ch = character();
    auto& uc = *ch.getComponent<ThirdPersonUserControl>();
    uc.horizontalInput = false;
    input(world).setAxis(kHorizontal, 1);
    // The key is held as well as the axis, so both ways of asking for sideways movement must be
    // ignored.
    input(world).keyDown("d");
    runFor(1);
    EXPECT_LT(glm::length(ch.transform().position() - glm::vec3(0, 0, 0)), 0.1f);
    input(world).setAxis(kVertical, 1);
    runFor(1);
    EXPECT_GT(ch.transform().position().z, 2) << "forward still works";
    EXPECT_NEAR(ch.transform().position().x, 0, 0.05);
    // The sideways input has been held all along, so setting the flag is enough to make the
    // character move along x.
    uc.horizontalInput = true;
    runFor(1);
    EXPECT_GT(ch.transform().position().x, 0.5f);
}

// Held back with the follow camera swinging round behind it, the character turns round once
// and walks away; before, "back" turned with the camera and the character spun on the spot.
TEST_F(Character, HeldBackWithAFollowCameraTurnsRoundAndWalksAway) {
    auto& ch = character();
    auto& uc = *ch.getComponent<ThirdPersonUserControl>();
    auto& cam = world.createObject("robot_cam");
    auto& follow = cam.addComponent<FollowCamera>();
    follow.distance = 4.5f;
    follow.height = 1.4f;
    follow.SetTarget(&ch.object());
    uc.cameraTransform = &cam;
    // Gives the camera time to settle behind the character, looking along +z, before the stick is
    // pulled back.
    runFor(0.5);
    input(world).setAxis(kVertical, -1);
    runFor(4);
    const glm::vec3 p = ch.transform().position();
    // An average of at least 3 m/s over the 4 s, which a character turning on the spot could not
    // reach.
    EXPECT_LT(p.z, -12) << "walked back along the camera's first heading (-z)";
    EXPECT_NEAR(p.x, 0, 1.5f);
    EXPECT_LT(vehicle_detail::flat(ch.transform().forward()).z, -0.95f) << "faces its way";
    // The new stick direction is read against the camera as it stands now. It has swung round to
    // look along -z, so forward carries on the same way that back did.
    input(world).setAxis(kVertical, 1);
    runFor(1);
    EXPECT_LT(ch.transform().position().z, p.z - 2) << "forward again follows the camera, now behind it";
}

TEST_F(Character, JumpsAndLandsAgain) {
    auto& ch = character();
    runFor(0.5);
    ASSERT_TRUE(ch.isGrounded());
    input(world).setButtonDown(kJump);
    // The button is down for a single step, so the jump must be taken from a press that lasts one
    // frame.
    step();
    input(world).setButtonUp(kJump);
    float peak = 0;
    bool left = false;
    for (int i = 0; i < 120; ++i) {
        step();
        peak = std::max(peak, ch.transform().position().y);
        // Latched, because the character is back on the ground by the end and the last frame alone
        // would not show that it ever left.
        left = left || !ch.isGrounded();
    }
    EXPECT_TRUE(left);
    EXPECT_GT(peak, 0.4f);
    EXPECT_TRUE(ch.isGrounded());
}

TEST_F(Character, DisablingTheUserControlStopsTheWalk) {
    auto& ch = character();
    input(world).setAxis(kVertical, 1);
    runFor(1);
    ch.getComponent<ThirdPersonUserControl>()->setEnabled(false);
    runFor(1);
    // Read a second after the control is disabled, to let the character come to a halt. The stick
    // stays forward throughout, so standing still in the next second is not due to missing input.
    float z = ch.transform().position().z;
    runFor(1);
    EXPECT_NEAR(ch.transform().position().z, z, 0.05);
}

TEST_F(Character, FeedsItsAnimatorTheWalkParameters) {
    registerAnimClasses();
    installAnim(world);
    auto& ch = character();
    auto& anim = ch.object().addComponent<Animator>();
    anim.setController(AnimatorController::fromJson(Json::parse(R"({
        "parameters": [ {"name": "Forward", "type": "float"}, {"name": "Turn", "type": "float"},
                        {"name": "OnGround", "type": "bool"} ],
        "layers": [ {"name": "Base", "defaultState": "Move", "states": [ {"name": "Move"} ]} ] })"),
                                                    "walk.controller.json"));
    runFor(0.5);
    EXPECT_TRUE(anim.getBool("OnGround"));
    // Exactly zero, not merely near it, as no input has been given yet.
    EXPECT_EQ(anim.getFloat("Forward"), 0);
    input(world).setAxis(kVertical, 1);
    runFor(1);
    EXPECT_GT(anim.getFloat("Forward"), 0.9f);
    EXPECT_NEAR(anim.getFloat("Turn"), 0, 0.05);
    input(world).setAxis(kVertical, 0);
    input(world).setAxis(kHorizontal, -1);  // a sharp turn to the left
    // Read after three frames, while the character is still turning. Turn goes back towards 0 once
    // it faces its way, as the straight walk above shows.
    step(3);
    EXPECT_LT(anim.getFloat("Turn"), -0.5f);
    EXPECT_EQ(logs.count(LogLevel::Warning), 0) << "\"Jump\" is absent and not asked for";
}

TEST_F(Character, WithoutACapsuleItIsLoggedAndInert) {
    auto& o = world.createObject("NoCapsule");
    o.addComponent<Rigidbody>();
    auto& ch = o.addComponent<ThirdPersonCharacter>();
    // Called before the first step, so Move has to cope with a character that has no capsule and
    // has not yet run a frame.
    ch.Move({0, 0, 1}, true);
    runFor(0.5);
    // One error for the Move call and half a second of stepping together.
    EXPECT_EQ(logs.count(LogLevel::Error, "no CapsuleCollider"), 1);
}

}  // namespace
}  // namespace ir::test

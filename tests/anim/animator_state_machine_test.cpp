// The Animator's state machine: triggers, bool and float conditions, exit times, layers with
// weights, cross-fades, frame order, and parameter misuse.
#include <gtest/gtest.h>

#include "platform/anim/register.h"
#include "tests/anim/anim_probe.h"
#include "tests/support/world_fixture.h"

namespace ir::test {
namespace {

// Drives two controllers loaded from files, a jumping robot and a door, and checks states, poses
// and events as frames pass. The robot fixture has a probe that records event calls and an arm for
// the upper layer; the door fixture has a child that the clips find by name. Tests set parameters,
// advance the world and then read the Animator, since conditions are evaluated during a frame and
// not when a parameter is set.
class AnimatorTest : public WorldTest {
protected:
    AnimatorTest() {
        installAnim(world);
        obj = &world.createObject("Robot");
        arm = &world.createObject("Arm", &obj->transform());
        probe = &obj->addComponent<AnimProbe>();
        anim = &obj->addComponent<Animator>();
        anim->setController(AnimatorController::load("test-assets/anim/jumper.controller.json"));
    }
    Object* obj;
    Object* arm;
    AnimProbe* probe;
    Animator* anim;
};

TEST_F(AnimatorTest, TriggerFiresItsTransitionOnceAndIsConsumed) {
    step();
    EXPECT_EQ(anim->currentStateName(), "Idle");
    anim->setTrigger("Jump");
    step();
    EXPECT_EQ(anim->currentStateName(), "Jump");
    // The new state's pose is written in the same frame as the transition, not one frame later.
    EXPECT_FLOAT_EQ(obj->transform().localPosition().y, 1.0f);
    runFor(2.0);  // the jump clip (0.5 s) ends and its exit time leads back to Idle
    EXPECT_EQ(anim->currentStateName(), "Idle");
    EXPECT_FLOAT_EQ(obj->transform().localPosition().y, 0.0f);
    // The jump clip's event at time 0 ran exactly once: the trigger was used up.
    EXPECT_EQ(probe->hits, std::vector<int>{1});
}

TEST_F(AnimatorTest, TriggerSetTwiceBeforeEvaluationStillFiresOnce) {
    anim->setTrigger("Jump");
    anim->setTrigger("Jump");
    runFor(2.0);
    EXPECT_EQ(probe->hits.size(), 1u);
    // Resetting a trigger that has already been used up is harmless. The pair after it shows that
    // a reset before the next frame withdraws the request, so the count stays at 1.
    anim->resetTrigger("Jump");
    anim->setTrigger("Jump");
    anim->resetTrigger("Jump");
    runFor(1.0);
    EXPECT_EQ(probe->hits.size(), 1u);
}

TEST_F(AnimatorTest, BoolAndFloatConditions) {
    struct Case {
        bool walk;
        float speed;
        const char* state;
        float z;
    } cases[] = {
        {false, 0.0f, "Idle", 0}, {true, 0.0f, "Walk", 2}, {true, 0.9f, "Run", 4},
        {true, 0.2f, "Walk", 2},  {false, 0.2f, "Idle", 0},
    };
    for (const Case& c : cases) {
        anim->setBool("Walk", c.walk);
        anim->setFloat("Speed", c.speed);
        step(3);
        EXPECT_EQ(anim->currentStateName(), c.state) << "walk " << c.walk << " speed " << c.speed;
        EXPECT_FLOAT_EQ(obj->transform().localPosition().z, c.z) << c.state;
        EXPECT_EQ(anim->getBool("Walk"), c.walk);
        EXPECT_FLOAT_EQ(anim->getFloat("Speed"), c.speed);
    }
}

TEST_F(AnimatorTest, LayerWeightBlendsTheUpperLayerOverTheBase) {
    // The upper layer puts the arm at x = 10 and the base leaves it at 0, so weight 0.25 gives
    // 2.5. Going down from 1 to 0.25 also shows that each frame blends afresh instead of adding to
    // the last result.
    for (float w : {0.0f, 0.5f, 1.0f, 0.25f}) {
        anim->setLayerWeight(1, w);
        step();
        EXPECT_FLOAT_EQ(anim->getLayerWeight(1), w);
        EXPECT_NEAR(arm->transform().localPosition().x, 10.0f * w, 1e-4f) << "weight " << w;
    }
    // Weights above 1 are clamped, so 7 reads back as 1.
    anim->setLayerWeight(1, 7.0f);
    EXPECT_FLOAT_EQ(anim->getLayerWeight(1), 1.0f);
}

TEST_F(AnimatorTest, AnimationRunsAfterUpdateAndBeforeLateUpdate) {
    probe->watched = &obj->transform();
    step();
    // Drops the first frame's entries, leaving exactly one update and one late entry to compare.
    probe->order.clear();
    anim->setTrigger("Jump");
    step();
    ASSERT_EQ(probe->order.size(), 2u);
    // update() still sees the height of the frame before, 0, while lateUpdate() sees the jump's 1,
    // so the pose was written between them.
    EXPECT_EQ(probe->order[0], "update 0.000000");
    EXPECT_EQ(probe->order[1], "late 1.000000");
}

TEST_F(AnimatorTest, UnknownOrMistypedParameterWarnsOnceAndChangesNothing) {
    anim->setBool("Walk", true);
    anim->setFloat("Walk", 3.0f);   // a bool, not a float
    anim->setBool("Nope", true);
    // Repeated on purpose: the same mistake must log only once.
    anim->setBool("Nope", true);
    anim->setTrigger("Speed");      // a float, not a trigger
    EXPECT_TRUE(anim->getBool("Walk"));
    EXPECT_FLOAT_EQ(anim->getFloat("Speed"), 0.0f);
    EXPECT_EQ(logs.count(LogLevel::Warning, "'Nope' does not exist"), 1);
    EXPECT_EQ(logs.count(LogLevel::Warning, "is a bool, not a float"), 1);
    EXPECT_EQ(logs.count(LogLevel::Warning, "is a float, not a trigger"), 1);
    anim->setLayerWeight(5, 1);
    EXPECT_EQ(logs.count(LogLevel::Warning, "layer 5 does not exist"), 1);
    // Walk was set properly and must have survived the bad calls, so it still leads to the Walk
    // state.
    step(3);
    EXPECT_EQ(anim->currentStateName(), "Walk");
}

TEST_F(AnimatorTest, ReenablingRestartsAtTheDefaultStateWithDefaultParameters) {
    anim->setBool("Walk", true);
    step(2);
    EXPECT_EQ(anim->currentStateName(), "Walk");
    obj->setActive(false);
    obj->setActive(true);
    // No frame has run since the object came back, so enabling itself must reset both the state
    // and the parameters.
    EXPECT_EQ(anim->currentStateName(), "Idle");
    EXPECT_FALSE(anim->getBool("Walk"));
}

TEST_F(AnimatorTest, PausedClockFreezesTheStateMachine) {
    anim->setTrigger("Jump");
    step();
    world.setTimeScale(0);
    float n = anim->normalizedTime();
    // Frames go on while the clock stands still; the state and its normalized time must not move.
    world.runFrames(60, kFrame);
    EXPECT_EQ(anim->currentStateName(), "Jump");
    EXPECT_FLOAT_EQ(anim->normalizedTime(), n);
}

// The child's name has to be "Leaf", the path the door's tracks use, or the clips would have
// nothing to move.
class DoorTest : public WorldTest {
protected:
    DoorTest() {
        installAnim(world);
        door = &world.createObject("Door");
        leaf = &world.createObject("Leaf", &door->transform());
        door->addComponent<AnimProbe>();
        anim = &door->addComponent<Animator>();
        anim->setController(AnimatorController::load("test-assets/anim/door.controller.json"));
    }
    Object* door;
    Object* leaf;
    Animator* anim;
};

TEST_F(DoorTest, ClipAnimatesADescendantByPathAndCrossFadesBack) {
    anim->setTrigger("OpenDoor");
    runFor(0.5);
    // Halfway through the opening from 0 to 2; the tolerance allows for the frame on which the
    // clip began.
    EXPECT_NEAR(leaf->transform().localPosition().y, 1.0f, 0.05f);
    EXPECT_NEAR(leaf->transform().localEulerAngles().y, 45.0f, 2.0f);
    // Now 1.5 s in, past the end of the clip, which holds its last pose exactly.
    runFor(1.0);
    EXPECT_FLOAT_EQ(leaf->transform().localPosition().y, 2.0f);
    anim->setTrigger("CloseDoor");
    step();
    EXPECT_TRUE(anim->isInTransition());
    EXPECT_EQ(anim->nextStateName(), "Closed");
    runFor(0.25);  // halfway through the 0.5 s fade from 2 to 0
    EXPECT_NEAR(leaf->transform().localPosition().y, 1.0f, 0.1f);
    // With the 0.25 s before, this passes the end of the 0.5 s fade.
    runFor(0.5);
    EXPECT_FALSE(anim->isInTransition());
    EXPECT_EQ(anim->currentStateName(), "Closed");
    EXPECT_FLOAT_EQ(leaf->transform().localPosition().y, 0.0f);
}

TEST_F(DoorTest, SpawnedCopiesAnimateTheirOwnDescendants) {
    Object& copy = world.instantiate(*door);
    Animator* copyAnim = copy.getComponent<Animator>();
    ASSERT_NE(copyAnim, nullptr);
    // The copy must own an Animator of its own, or the trigger below would open both doors.
    ASSERT_NE(copyAnim, anim);
    copyAnim->setTrigger("OpenDoor");
    runFor(1.2);
    EXPECT_FLOAT_EQ(copy.transform().find("Leaf")->localPosition().y, 2.0f);
    // The original stays shut: paths are looked up beneath each Animator's own object, and the
    // trigger set on the copy does not reach this one.
    EXPECT_FLOAT_EQ(leaf->transform().localPosition().y, 0.0f);
    EXPECT_EQ(anim->currentStateName(), "Closed");
}

TEST_F(DoorTest, StillPoseLeavesTheTransformUntouched) {
    // The first frame may write the starting pose, so the stamp is taken after it. From then on an
    // unchanged pose must not count as a change.
    step();
    uint64_t stamp = leaf->transform().changeStamp();
    step(10);
    EXPECT_EQ(leaf->transform().changeStamp(), stamp);
}

}  // namespace
}  // namespace ir::test

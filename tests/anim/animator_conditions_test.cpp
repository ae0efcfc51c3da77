// Transition rules beyond single conditions: int comparisons, several conditions together,
// exit times on looping and one-shot states, and any-state transitions to the current state.
#include <gtest/gtest.h>

#include "platform/anim/register.h"
#include "tests/support/world_fixture.h"

namespace ir::test {
namespace {

// Runs one small controller through its transition rules. The fixture builds a robot whose states
// differ by name and, for Flinch, by scale; the tests set parameters, advance frames and read the
// current state. Idle leads to Two by an int and to Fire by a bool together with a float, Fire and
// Flinch leave by exit time alone, and Flinch can be entered from any state by a trigger.
class TransitionRulesTest : public WorldTest {
protected:
    TransitionRulesTest() {
        installAnim(world);
        anim = &world.createObject("Robot").addComponent<Animator>();
        anim->setController(AnimatorController::fromText(R"({
          "parameters": [ { "name": "Mode", "type": "int", "default": 0 },
                          { "name": "Armed", "type": "bool" }, { "name": "Heat", "type": "float" },
                          { "name": "Hit", "type": "trigger" } ],
          "clips": [ { "name": "Loop", "length": 1, "loop": true,
                       "tracks": [ { "property": "scale", "keys": [[0, [1,1,1]], [1, [1,1,1]]] } ] },
                     { "name": "Once", "length": 0.5,
                       "tracks": [ { "property": "scale", "keys": [[0, [2,2,2]], [0.5, [2,2,2]]] } ] } ],
          "layers": [ { "defaultState": "Idle",
            "states": [ { "name": "Idle", "clip": "Loop" }, { "name": "Two", "clip": "Loop" },
                        { "name": "Fire", "clip": "Loop" }, { "name": "Cycled", "clip": "Loop" },
                        { "name": "Flinch", "clip": "Once" } ],
            "transitions": [
              { "from": "Any", "to": "Flinch", "conditions": [ { "param": "Hit" } ] },
              { "from": "Flinch", "to": "Idle", "exitTime": 1 },
              { "from": "Idle", "to": "Two", "conditions": [ { "param": "Mode", "mode": "equals", "value": 2 } ] },
              { "from": "Two", "to": "Idle", "conditions": [ { "param": "Mode", "mode": "notEqual", "value": 2 } ] },
              { "from": "Idle", "to": "Fire", "conditions": [ { "param": "Armed" },
                                                               { "param": "Heat", "mode": "less", "value": 1 } ] },
              { "from": "Fire", "to": "Cycled", "exitTime": 0.75 } ] } ] })",
                                                         "rules.controller.json"));
    }
    Animator* anim;
};

TEST_F(TransitionRulesTest, IntComparisonsAndConditionsThatMustAllHold) {
    struct Case {
        int mode;
        bool armed;
        float heat;
        const char* state;
    } cases[] = {{1, false, 0, "Idle"}, {2, false, 0, "Two"}, {3, false, 0, "Idle"},
                 {0, true, 5, "Idle"},  {0, true, 0.5f, "Fire"}};
    // The cases share one Animator, so each starts in the state the last one left. Mode 3 returns
    // from Two through notEqual; Heat 5 keeps Idle although Armed holds, and 0.5 lets both
    // conditions pass. Fire comes last because only its exit time leads out of it.
    for (const Case& c : cases) {
        anim->setInteger("Mode", c.mode);
        anim->setBool("Armed", c.armed);
        anim->setFloat("Heat", c.heat);
        step(2);
        EXPECT_EQ(anim->currentStateName(), c.state) << c.mode << " " << c.armed << " " << c.heat;
        // Unlike a trigger, an int keeps its value after it has caused a transition.
        EXPECT_EQ(anim->getInteger("Mode"), c.mode);
    }
}

TEST_F(TransitionRulesTest, ExitTimeBelowOneOnALoopWaitsForThatPointOfTheLoop) {
    // Heat has no default in the controller and reads 0, below the limit of 1, so Armed alone
    // opens the way to Fire.
    anim->setBool("Armed", true);
    step();
    ASSERT_EQ(anim->currentStateName(), "Fire");
    // The loop is 1 s long: at about 0.6 the exit point 0.75 is still ahead, and 0.3 s later, at
    // about 0.9, it has been passed.
    runFor(0.6);
    EXPECT_EQ(anim->currentStateName(), "Fire");
    runFor(0.3);
    EXPECT_EQ(anim->currentStateName(), "Cycled");
}

TEST_F(TransitionRulesTest, AnyStateTriggerInterruptsAndOneShotReturnsAtItsEnd) {
    anim->setInteger("Mode", 2);
    step(2);
    ASSERT_EQ(anim->currentStateName(), "Two");
    anim->setTrigger("Hit");
    step();
    EXPECT_EQ(anim->currentStateName(), "Flinch");
    // Flinch's clip holds scale 2 throughout, so the value shows that its pose is applied in the
    // very frame it is entered.
    EXPECT_FLOAT_EQ(anim->object().transform().localScale().x, 2.0f);
    // Any-state does not restart the state it is already in; the trigger waits instead and
    // is used once the one-shot has returned.
    anim->setTrigger("Hit");
    step();
    // A restart would have put the time back near 0.
    EXPECT_GT(anim->normalizedTime(), 0.05f);
    // Mode goes back to 0 so that Idle, once reached, does not lead on to Two.
    anim->setInteger("Mode", 0);
    // Long enough for the 0.5 s clip to end, pass through Idle and be entered again by the waiting
    // trigger.
    runFor(0.55);
    EXPECT_EQ(anim->currentStateName(), "Flinch");
    EXPECT_LT(anim->normalizedTime(), 0.5f);  // entered anew
    runFor(0.6);
    EXPECT_EQ(anim->currentStateName(), "Idle");
    EXPECT_FLOAT_EQ(anim->object().transform().localScale().x, 1.0f);
}

TEST_F(TransitionRulesTest, PlayAndCrossFadeJumpByName) {
    anim->play("Two");
    EXPECT_EQ(anim->currentStateName(), "Two");
    // No frame may run before this: Mode is 0, so Two's own transition to Idle would be open.
    anim->crossFade("Fire", 0.5f);
    step();
    EXPECT_TRUE(anim->isInTransition());
    // Past the end of the 0.5 s fade, yet short of 0.75, where Fire would move on to Cycled.
    runFor(0.6);
    EXPECT_EQ(anim->currentStateName(), "Fire");
    // An unknown name leaves the current state alone and logs a warning.
    anim->play("Nowhere");
    EXPECT_EQ(anim->currentStateName(), "Fire");
    EXPECT_EQ(logs.count(LogLevel::Warning, "no state 'Nowhere'"), 1);
}

}  // namespace
}  // namespace ir::test

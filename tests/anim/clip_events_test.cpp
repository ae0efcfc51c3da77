// Clip events: a method called by name once per pass through the event's time, with its
// argument; unknown methods warn once per clip; events run even on disabled components.
#include <gtest/gtest.h>

#include "platform/anim/register.h"
#include "tests/anim/anim_probe.h"
#include "tests/support/world_fixture.h"

namespace ir::test {
namespace {

// Checks when clip events call methods on an object's components and what happens when a call
// cannot be made. Each test wraps a clip in a one-state controller with oneClip, lets time run and
// reads the probe's record and the log. Hider gives an event a way to deactivate the very object
// being animated.
class Hider : public Behaviour {
    IR_COMPONENT(Hider)
public:
    void Hide() { object().setActive(false); }
    static void reflect(Reflector<Hider>& r) { r.method("Hide", &Hider::Hide); }
};

std::shared_ptr<const AnimatorController> oneClip(const std::string& clip) {
    // The one state plays the clip named "C", so the clip passed in must have that name.
    return AnimatorController::fromText(R"({ "clips": [ )" + clip + R"( ],
        "layers": [ { "states": [ { "name": "S", "clip": "C" } ] } ] })",
                                        "inline.controller.json");
}

class ClipEventTest : public WorldTest {
protected:
    ClipEventTest() {
        installAnim(world);
        obj = &world.createObject("Robot");
        probe = &obj->addComponent<AnimProbe>();
        anim = &obj->addComponent<Animator>();
    }
    Object* obj;
    AnimProbe* probe;
    Animator* anim;
};

TEST_F(ClipEventTest, LoopingEventFiresOncePerPassWithItsArgument) {
    anim->setController(oneClip(R"({ "name": "C", "length": 1, "loop": true,
        "events": [ { "time": 0.5, "function": "Hit", "arg": 7 },
                    { "time": 0.0, "function": "Ping" } ] })"));
    // Hit is due at 0.5, 1.5 and 2.5 s; the next, at 3.5, is out of reach.
    runFor(3.2);
    EXPECT_EQ(probe->hits, (std::vector<int>{7, 7, 7}));
    EXPECT_EQ(probe->pings, 4);  // at 0, 1, 2 and 3
}

TEST_F(ClipEventTest, EventsReachDisabledComponentsAndArgumentsAreConverted) {
    anim->setController(oneClip(R"({ "name": "C", "length": 1,
        "events": [ { "time": 0.25, "function": "Hit", "arg": 4.0, "argType": "int" },
                    { "time": 0.5, "function": "Hit" } ] })"));
    probe->setEnabled(false);
    // Twice the clip's length: without a loop each event still fires once.
    runFor(2.0);
    EXPECT_EQ(probe->hits, (std::vector<int>{4, 0}));  // a missing argument reads as 0
}

TEST_F(ClipEventTest, UnknownMethodWarnsOncePerClipAndPlayGoesOn) {
    anim->setController(oneClip(R"({ "name": "C", "length": 0.5, "loop": true,
        "events": [ { "time": 0.1, "function": "NoSuchMethod" }, { "time": 0.2, "function": "Ping" } ] })"));
    // Six passes of 0.5 s, so Ping runs six times, from 0.2 to 2.7 s, while the unknown name is
    // met six times and logged once.
    runFor(3.0);
    EXPECT_EQ(logs.count(LogLevel::Warning, "NoSuchMethod"), 1);
    EXPECT_EQ(probe->pings, 6);
}

TEST_F(ClipEventTest, ArgumentThatDoesNotFitWarnsAndSkipsTheCall) {
    anim->setController(oneClip(R"({ "name": "C", "length": 1,
        "events": [ { "time": 0.1, "function": "Hit", "arg": "seven" } ] })"));
    runFor(1.5);
    // The call is dropped altogether; it is not made with 0 in place of the text.
    EXPECT_TRUE(probe->hits.empty());
    EXPECT_EQ(logs.count(LogLevel::Warning, "does not fit"), 1);
}

TEST_F(ClipEventTest, EventThatDeactivatesItsObjectStopsTheAnimatorCleanly) {
    obj->addComponent<Hider>();
    // Both events share the time 0.3, so their order in the list decides: Hide runs first and Ping
    // must then be dropped.
    anim->setController(oneClip(R"({ "name": "C", "length": 1, "loop": true,
        "events": [ { "time": 0.3, "function": "Hide" }, { "time": 0.3, "function": "Ping" } ] })"));
    runFor(2.0);
    EXPECT_FALSE(obj->activeSelf());
    EXPECT_EQ(probe->pings, 0);  // the object went inactive before the second event's turn
    EXPECT_EQ(logs.count(LogLevel::Error), 0);
}

}  // namespace
}  // namespace ir::test

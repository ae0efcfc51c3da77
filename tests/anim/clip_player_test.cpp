// The legacy clip player: play by name, per-clip speed (backwards), time, length and stopping.
#include <gtest/gtest.h>

#include "platform/anim/register.h"
#include "platform/scene/scene.h"
#include "tests/anim/anim_probe.h"
#include "tests/support/world_fixture.h"

namespace ir::test {
namespace {

// Plays one short door clip on a two-object tree and reads the outcome from the child's height: 0
// is closed, 2 is open. The player sits on the parent and moves the child below it, while a probe
// on the same parent counts the clip's event. Tests set speed, time or wrap mode through the
// ClipState the player hands out, then call play() and advance the world.
class ClipPlayerTest : public WorldTest {
protected:
    ClipPlayerTest() {
        installAnim(world);
        plane = &world.createObject("C17");
        leaf = &world.createObject("Leaf", &plane->transform());
        probe = &plane->addComponent<AnimProbe>();
        player = &plane->addComponent<ClipPlayer>();
        player->addClip(AnimClip::load("test-assets/anim/door_open.clip.json"));
    }
    // Local height, so only what the clip does to the leaf counts, not where its parent stands.
    float y() const { return leaf->transform().localPosition().y; }
    Object* plane;
    Object* leaf;
    AnimProbe* probe;
    ClipPlayer* player;
};

TEST_F(ClipPlayerTest, PlaysForwardsByNameAndStopsAtTheEnd) {
    ClipState* s = player->state("RampDoorsOpen");
    ASSERT_NE(s, nullptr);
    EXPECT_FLOAT_EQ(s->length(), 1.0f);
    s->speed = 1;
    s->time = 0;
    EXPECT_TRUE(player->play("RampDoorsOpen"));
    runFor(0.5);
    EXPECT_NEAR(y(), 1.0f, 0.05f);
    EXPECT_TRUE(player->isPlaying("RampDoorsOpen"));
    // 0.5 + 0.7 = 1.2 s is past the 1 s length, so the leaf rests exactly on the last key and can
    // be compared without a tolerance.
    runFor(0.7);
    EXPECT_FLOAT_EQ(y(), 2.0f);
    EXPECT_FALSE(player->isPlaying());
    EXPECT_FLOAT_EQ(s->time, 0.0f);  // a finished clip rewinds
    EXPECT_EQ(probe->pings, 1);      // the event at the clip's end
}

TEST_F(ClipPlayerTest, NegativeSpeedFromTheEndPlaysBackwards) {
    ClipState* s = player->state("RampDoorsOpen");
    // Both values are set before play(), which keeps them: it neither rewinds the time nor resets
    // the speed.
    s->speed = -1;
    s->time = s->length();
    player->play("RampDoorsOpen");
    step();
    EXPECT_NEAR(y(), 2.0f, 0.05f);  // starts open
    runFor(0.5);
    EXPECT_NEAR(y(), 1.0f, 0.05f);
    // About 1 - 0.5 = 0.5 s is left on the clock, so time itself runs down, not just the pose.
    EXPECT_LT(s->time, 0.55f);
    runFor(0.7);
    EXPECT_FLOAT_EQ(y(), 0.0f);
    EXPECT_NEAR(leaf->transform().localEulerAngles().y, 0.0f, 1e-3f);
    EXPECT_FALSE(player->isPlaying());
    EXPECT_EQ(probe->pings, 1);  // the end event is passed once, at the start of the reverse run
}

TEST_F(ClipPlayerTest, CloseOnClosedDoorsSnapsOpenThenCloses) {
    ClipState* s = player->state("RampDoorsOpen");
    s->speed = -1;
    s->time = s->length();
    player->play("RampDoorsOpen");
    step();
    // One step already puts the leaf near the open pose though it started closed: play() does not
    // blend from the current pose.
    EXPECT_GT(y(), 1.9f);
    runFor(1.2);
    EXPECT_FLOAT_EQ(y(), 0.0f);
}

TEST_F(ClipPlayerTest, UnknownClipWarnsAndPlaysNothing) {
    EXPECT_FALSE(player->play("NoSuchClip"));
    EXPECT_EQ(player->state("NoSuchClip"), nullptr);
    // One warning covers both calls above, so only one of the two lookups logs.
    EXPECT_EQ(logs.count(LogLevel::Warning, "NoSuchClip"), 1);
    EXPECT_FALSE(player->isPlaying());
}

TEST_F(ClipPlayerTest, LoopWrapWrapsTimeAndKeepsPlaying) {
    ClipState* s = player->state("RampDoorsOpen");
    s->wrapMode = WrapMode::Loop;
    player->play("RampDoorsOpen");
    // 2.5 s over a 1 s clip leaves 2.5 - 2 = 0.5 s after two wraps, which is the half-open height
    // of 1.
    runFor(2.5);
    EXPECT_TRUE(player->isPlaying());
    EXPECT_NEAR(s->time, 0.5f, 0.05f);
    EXPECT_NEAR(y(), 1.0f, 0.1f);
    player->stop();
    EXPECT_FALSE(player->isPlaying());
}

TEST_F(ClipPlayerTest, SceneClipsPlayAutomaticallyAndCodeCanAddMore) {
    auto& mgr = world.addSubsystem(std::make_unique<SceneManager>(world));
    auto roots = mgr.buildFromText(R"({ "objects": [ { "name": "Hangar", "components": [
        { "type": "ClipPlayer", "clips": [ "test-assets/anim/door_open.clip.json" ],
          "clip": "RampDoorsOpen" } ], "children": [ { "name": "Leaf" } ] } ] })",
                                   "hangar.json");
    auto* hangar = roots.at(0)->getComponent<ClipPlayer>();
    ASSERT_NE(hangar, nullptr);
    // Checked before any time has run: the clip named by "clip" is already playing when the build
    // returns.
    EXPECT_TRUE(hangar->isPlaying("RampDoorsOpen"));
    hangar->addClip(AnimClip::fromJson(Json::parse(R"({ "name": "Shake", "length": 0.5,
        "tracks": [ { "path": "Leaf", "property": "scale", "keys": [[0, [1,1,1]], [0.5, [2,2,2]]] } ] })"),
                                       "shake"));
    EXPECT_EQ(hangar->clipCount(), 2);
    runFor(1.2);
    Transform* leafOfHangar = roots[0]->transform().find("Leaf");
    EXPECT_FLOAT_EQ(leafOfHangar->localPosition().y, 2.0f);
    hangar->play("Shake");
    EXPECT_FALSE(hangar->isPlaying("RampDoorsOpen"));
    // 0.6 s outlasts the 0.5 s clip, so the scale has reached its last key.
    runFor(0.6);
    EXPECT_FLOAT_EQ(leafOfHangar->localScale().x, 2.0f);
    EXPECT_FLOAT_EQ(leafOfHangar->localPosition().y, 2.0f);  // a clip leaves what it does not animate
}

}  // namespace
}  // namespace ir::test

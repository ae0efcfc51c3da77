// The level countdown: its slider, the timeout loss, scaled time and the stop flag.
#include "tests/core/mission_fixture.h"

#include "platform/ui/widgets.h"

using namespace mission_test;

namespace {
// Checks the countdown through its slider, its timeLeft value and the outcome events. The timer
// stays stopped during the briefing, takes the level's time when the dialog closes, runs on scaled
// time, and stops on a win or once the time has dropped below zero.
float sliderValue(ir::Object& o) { return o.getComponent<ir::Slider>()->value(); }
}  // namespace

TEST_F(MissionTest, TheTimerStartsFullWhenPlayStartsAndLosesAfterTheLevelTime) {
    openLevel(1);  // levelTime 90
    // Closes the dialog directly because startPlay also runs a frame, which would take time off
    // before the full slider is read.
    ui().CloseMissionDialog();
    EXPECT_NEAR(sliderValue(named("timerSlider")), 1.0f, 0.001f);
    EXPECT_FLOAT_EQ(timer().total(), 90.0f);
    runFor(45);
    EXPECT_NEAR(sliderValue(named("timerSlider")), 0.5f, 0.01f);
    // 45 + 44.9 = 89.9 s is just short of the 90 s limit; the next 0.2 s crosses it.
    runFor(44.9);
    EXPECT_TRUE(events.texts("gameover").empty());
    runFor(0.2);
    EXPECT_EQ(events.texts("gameover"), std::vector<std::string>{"lose time-up"});
    EXPECT_TRUE(timer().stop);
    EXPECT_LT(timer().timeLeft, 0.0f);
    EXPECT_FLOAT_EQ(sliderValue(named("timerSlider")), 0.0f);  // the slider shows empty
    runFor(0.3);
    EXPECT_TRUE(named("FailScreen").activeSelf());
    runFor(5);
    EXPECT_EQ(events.texts("gameover").size(), 1u) << "a timeout happens once";
}

TEST_F(MissionTest, ExactlyZeroLeftIsNotYetATimeout) {
    openLevel(1);
    startPlay();
    // One frame's worth of time is left, so the first step reaches zero without a loss and the
    // second goes below it.
    timer().timeLeft = 0.0f + world.time().deltaTime;  // the next step lands on zero
    step();
    EXPECT_FALSE(timer().stop);
    step();
    EXPECT_TRUE(timer().stop);
}

TEST_F(MissionTest, TheCountdownIsFrozenAtTimeScaleZero) {
    openLevel(1);
    startPlay();
    float before = timer().timeLeft;
    world.setTimeScale(0);
    step(120);
    EXPECT_FLOAT_EQ(timer().timeLeft, before);
    world.setTimeScale(1);
    step(60);
    EXPECT_NEAR(timer().timeLeft, before - 1.0f, 0.02f);
}

TEST_F(MissionTest, TheTimerStaysStoppedDuringTheBriefing) {
    openLevel(1);
    runFor(10);
    EXPECT_TRUE(timer().stop);
    // The level's 90 s are not applied until the briefing closes, so the timer still holds its
    // earlier value.
    EXPECT_FLOAT_EQ(timer().timeLeft, 180.0f);
}

TEST_F(MissionTest, WinningStopsTheTimerWithTheTimeLeftKept) {
    openLevel(0);
    startPlay();
    runFor(30);
    report();
    report();
    float left = timer().timeLeft;
    runFor(5);
    EXPECT_TRUE(timer().stop);
    EXPECT_FLOAT_EQ(timer().timeLeft, left);
}

// Pause and resume: time scale, the countdown as it was, muting by vehicle kind, the pause
// screen and the weapon buttons.
#include "tests/core/mission_fixture.h"

#include "platform/audio/audio.h"
#include "platform/input/input.h"
#include "platform/ui/widgets.h"
#include "platform/vehicles/aeroplane.h"

using namespace mission_test;

namespace {
// Drives missions through the same handlers the screens use and checks what a pause changes and
// what a resume gives back. A test opens a level, usually starts play, then moves the world on
// with step() or runFor() and reads the shared state: time scale, mute flags, countdown and
// recorded events. Order matters, because a resume must respect whatever happened to the countdown
// before or during the pause. The helper here needs an object that has an AudioSource, as it does
// not check for null.
bool muted(ir::Object& o) { return o.getComponent<ir::AudioSource>()->mute; }
}  // namespace

TEST_F(MissionTest, PauseFreezesTheMissionAndResumeLosesNoTime) {
    openLevel(1);
    startPlay();
    runFor(1);
    float left = timer().timeLeft;
    ui().OnPause();
    EXPECT_EQ(world.time().timeScale, 0.0f);
    EXPECT_TRUE(named("PauseScreen").activeSelf());
    EXPECT_TRUE(muted(named("Ambience")));
    // Steps still run here, but with a time scale of 0 they must not take anything off the
    // countdown, hence the exact comparison below.
    step(300);
    EXPECT_FLOAT_EQ(timer().timeLeft, left);
    ui().OnResume();
    EXPECT_EQ(world.time().timeScale, 1.0f);
    EXPECT_FALSE(named("PauseScreen").activeSelf());
    EXPECT_FALSE(timer().stop);
    EXPECT_FALSE(muted(named("Ambience")));
    // The whole list is compared, so a doubled or extra report to the host fails as well as a
    // missing one.
    EXPECT_EQ(events.texts("host"), (std::vector<std::string>{"ClickMissionOKBtn", "PauseGame", "ContinueGame"}));
}

TEST_F(MissionTest, PausingMutesTheActiveVehicleByKind) {
    // Robot: only the listed sources.
    openLevel(0);
    startPlay();
    ui().OnPause();
    EXPECT_TRUE(muted(named("Ambience")));
    // The car is not the active vehicle yet, so a pause leaves its source alone.
    EXPECT_FALSE(muted(levelChild(0, "Ford_Mustang")));
    ui().OnResume();
    // Car: its own source as well.
    report();
    // The pause below finds the car active only after this report, which moves level 0 on from the
    // robot.
    step();
    ui().OnPause();
    EXPECT_TRUE(muted(levelChild(0, "Ford_Mustang")));
    ui().OnResume();
    EXPECT_FALSE(muted(levelChild(0, "Ford_Mustang")));
    // Aeroplane: wind and engine.
    openLevel(2);
    startPlay();
    auto* audio = levelChild(2, "Plane").getComponent<ir::AeroplaneAudio>();
    ui().OnPause();
    EXPECT_TRUE(audio->windSource->mute);
    EXPECT_TRUE(audio->engineSource->mute);
    ui().OnResume();
    EXPECT_FALSE(audio->windSource->mute);
    EXPECT_FALSE(audio->engineSource->mute);
}

TEST_F(MissionTest, StopOtherVehiclesSoundsMutesAnActiveAeroplaneUntilPlayResumesIt) {
    openLevel(2);
    auto* audio = levelChild(2, "Plane").getComponent<ir::AeroplaneAudio>();
    ui().StopOtherVehiclesSounds();
    EXPECT_TRUE(audio->windSource->mute);
    startPlay();
    EXPECT_FALSE(audio->windSource->mute);
    // Muting is called directly here, without a pause around it.
    ui().MuteActiveVehicleSFX();
    EXPECT_TRUE(audio->engineSource->mute);
    ui().UnMuteActiveVehicleSFX();
    EXPECT_FALSE(audio->engineSource->mute);
}

// Resume brings the countdown back as it was when paused: a timer stopped by the briefing or
// the game over stays stopped.
TEST_F(MissionTest, ResumeKeepsAStoppedCountdownStopped) {
    openLevel(1);
    ui().OnPause();
    ui().OnResume();
    EXPECT_TRUE(timer().stop) << "paused during the briefing";
    runFor(5);
    EXPECT_TRUE(events.texts("gameover").empty());

    startPlay();
    report();
    report();
    report();  // won
    runFor(0.3);
    ui().OnPause();
    ui().OnResume();
    EXPECT_TRUE(timer().stop) << "paused after the win";
    // Longer than the 90 second countdown of this level: a timer wrongly restarted by the resume
    // would run out and could add a second result after the win.
    runFor(100);
    EXPECT_EQ(events.texts("gameover"), std::vector<std::string>{"win"});
}

TEST_F(MissionTest, ACountdownStartedUnderThePauseScreenRunsOnAfterResume) {
    openLevel(1);
    ui().OnPause();
    // Closing the briefing starts the countdown while paused, so the resume must not put back the
    // stopped state seen when the pause began.
    ui().CloseMissionDialog();
    ui().OnResume();
    EXPECT_FALSE(timer().stop);
    runFor(1);
    // 90 seconds less the one just played.
    EXPECT_NEAR(timer().timeLeft, 89.0f, 0.05f);
}

TEST_F(MissionTest, APauseDuringTheGameOverWaitPostponesTheScreens) {
    openLevel(0);
    startPlay();
    report();
    step();
    report();
    ui().OnPause();
    // The wait before the win screen runs on scaled time, so these 60 steps do not shorten it.
    step(60);
    EXPECT_FALSE(named("WinScreen").activeSelf());
    ui().OnResume();
    runFor(0.25);
    EXPECT_TRUE(named("WinScreen").activeSelf());
}

TEST_F(MissionTest, AGameOverDuringThePauseKeepsTheTimerStoppedOnResume) {
    openLevel(1);
    startPlay();
    ui().OnPause();
    // The countdown was running when the pause began; the loss that arrives meanwhile has to win
    // over that.
    gm().GameLoseDelay();
    ui().OnResume();
    EXPECT_TRUE(timer().stop);
}

TEST_F(MissionTest, TheWeaponButtonsAreReleasedAtStartAndAtGameOver) {
    // Pressed before the level opens, so a release can only come from the level's start.
    ir::input(world).setButtonDown("FireBullets");
    ir::input(world).setButtonDown("FireMissile");
    openLevel(1);
    step();
    EXPECT_FALSE(ir::input(world).getButton("FireBullets"));
    EXPECT_FALSE(ir::input(world).getButton("FireMissile"));
    startPlay();
    ir::input(world).setButtonDown("FireBullets");
    step();
    gm().GameLoseDelay();
    // Lets the delayed game over take effect before the button is read.
    runFor(0.3);
    EXPECT_FALSE(ir::input(world).getButton("FireBullets"));
}

TEST_F(MissionTest, TheThrottleSliderIsRelayedToTheShip) {
    openLevel(2);
    auto* slider = named("shipThrottle").getComponent<ir::Slider>();
    slider->setValue(0.7f);
    ui().ShipForwardMove();
    EXPECT_FLOAT_EQ(ui().shipfrwdValue, 0.7f);
    // Zero must be passed on like any other value, or the ship would keep its last throttle.
    slider->setValue(0);
    ui().ShipForwardMove();
    EXPECT_FLOAT_EQ(ui().shipfrwdValue, 0.0f);
}

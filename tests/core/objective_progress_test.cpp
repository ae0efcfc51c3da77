// The objective report protocol: arming, advancing, the last objective and the win path,
// and sub-objectives checked 3 s after their report.
#include "tests/core/mission_fixture.h"

#include "platform/vehicles/minimap.h"
#include "platform/vehicles/third_person.h"

using namespace mission_test;

TEST_F(MissionTest, AReportWhileDisarmedChangesNothing) {
    openLevel(0);
    startPlay();
    gm().updateOnce = false;
    gm().updateObjective();
    EXPECT_EQ(gm().objCount, 0);
    EXPECT_TRUE(levelChild(0, "L0_obj0").activeSelf());
    EXPECT_TRUE(events.texts("objective").empty());
}

TEST_F(MissionTest, AnAcceptedReportHidesTheMarkerShowsTheNextAndDisarms) {
    openLevel(0);
    startPlay();
    report();
    EXPECT_EQ(gm().objCount, 1);
    EXPECT_FALSE(gm().updateOnce);
    ir::Object& done = levelChild(0, "L0_obj0");
    EXPECT_FALSE(done.activeSelf());
    EXPECT_TRUE(done.getComponent<ir::MinimapMarker>()->hidden);
    EXPECT_TRUE(levelChild(0, "L0_obj1").activeSelf());
    EXPECT_EQ(gm().activeObjective.get(), &levelChild(0, "L0_obj1"));
    EXPECT_EQ(events.texts("objective"), std::vector<std::string>{"1/2"});
}

TEST_F(MissionTest, TheLastObjectiveHidesThePanelsAndWinsAfterTheShortWait) {
    openLevel(0);
    startPlay();
    report();
    step();
    report();
    EXPECT_EQ(gm().objCount, 2);
    for (const char* panel : {"panelRobot", "panelCar", "panelShip", "panelPlane"})
        EXPECT_FALSE(named(panel).activeSelf()) << panel;
    EXPECT_EQ(events.texts("gameover"), std::vector<std::string>{"win"});
    EXPECT_TRUE(gm().gameOver);
    EXPECT_TRUE(timer().stop);
    runFor(0.15);
    EXPECT_FALSE(named("WinScreen").activeSelf());
    runFor(0.1);
    EXPECT_TRUE(named("WinScreen").activeSelf());
    EXPECT_EQ(events.texts("objective"), (std::vector<std::string>{"1/2", "2/2"}));
}

// Two senders that both arm the director in one frame both advance: the protocol keeps no
// per-frame guard, and levels rely on it staying so.
TEST_F(MissionTest, TwoArmedReportsInOneFrameBothAdvance) {
    openLevel(1);
    startPlay();
    report();
    report();
    EXPECT_EQ(gm().objCount, 2);
    EXPECT_TRUE(levelChild(1, "L1_obj2").activeSelf());
}

TEST_F(MissionTest, ReportsAfterTheLastObjectiveKeepTheWonState) {
    openLevel(0);
    startPlay();
    report();
    report();
    report();
    EXPECT_EQ(gm().objCount, 2);
    EXPECT_EQ(events.texts("objective").size(), 2u);
    EXPECT_EQ(events.texts("gameover").size(), 1u);
}

TEST_F(MissionTest, ASubObjectiveReportShowsTheNextChildThreeSecondsLater) {
    openLevel(2);
    startPlay();
    ir::Object& ring0 = levelChild(2, "Ring0");
    ir::Object& ring1 = levelChild(2, "Ring1");
    ir::Destroy(ring0);  // the detector removes a ring as it is passed
    gm().CheckDelayUpdate();
    runFor(2.9);
    EXPECT_FALSE(ring1.activeSelf());
    runFor(0.2);
    EXPECT_TRUE(ring1.activeSelf());
    EXPECT_EQ(gm().objCount, 0);
}

TEST_F(MissionTest, ASubObjectiveReportWithNoChildrenLeftCompletesTheObjective) {
    openLevel(2);
    startPlay();
    ir::Destroy(levelChild(2, "Ring0"));
    ir::Destroy(levelChild(2, "Ring1"));
    step();
    gm().updateOnce = false;  // the detector does not arm the director itself
    gm().CheckDelayUpdate();
    runFor(2.9);
    EXPECT_EQ(gm().objCount, 0);
    runFor(0.2);
    EXPECT_EQ(gm().objCount, 1);
    EXPECT_TRUE(levelChild(2, "L2_obj1").activeSelf());
    // The level hands over to the ship, so its panel is shown again.
    EXPECT_TRUE(named("panelShip").activeSelf());
}

TEST_F(MissionTest, LevelForGaAndShootingModeReachTheActiveRobot) {
    openLevel(1);
    startPlay();
    gm().GroundShootingMode();
    EXPECT_EQ(levelChild(1, "Police_Robot").getComponent<stand_ins::PlayerController>()->shootingModeCalls, 1);
}

// The briefing comes first: until the mission dialog is closed the avatar takes no orders and
// no report completes anything, so no win (and no star from the countdown's default) can come
// before play.
TEST_F(MissionTest, BeforePlayNothingCompletesAndTheAvatarTakesNoOrders) {
    openLevel(1);
    ir::ThirdPersonUserControl& walking = *levelChild(1, "Police_Robot").getComponent<ir::ThirdPersonUserControl>();
    EXPECT_FALSE(walking.enabled());
    report();
    report();
    report();
    gm().GameWinDelay();
    runFor(1);
    EXPECT_EQ(gm().objCount, 0);
    EXPECT_TRUE(levelChild(1, "L1_obj0").activeSelf());
    EXPECT_TRUE(events.texts("gameover").empty());
    EXPECT_FALSE(ir::prefs().hasKey("LevelStarReward1"));
    EXPECT_FALSE(named("WinScreen").activeSelf());
    startPlay();
    EXPECT_TRUE(walking.enabled());
    report();
    EXPECT_EQ(gm().objCount, 1);
}

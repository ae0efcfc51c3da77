// The director's start-up: level activation from the saved index, the briefing or story,
// objective 0 and vehicle 0, and the damaged-save fallback.
#include "tests/core/mission_fixture.h"

#include "core/vocabulary.h"
#include "platform/ui/widgets.h"
#include "platform/vehicles/minimap.h"

using namespace mission_test;

// Index 0 is the level that opens with the story in place of the briefing box. The label and
// levelForGA both count from 1, while levelno keeps the stored index.
TEST_F(MissionTest, LevelZeroOpensTheStoryFirstAndShowsMissionOne) {
    openLevel(0);
    EXPECT_TRUE(level(0).activeSelf());
    EXPECT_FALSE(level(1).activeSelf());
    EXPECT_TRUE(ui().StartingStory->activeSelf());
    EXPECT_FALSE(ui().instructionBox->activeSelf());
    EXPECT_EQ(named("LevelText").getComponent<ir::Text>()->text, "Mission 1");
    EXPECT_EQ(gm().levelno, 0);
    EXPECT_EQ(gm().levelForGA, 1);
}

TEST_F(MissionTest, OtherLevelsOpenTheBriefingDirectly) {
    openLevel(2);
    EXPECT_FALSE(ui().StartingStory->activeSelf());
    EXPECT_TRUE(ui().instructionBox->activeSelf());
    EXPECT_EQ(named("LevelText").getComponent<ir::Text>()->text, "Mission 3");
    EXPECT_EQ(gm().levelForGA, 3);
}

// This is the state before the player closes the dialog: the vehicle is chosen, but the timer is
// stopped, vehicle sound is not yet allowed, and no panel or camera is on.
TEST_F(MissionTest, StartActivatesObjectiveZeroAndVehicleZeroButNothingElse) {
    openLevel(0);
    EXPECT_TRUE(levelChild(0, "L0_obj0").activeSelf());
    EXPECT_FALSE(levelChild(0, "L0_obj1").activeSelf());
    EXPECT_EQ(gm().activePlayer.get(), &levelChild(0, "Police_Robot"));
    EXPECT_EQ(gm().activeObjective.get(), &levelChild(0, "L0_obj0"));
    EXPECT_EQ(gm().TargetTime, 180.0f);
    EXPECT_FALSE(gm().carAudio);
    EXPECT_TRUE(timer().stop);
    for (const char* panel : {"panelRobot", "panelCar", "panelShip", "panelPlane"})
        EXPECT_FALSE(named(panel).activeSelf()) << panel;
    EXPECT_EQ(activeCameras(), 0);
    // The transporter is looked up even on a level that does not show it, so dummyTruck is set but
    // inactive.
    EXPECT_EQ(gm().dummyTruck.get(), &levelChild(0, "Transporter"));
    EXPECT_FALSE(gm().dummyTruck->activeSelf());
    EXPECT_FALSE(named("HealthBar").activeSelf());
}

// Each flag is checked on a level that has it and on one that lacks it, so a flag carried over
// from the level opened before would show.
TEST_F(MissionTest, LevelFlagsShowTheTransporterAndTheHealthBar) {
    openLevel(2);  // loadVehicle
    EXPECT_TRUE(gm().dummyTruck->activeSelf());
    EXPECT_FALSE(named("HealthBar").activeSelf());
    openLevel(1);  // healthBar
    EXPECT_FALSE(gm().dummyTruck->activeSelf());
    EXPECT_TRUE(named("HealthBar").activeSelf());
}

TEST_F(MissionTest, MinimapFollowsTheStartingVehicle) {
    openLevel(2);
    EXPECT_EQ(named("Minimap").getComponent<ir::Minimap>()->target.get(), &levelChild(2, "Plane"));
}

// A damaged or edited save must not stop the game: it plays level 0 and says why.
TEST_F(MissionTest, SavedLevelOutsideTheContainerStartsLevelZero) {
    // The container holds levels 0 to 2, so 3 is the first index past the end, 42 lies far outside
    // and -1 below the start. The log is cleared each time so that exactly one error is counted
    // per value.
    for (int bad : {3, 42, -1}) {
        logs.clear();
        openLevel(bad);
        EXPECT_EQ(gm().levelno, 0) << bad;
        EXPECT_TRUE(level(0).activeSelf()) << bad;
        EXPECT_TRUE(gm().activePlayer->activeSelf()) << bad;
        EXPECT_EQ(logs.count(ir::LogLevel::Error, "saved level index"), 1) << bad;
    }
}

TEST_F(MissionTest, StartTimerNowStartsTheCountdownAndAllowsVehicleSound) {
    openLevel(1);
    gm().StartTimerNow();
    EXPECT_FALSE(timer().stop);
    EXPECT_TRUE(gm().carAudio);
    // Level 1 allows 90 s. One frame's time is already gone although no step() follows the call,
    // so the countdown does not wait for the next frame.
    EXPECT_FLOAT_EQ(timer().timeLeft, 90.0f - float(world.time().deltaTime));
}

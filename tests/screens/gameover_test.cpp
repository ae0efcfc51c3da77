// The game-over sequence: the star reward, the unlock table, one outcome per mission, and the
// buttons that leave the mission behind the loading screen.
#include "tests/core/mission_fixture.h"

#include <limits>

#include "core/vocabulary.h"

using namespace mission_test;

namespace {
int savedInt(const char* key) { return ir::prefs().getInt(key); }
}  // namespace

class GameOverTest : public MissionTest {
protected:
    // Plays level 0 to its win after `seconds` of play, with the given progress saved.
    void winLevel0After(double seconds) {
        openLevel(0);
        startPlay();
        runFor(seconds);
        report();
        step();
        report();
        runFor(0.25);
    }
};

TEST_F(GameOverTest, AWinStoresTheFractionOfTimeLeft) {
    winLevel0After(45);
    EXPECT_TRUE(named("WinScreen").activeSelf());
    float left = timer().timeLeft;
    EXPECT_NEAR(left, 180 - 45, 0.1f);
    EXPECT_FLOAT_EQ(ir::prefs().getFloat("LevelStarReward0"), left / 180.0f);
    EXPECT_EQ(events.texts("host").back(), "GameWin");
}

TEST_F(GameOverTest, AWorseStarFractionOverwritesABetterOne) {
    ir::prefs().setFloat("LevelStarReward0", 0.95f);
    winLevel0After(90);
    EXPECT_NEAR(ir::prefs().getFloat("LevelStarReward0"), 0.5f, 0.01f);
}

// The unlock step looks at the level played. The test scene has three levels, so level 1's
// content is played as the level of each case.
TEST_F(GameOverTest, UnlockTable) {
    struct Case {
        int played, unlockedBefore, unlockedAfter;
        bool lastLevel;
    };
    for (Case c : {Case{5, 5, 6, false}, Case{3, 5, 5, false}, Case{0, 0, 1, false}, Case{10, 10, 11, false},
                   Case{11, 11, 11, true}}) {
        openLevel(1);
        gm().levelno = c.played;
        ir::prefs().setInt("OpenSelectedLevel", c.played);
        ir::prefs().setInt("UnlockedLevels", c.unlockedBefore);
        startPlay();
        report();
        report();
        report();
        runFor(0.25);
        EXPECT_EQ(savedInt("UnlockedLevels"), c.unlockedAfter) << c.played;
        EXPECT_EQ(named("NextLevelButton").activeSelf(), !c.lastLevel) << c.played;
        EXPECT_EQ(named("RewardText").activeSelf(), c.lastLevel) << c.played;
        EXPECT_GT(ir::prefs().getFloat(core::starKey(c.played)), 0.0f) << "the star is stored for the level played";
        ir::prefs().deleteAll();
    }
}

// An edited save can hold any index: the director plays level 0 for one outside the level list,
// and the unlock, the star and the next level follow the level played, never the saved value.
TEST_F(GameOverTest, ASavedIndexOutsideTheLevelsUnlocksAndAdvancesFromTheLevelPlayed) {
    constexpr int kMax = std::numeric_limits<int>::max();
    struct Case {
        int saved, unlockedBefore, unlockedAfter;
    };
    for (Case c : {Case{40, 40, 40}, Case{-1, 0, 1}, Case{kMax, kMax, kMax}, Case{kMax, 0, 1}}) {
        SCOPED_TRACE(c.saved);
        ir::prefs().setInt("UnlockedLevels", c.unlockedBefore);
        openLevel(c.saved);
        ASSERT_EQ(gm().levelno, 0);
        startPlay();
        report();
        report();
        runFor(0.25);
        EXPECT_EQ(savedInt("UnlockedLevels"), c.unlockedAfter);
        EXPECT_GT(ir::prefs().getFloat("LevelStarReward0"), 0.0f);
        ui().NextLevel();
        EXPECT_EQ(savedInt("OpenSelectedLevel"), 1);
        ASSERT_TRUE(runUntilSceneLoaded());
        EXPECT_EQ(gm().levelno, 1);
        ir::prefs().deleteAll();
    }
}

TEST_F(GameOverTest, LosingStoresNothing) {
    openLevel(1);
    ir::prefs().setInt("UnlockedLevels", 1);
    startPlay();
    gm().GameLoseDelay();
    runFor(0.25);
    EXPECT_TRUE(named("FailScreen").activeSelf());
    EXPECT_FALSE(named("WinScreen").activeSelf());
    EXPECT_EQ(savedInt("UnlockedLevels"), 1);
    EXPECT_FALSE(ir::prefs().hasKey("LevelStarReward1"));
    EXPECT_EQ(events.texts("host").back(), "GameFail");
}

// A mission has one outcome: a loss reported after a win (or a second loss) changes nothing.
TEST_F(GameOverTest, OnlyTheFirstOutcomeCounts) {
    winLevel0After(10);
    float stars = ir::prefs().getFloat("LevelStarReward0");
    int unlocked = savedInt("UnlockedLevels");
    gm().GameLoseDelay();  // a crash or hazard after the win
    gm().GameWinDelay();
    runFor(1);
    EXPECT_FALSE(named("FailScreen").activeSelf());
    EXPECT_EQ(events.texts("gameover"), std::vector<std::string>{"win"});
    std::vector<std::string> host = events.texts("host");
    EXPECT_EQ(std::count(host.begin(), host.end(), "GameWin"), 1);
    EXPECT_EQ(std::count(host.begin(), host.end(), "GameFail"), 0);
    EXPECT_EQ(ir::prefs().getFloat("LevelStarReward0"), stars);
    EXPECT_EQ(savedInt("UnlockedLevels"), unlocked);
    EXPECT_EQ(logs.count(ir::LogLevel::Warning, "report ignored"), 2);

    openLevel(1);
    startPlay();
    gm().GameLoseDelay();
    gm().GameLoseDelay();  // time out and the R key together
    runFor(0.5);
    EXPECT_EQ(events.texts("gameover"), (std::vector<std::string>{"win", "lose unnamed"}));
}

TEST_F(GameOverTest, NextLevelStoresTheNextIndexAndReloadsTheGameplayScene) {
    winLevel0After(1);
    events.clear();
    ui().NextLevel();
    EXPECT_EQ(savedInt("OpenSelectedLevel"), 1);
    EXPECT_TRUE(named("LoadingScreen").activeSelf());
    EXPECT_EQ(events.texts("host"), std::vector<std::string>{"ClickNextLevel"});
    ASSERT_TRUE(runUntilSceneLoaded());
    EXPECT_EQ(events.texts("scene"), std::vector<std::string>{"GamePlay"});
    EXPECT_EQ(gm().levelno, 1);
    EXPECT_TRUE(level(1).activeSelf());
}

TEST_F(GameOverTest, NextLevelAtTheBoundOnlyReports) {
    winLevel0After(1);
    gm().levelno = 14;  // a level list longer than the button's bound
    ir::prefs().setInt("OpenSelectedLevel", 14);
    events.clear();
    ui().NextLevel();
    runFor(0.5);
    EXPECT_FALSE(named("LoadingScreen").activeSelf());
    EXPECT_EQ(savedInt("OpenSelectedLevel"), 14);
    EXPECT_TRUE(events.texts("scene").empty());
    EXPECT_EQ(events.texts("host"), std::vector<std::string>{"ClickNextLevel"});
}

TEST_F(GameOverTest, RestartWhilePausedReloadsTheSameLevelAtFullSpeed) {
    openLevel(2);
    startPlay();
    ui().OnPause();
    events.clear();
    ui().OnRestart();
    EXPECT_EQ(world.time().timeScale, 1.0f);
    EXPECT_TRUE(named("LoadingScreen").activeSelf());
    EXPECT_FALSE(named("PauseScreen").activeSelf());
    ASSERT_TRUE(runUntilSceneLoaded());
    EXPECT_EQ(events.texts("scene"), std::vector<std::string>{"GamePlay"});
    EXPECT_EQ(gm().levelno, 2);
    EXPECT_EQ(savedInt("OpenSelectedLevel"), 2);
    EXPECT_EQ(events.texts("host").front(), "RestartGame");
}

TEST_F(GameOverTest, HomeLoadsTheMainMenu) {
    openLevel(1);
    startPlay();
    gm().GameLoseDelay();
    runFor(0.3);
    events.clear();
    ui().GotoHome();
    EXPECT_FALSE(named("FailScreen").activeSelf());
    ASSERT_TRUE(runUntilSceneLoaded());
    EXPECT_EQ(events.texts("scene"), std::vector<std::string>{"MainMenu"});
    EXPECT_FALSE(core::GameManager::instance);
    EXPECT_EQ(events.texts("host").front(), "HomeBtn");
}

TEST_F(GameOverTest, TheStarKeyIsTheLevelIndexAppended) {
    EXPECT_EQ(core::starKey(0), "LevelStarReward0");
    EXPECT_EQ(core::starKey(11), "LevelStarReward11");
}

TEST_F(GameOverTest, ThirtySecondsLeftOfOneHundredTwentyStoresAQuarter) {
    openLevel(2);  // levelTime 120
    startPlay();
    runUntil(world.time().time + 90.0 - ir::test::kFrame);
    report();
    report();
    runFor(0.25);
    EXPECT_NEAR(ir::prefs().getFloat("LevelStarReward2"), 0.25f, 0.001f);
}

// The win screen names the time taken and this run's stars beside the best the level has had;
// a slower replay shows fewer stars but keeps the best.
TEST_F(GameOverTest, TheWinScreenShowsTimeTakenAndStarsBesideTheBest) {
    ir::prefs().setInt("LevelBestStars0", 3);
    winLevel0After(30);  // 150 of 180 s left: one star by the bands
    const std::string detail = findIn(named("WinScreen"), "Detail")->getComponent<ir::Text>()->text;
    EXPECT_EQ(detail.substr(0, detail.find('\n')), "Time 0:30 · stars 1 of 3 · best 3 of 3");
    EXPECT_EQ(savedInt("LevelBestStars0"), 3);
}

// Every cause of a loss is named on the fail screen and in the gameover line.
TEST_F(GameOverTest, TheFailScreenNamesEachCause) {
    using core::LoseCause;
    const std::pair<LoseCause, const char*> causes[] = {
        {LoseCause::TimeUp, "Time is up."},       {LoseCause::Destroyed, "You were destroyed."},
        {LoseCause::Crashed, "You crashed."},     {LoseCause::Water, "You fell into the water."},
        {LoseCause::Obstacle, "You hit an obstacle."}, {LoseCause::LeftArea, "You left the mission area."},
        {LoseCause::Quit, "You gave up the mission (R)."},
        {LoseCause::EscortLost, "The vehicle you were escorting was destroyed."}};
    for (const auto& [cause, sentence] : causes) {
        SCOPED_TRACE(sentence);
        events.clear();
        openLevel(0);
        startPlay();
        gm().loseBecause(cause);
        runFor(0.25);
        const std::string shown =
            findIn(named("FailScreen"), "Detail")->getComponent<ir::Text>()->text;
        EXPECT_EQ(shown.substr(0, shown.find('\n')), sentence);
        EXPECT_EQ(events.texts("gameover"), std::vector<std::string>{"lose " + std::string(core::loseCauseWord(cause))});
    }
}

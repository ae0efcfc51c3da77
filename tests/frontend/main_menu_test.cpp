// The main menu: start-up, the level selection with unlocked buttons and stars, the page
// arrows, and the launch of a level into the gameplay scene.
#include "tests/frontend/menu_fixture.h"

#include "core/star_reward.h"

namespace ir::test {
namespace {

// Builds the whole menu scene in code, calls the menu's methods as its buttons would, and checks
// the screens, pages, stars, saved values and messages to the host. Saved values are written
// before buildMenu, which brings the scene to life and runs one frame, so the menu starts with
// them in place. Opening the level selection then sets up the level buttons and stars from the
// saved progress. Tests that check later host messages first clear the ones sent at start-up.
TEST_F(MenuTest, StartUpReportsTheMenuAndShowsTheMainScreenPointsAndFirstPage) {
    prefs().setInt("Reward", 250);
    buildMenu();
    EXPECT_EQ(host->texts(), std::vector<std::string>{"LoadMainScene"});
    EXPECT_EQ(screensShown(), (std::vector<bool>{true, false, false}));
    EXPECT_TRUE(showcase->object().activeSelf());
    EXPECT_EQ(reward->text, "POINTS: 250");
    EXPECT_EQ(menu->pageNum, 0);
    EXPECT_EQ(activePage(), 0);
}

TEST_F(MenuTest, AFreshInstallShowsZeroPointsAndOnlyTheFirstLevelWithoutStars) {
    buildMenu();
    EXPECT_EQ(reward->text, "POINTS: 0");
    menu->EnableLevelSelectionScreen();
    EXPECT_TRUE(buttons[0]->getComponent<Button>()->interactable);
    // The fixture builds every level button disabled, so the menu itself must have enabled the
    // first one.
    for (int i = 1; i < 12; ++i) EXPECT_FALSE(buttons[size_t(i)]->getComponent<Button>()->interactable) << i;
    EXPECT_EQ(starsShown(0), 0);
}

TEST_F(MenuTest, StarBandsGiveMoreStarsForASmallerRemainingFraction) {
    // Both sides of each band edge: up to 0.5 gives 3 stars, up to 0.75 gives 2, up to 0.9 gives 1
    // and above that none. Exactly 0 also gives none.
    const float fractions[] = {0.5f, 0.51f, 0.75f, 0.76f, 0.9f, 0.95f, 0.0f};
    const int stars[] = {3, 2, 2, 1, 1, 0, 0};
    // The saved number is the highest playable index, so 6 opens buttons 0 to 6, one for each
    // fraction, and button 7 stays off.
    prefs().setInt("UnlockedLevels", 6);
    for (int i = 0; i < 7; ++i) prefs().setFloat("LevelStarReward" + std::to_string(i), fractions[i]);
    buildMenu();
    menu->EnableLevelSelectionScreen();
    for (int i = 0; i < 7; ++i) {
        SCOPED_TRACE(fractions[i]);
        EXPECT_EQ(core::starsForFraction(fractions[i]), stars[i]);
        EXPECT_EQ(starsShown(i), stars[i]);
        EXPECT_TRUE(buttons[size_t(i)]->getComponent<Button>()->interactable);
    }
    EXPECT_FALSE(buttons[7]->getComponent<Button>()->interactable);
    // Values outside the bands, below zero or a full 1.0, earn no stars.
    EXPECT_EQ(core::starsForFraction(-0.2f), 0);
    EXPECT_EQ(core::starsForFraction(1.0f), 0);
}

TEST_F(MenuTest, UnlockedLevelsDecidesWhichButtonsArePlayable) {
    struct Case {
        int unlocked;
        int playable;  // buttons made interactable
    };
    // Playable buttons are the saved number plus one, held between 0 and 12: 3 gives 4, -1 gives
    // 0, and 40 gives 12 rather than running past the last button.
    for (Case c : {Case{11, 12}, Case{3, 4}, Case{-1, 0}, Case{40, 12}}) {
        SCOPED_TRACE(c.unlocked);
        prefs().setInt("UnlockedLevels", c.unlocked);
        buildMenu();
        menu->EnableLevelSelectionScreen();
        int playable = 0;
        for (Object* b : buttons) playable += b->getComponent<Button>()->interactable;
        EXPECT_EQ(playable, c.playable);
        // The menu keeps the saved number as it is, 40 included; only the number of enabled
        // buttons is limited.
        EXPECT_EQ(menu->unlockedlevels, c.unlocked);
        EXPECT_EQ(screensShown(), (std::vector<bool>{false, true, false}));
        world.destroy(menu->object().transform().root().object());
        step();
        // buildMenu appends to these lists and picks parents as screens[0] and screens[1], so old
        // entries would hang the next menu under destroyed objects.
        buttons.clear();
        screens.clear();
        models.clear();
    }
}

TEST_F(MenuTest, OpeningTheLevelSelectionReportsPlaysTheClickAndStopsTheShowcase) {
    buildMenu();
    host->clear();
    menu->EnableLevelSelectionScreen();
    EXPECT_EQ(host->texts(), std::vector<std::string>{"OpenSelectLevelPanel"});
    // No frame has passed since the click, so its short sound still counts as playing.
    EXPECT_EQ(source->activeOneShots(), 1);
    EXPECT_FALSE(showcase->object().activeSelf());
    // The models are switched off themselves, not merely hidden by their inactive parent, since
    // modelShown reads each model's own flag.
    EXPECT_EQ(modelShown(), -1);
}

TEST_F(MenuTest, ThePageArrowsFollowThePageAndThePageIsKeptBetweenVisits) {
    buildMenu();
    menu->EnableLevelSelectionScreen();
    struct Expect {
        int page;
        bool prevOn, nextOn;
    };
    // Pages run from 0 to 3, so the next arrow goes off only on page 3 and the previous arrow
    // comes on as soon as page 0 is left.
    const Expect forward[] = {{1, true, true}, {2, true, true}, {3, true, false}};
    for (const auto& e : forward) {
        menu->NextPage();
        EXPECT_EQ(menu->pageNum, e.page);
        EXPECT_EQ(activePage(), e.page);
        EXPECT_EQ(prev->interactable, e.prevOn);
        EXPECT_EQ(next->interactable, e.nextOn);
    }
    menu->PrevPage();
    menu->PrevPage();
    menu->PrevPage();
    EXPECT_EQ(activePage(), 0);
    EXPECT_FALSE(prev->interactable);
    EXPECT_TRUE(next->interactable);

    // Leaves the menu on page 2, a page that is neither the first nor the last, so a reset on
    // reopening would show.
    menu->NextPage();
    menu->NextPage();
    host->clear();
    menu->GoBackToMainMenu();
    EXPECT_EQ(host->texts(), std::vector<std::string>{"CloseSelectLevelPanel"});
    EXPECT_EQ(screensShown(), (std::vector<bool>{true, false, false}));
    menu->EnableLevelSelectionScreen();
    EXPECT_EQ(menu->pageNum, 2);
    EXPECT_EQ(activePage(), 2);
}

TEST_F(MenuTest, LevelButtonFiveStoresIndexFourAndLoadsTheGameplaySceneInTheBackground) {
    // The scene has to be in the build list before the launch; GameRoot is there to prove that its
    // contents were loaded.
    addScene("GamePlay", R"({"objects": [{"name": "GameRoot"}]})");
    buildMenu();
    host->clear();
    EXPECT_TRUE(buttons[4]->getComponent<Button>() != nullptr);
    menu->OpenSelectedLevel(5);
    EXPECT_EQ(host->texts(), std::vector<std::string>{"StartGame"});
    // The button passes the level number counted from 1, while the saved value is the index from
    // 0: 5 is stored as 4.
    EXPECT_EQ(prefs().getInt("OpenSelectedLevel"), 4);
    EXPECT_EQ(screensShown(), (std::vector<bool>{false, false, true}));
    ASSERT_NE(menu->sceneTo(), nullptr);
    // The load spreads over frames while the loading screen shows, so the test steps until the
    // scene changes. After that the fixture's pointers into the menu are dead, and objects are
    // looked up by name.
    stepUntil([&] { return sm->activeSceneName() == "GamePlay"; });
    EXPECT_EQ(sm->activeSceneName(), "GamePlay");
    EXPECT_NE(world.find("GameRoot"), nullptr);
    EXPECT_EQ(world.find("MainMenu"), nullptr) << "the menu scene was replaced";
}

TEST_F(MenuTest, WithoutAReporterTheMenuStillWorks) {
    // Reporting is taken away in two stages: the menu starts without a bridge, then the reporter
    // object is destroyed as well, before the level selection and paging are tried.
    setHostBridge(nullptr);
    buildMenu();
    world.destroy(*world.find("HostReporter"));
    step();
    SendMsgAndroidUtil::resetForTests();
    menu->EnableLevelSelectionScreen();
    menu->NextPage();
    EXPECT_EQ(screensShown(), (std::vector<bool>{false, true, false}));
    EXPECT_EQ(activePage(), 1);
}

TEST_F(MenuTest, ButtonsReachTheMenuByName) {
    buildMenu();
    // These must succeed for the page check below to mean anything, so a name that is not found
    // ends the test here.
    ASSERT_TRUE(menu->callMethod("EnableLevelSelectionScreen"));
    ASSERT_TRUE(menu->callMethod("NextPage"));
    EXPECT_EQ(activePage(), 1);
    ASSERT_TRUE(menu->callMethod("PlayClip", Value(1)));
    EXPECT_TRUE(menu->callMethod("MoreGames"));
    EXPECT_TRUE(menu->callMethod("RateUs"));
    // The fixture supplies two clips, indices 0 and 1, so 7 is out of range and must log an error
    // instead of reading past the list.
    menu->PlayClip(7);
    EXPECT_EQ(logs.count(LogLevel::Error, "no menu sound 7"), 1);
}

}  // namespace
}  // namespace ir::test

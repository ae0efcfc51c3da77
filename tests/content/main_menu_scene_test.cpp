// The real main menu scene, driven by taps as a finger gives them: the screens, the level
// buttons unlocked by the saved progress with their stars, the four pages and their arrows, the
// showcase models and their triggers, and the launch of a level into the gameplay scene.
#include <gtest/gtest.h>

#include "frontend/main_menu.h"
#include "frontend/main_menu_transformation.h"
#include "platform/anim/anim.h"
#include "platform/ui/widgets.h"
#include "tests/content/content_fixture.h"

namespace ir::test {
using namespace ::frontend;
namespace {

// Both prefixes are absolute object paths ending in a slash, so a child's path can be appended
// directly before it goes to tap().
const std::string kScreens = "/MenuCanvas/";
const std::string kLevelScreen = "/MenuCanvas/LevelScreen/";

// A test writes its saved progress through prefs() first and then calls open(): the base
// constructor has just cleared the store, and the menu has already run its first frame when open()
// returns. Until then menu is null, so the helpers below that read it may only be used after
// open().
class MainMenuScene : public ContentTest {
protected:
    // Returns void because GoogleTest's fatal assertions need it; they leave only this function.
    void open() {
        ASSERT_TRUE(loaded) << "no build list under " << contentRoot();
        ASSERT_TRUE(openScene("MainMenu"));
        menu = world.findObjectOfType<MainMenu>();
        ASSERT_NE(menu, nullptr);
    }
    // A tap, then the frames that route its release (the click) and let the scene react.
    bool tap(const std::string& path) {
        // The result is the UI system's answer to the tap itself, taken before the two frames run.
        // What the click did has to be checked on the menu afterwards.
        bool hit = ui(world)->tap(path);
        step(2);
        return hit;
    }
    // Levels count from 0 here; at() throws on an index past the list instead of reading beyond
    // it.
    Object& levelButton(int level) const { return *menu->levelBtns.at(size_t(level)); }
    bool interactable(int level) const { return levelButton(level).getComponent<Button>()->interactable; }
    // The stars are the button's first three children. Each child's own active flag is counted, so
    // the result also holds for levels on a page that is not shown.
    int stars(int level) const {
        int n = 0;
        for (int s = 0; s < 3; ++s) n += levelButton(level).transform().child(s).object().activeSelf();
        return n;
    }
    // One flag per screen in the menu's order: main screen, level selection, loading screen.
    std::vector<bool> screens() const {
        std::vector<bool> out;
        for (auto& s : menu->mainMenuScreens) out.push_back(s->activeSelf());
        return out;
    }
    // The one page shown (-1 none, -2 several).
    int page() const {
        // Only -1 is ever replaced by an index, so a second active page gives -2 and later ones
        // keep it: pages 0 and 2 active go from -1 to 0 to -2.
        int shown = -1;
        for (Transform* p : menu->levelPages->transform().children())
            if (p->object().activeSelf()) shown = shown == -1 ? p->siblingIndex() : -2;
        return shown;
    }
    // Three levels to a page, with pages named from 0 and levels from 1: index 4 gives
    // Page1/Level5.
    std::string pagePath(int level) const { return kLevelScreen + "LevelPages/Page" + std::to_string(level / 3) + "/Level" + std::to_string(level + 1); }
    MainMenuTransformation& showcase() const { return *menu->roboTransformations->getComponent<MainMenuTransformation>(); }
    // The one showcase model shown (-1 none, -2 several).
    int model() const {
        // Unlike page(), this asks for activeInHierarchy, so a model whose parent is switched off
        // does not count as shown even if its own flag is on.
        int shown = -1;
        auto& models = showcase().robotTransform;
        for (size_t i = 0; i < models.size(); ++i)
            if (models[i]->activeInHierarchy()) shown = shown == -1 ? int(i) : -2;
        return shown;
    }

    MainMenu* menu = nullptr;
};

// Checks the scene's data rather than its behaviour: list sizes, button arguments and animator
// triggers that the other tests and the menu index or look up by name.
TEST_F(MainMenuScene, HoldsWhatTheMenuOperationsRelyOn) {
    open();
    EXPECT_GE(menu->mainMenuScreens.size(), 3u);
    // Fatal, because the next two lines index clips 0 and 1.
    ASSERT_GE(menu->_audioClip.size(), 2u);
    EXPECT_GT(menu->_audioClip[0].length(), 0.0f) << "click sound";
    EXPECT_GT(menu->_audioClip[1].length(), 0.0f) << "back sound";
    ASSERT_EQ(menu->levelBtns.size(), 12u);
    EXPECT_EQ(menu->levelPages->transform().childCount(), 4);
    for (int i = 0; i < 12; ++i) {
        SCOPED_TRACE(i);
        // Level i sits on page i / 3 and launches level number i + 1.
        EXPECT_EQ(levelButton(i).path(), pagePath(i));
        auto* b = levelButton(i).getComponent<Button>();
        ASSERT_NE(b, nullptr);
        ASSERT_EQ(b->onClick.calls.size(), 1u);
        EXPECT_EQ(b->onClick.calls[0].method, "OpenSelectedLevel");
        // The button's argument counts from 1 while the stored index counts from 0: the button for
        // index 4 carries 5, and tapping it stores 4. std::get throws if the argument is not an
        // int.
        EXPECT_EQ(std::get<int>(b->onClick.calls[0].arg), i + 1);
        // stars() reads children 0 to 2 of each button.
        ASSERT_GE(levelButton(i).transform().childCount(), 3);
    }
    // Each model's state machine has a trigger named like the model, and each model its delay.
    auto& sc = showcase();
    ASSERT_FALSE(sc.robotTransform.empty());
    // A model's delay is found by the model's own index, so there must be at least as many delays
    // as models; extra ones do no harm.
    EXPECT_GE(sc.delayTransform.size(), sc.robotTransform.size());
    for (auto& m : sc.robotTransform) {
        auto* animator = m->getComponent<Animator>();
        ASSERT_NE(animator, nullptr) << m->name();
        EXPECT_TRUE(animator->hasParameter(m->name())) << m->name();
        EXPECT_GT(m->transform().childCount(), 0) << m->name() << " has nothing to show";
    }
    EXPECT_EQ(logs.count(LogLevel::Warning) + logs.count(LogLevel::Error), 0) << "menu start logged problems";
}

// Nothing is written to prefs() before open(), so this is the menu's view of an empty store: 0
// points, no stars and only index 0 unlocked.
TEST_F(MainMenuScene, FreshProgressShowsLevelOneOnlyWithoutStars) {
    open();
    EXPECT_EQ(screens(), (std::vector<bool>{true, false, false}));
    EXPECT_EQ(menu->rewardTxt->text, "POINTS: 0");
    EXPECT_EQ(page(), 0);
    EXPECT_EQ(model(), 0);
    EXPECT_EQ(events.texts("host"), (std::vector<std::string>{"LoadMainScene"}));

    ASSERT_TRUE(tap(kScreens + "MainScreen/PlayButton"));
    EXPECT_EQ(screens(), (std::vector<bool>{false, true, false}));
    EXPECT_EQ(model(), -1) << "the showcase stops with the level selection";
    for (int i = 0; i < 12; ++i) {
        EXPECT_EQ(interactable(i), i == 0) << i;
        EXPECT_EQ(stars(i), 0) << i;
    }
    // A locked level does not take the tap.
    tap(pagePath(1));
    // A tap that got through would have stored index 1 here and opened the loading screen.
    EXPECT_EQ(prefs().getInt("OpenSelectedLevel"), 0);
    EXPECT_EQ(screens(), (std::vector<bool>{false, true, false}));
}

TEST_F(MainMenuScene, StarsFollowTheStoredFractions) {
    struct Case {
        float fraction;
        int stars;
    };
    // The cases sit on both sides of the band edges: up to 0.5 gives three stars, 0.51 to 0.75
    // two, 0.76 to 0.9 one, and 0.95 or more none. Zero and negative fractions give none, although
    // they lie below the three-star limit.
    const Case cases[] = {{0.5f, 3}, {0.51f, 2}, {0.75f, 2}, {0.76f, 1}, {0.9f, 1}, {0.95f, 0},
                          {0.0f, 0}, {0.2f, 3}, {1.0f, 0}, {-0.3f, 0}, {0.6f, 2}, {0.85f, 1}};
    for (int i = 0; i < 12; ++i) prefs().setFloat("LevelStarReward" + std::to_string(i), cases[i].fraction);
    // The value is the highest unlocked index, not a count, so 11 unlocks all twelve levels.
    prefs().setInt("UnlockedLevels", 11);
    prefs().setInt("Reward", 1250);
    open();
    EXPECT_EQ(menu->rewardTxt->text, "POINTS: 1250");
    ASSERT_TRUE(tap(kScreens + "MainScreen/PlayButton"));
    for (int i = 0; i < 12; ++i) {
        EXPECT_TRUE(interactable(i)) << i;
        EXPECT_EQ(stars(i), cases[i].stars) << "level " << i << " fraction " << cases[i].fraction;
    }
}

TEST_F(MainMenuScene, ArrowsTurnThePagesWithinRangeAndThePageIsKept) {
    open();
    ASSERT_TRUE(tap(kScreens + "MainScreen/PlayButton"));
    Button& prev = *menu->prevPageBtn;
    Button& next = *menu->nextPageBtn;
    EXPECT_FALSE(prev.interactable);
    EXPECT_TRUE(next.interactable);
    // Fails only if the tap reports a hit and the page has also moved; a hit on the disabled arrow
    // that changes nothing passes.
    EXPECT_FALSE(tap(kLevelScreen + "PrevPage") && page() != 0) << "the previous arrow is off on page 0";
    EXPECT_EQ(page(), 0);
    // Starting from page 0, three taps reach the last page, and the next arrow goes off only on
    // arrival at page 3.
    for (int p = 1; p <= 3; ++p) {
        ASSERT_TRUE(tap(kLevelScreen + "NextPage")) << p;
        EXPECT_EQ(page(), p);
        EXPECT_TRUE(prev.interactable);
        EXPECT_EQ(next.interactable, p != 3);
    }
    tap(kLevelScreen + "NextPage");
    EXPECT_EQ(page(), 3) << "the next arrow is off on the last page";
    ASSERT_TRUE(tap(kLevelScreen + "PrevPage"));
    EXPECT_EQ(page(), 2);
    EXPECT_TRUE(next.interactable);

    // Back to the main menu: the showcase starts again from its first model.
    ASSERT_TRUE(tap(kLevelScreen + "BackButton"));
    EXPECT_EQ(screens(), (std::vector<bool>{true, false, false}));
    EXPECT_EQ(model(), 0);
    ASSERT_TRUE(tap(kScreens + "MainScreen/PlayButton"));
    EXPECT_EQ(page(), 2) << "the level selection opens on the page shown last";
    // The list covers the whole test, so it also shows that turning pages sends nothing to the
    // host.
    EXPECT_EQ(events.texts("host"),
              (std::vector<std::string>{"LoadMainScene", "OpenSelectLevelPanel", "CloseSelectLevelPanel",
                                        "OpenSelectLevelPanel"}));
}

// Two rounds are run so that the step from the last model back to the first is covered too.
TEST_F(MainMenuScene, ShowcasePlaysEachModelForItsDelayThenLoops) {
    open();
    auto& sc = showcase();
    const size_t n = sc.robotTransform.size();
    ASSERT_GE(n, 2u);
    // Model 0 came up in the menu's first frame; each switch is due a delay later.
    double due = world.time().time - kFrame;
    // runFor() takes a duration, so the absolute target is turned into the time still left. Aiming
    // at absolute times keeps frame rounding from adding up over the rounds.
    auto runUntil = [&](double t) { runFor(t - world.time().time); };
    for (size_t round = 0; round < 2; ++round)
        for (size_t i = 0; i < n; ++i) {
            SCOPED_TRACE(testing::Message() << "round " << round << " model " << i);
            EXPECT_EQ(model(), int(i));
            Object& shown = *sc.robotTransform[i];
            // Each model is checked 0.1 s before its switch is due, and the next one 0.05 s after
            // it. With a delay of 4 s, model i must still show at 3.9 s and model i + 1 at 4.05 s.
            due += sc.delayTransform[i];
            runUntil(due - 0.1);
            EXPECT_EQ(model(), int(i));
            // Its trigger folded it into the other shape ("RobToFord" ends as a car).
            const bool toCar = shown.name().rfind("Rob", 0) == 0;
            EXPECT_EQ(shown.getComponent<Animator>()->currentStateName(), toCar ? "Car" : "Robot");
            runUntil(due + 0.05);
        }
}

// Index 4 is the highest level unlocked here and sits on the second page, hence the one tap on the
// next arrow.
TEST_F(MainMenuScene, LevelButtonStoresTheIndexAndLoadsTheGameplayScene) {
    prefs().setInt("UnlockedLevels", 4);
    open();
    ASSERT_TRUE(tap(kScreens + "MainScreen/PlayButton"));
    ASSERT_TRUE(tap(kLevelScreen + "NextPage"));
    // Drops the events of opening the menu and the level selection, so the lists below hold only
    // what the launch causes.
    events.clear();
    ASSERT_TRUE(ui(world)->tap(pagePath(4)));
    step(2);
    EXPECT_EQ(prefs().getInt("OpenSelectedLevel"), 4);
    EXPECT_EQ(events.texts("host"), (std::vector<std::string>{"StartGame"}));
    // The load may already be over after two frames. The menu belongs to the MainMenu scene, so it
    // is read only while that scene is active.
    if (sm->activeSceneName() == "MainMenu") {
        EXPECT_EQ(screens(), (std::vector<bool>{false, false, true})) << "only the loading screen";
        ASSERT_NE(menu->sceneTo(), nullptr);
    }
    // stepUntil() can also end on its time limit, so the scene is checked again afterwards.
    stepUntil([&] { return sm->activeSceneName() == "GamePlay"; });
    EXPECT_EQ(sm->activeSceneName(), "GamePlay");
    EXPECT_EQ(events.texts("scene"), (std::vector<std::string>{"GamePlay"}));
}

}  // namespace
}  // namespace ir::test

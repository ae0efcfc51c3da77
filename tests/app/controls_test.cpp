// The player's keys and controller buttons: a rebinding is saved at once, played at once and
// back after a restart; "reset all" puts the table's own back; a stored value that names no key,
// or one the table refuses now, is ignored with a warning; the settings screen is moved through
// with keys, and its controls page rebinds an action by the next press.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "app/engine_setup.h"
#include "tests/app/progress_folder.h"
#include "platform/input/input.h"
#include "platform/log/log.h"
#include "platform/scene/scene.h"
#include "platform/store/store.h"
#include "platform/ui/key_navigation.h"
#include "platform/ui/translations.h"
#include "platform/ui/ui_system.h"
#include "platform/ui/widgets.h"
#include "screens/controls.h"
#include "screens/settings.h"

namespace ironshift {
namespace {
namespace fs = std::filesystem;
using namespace ir;
using screens::Setting;

constexpr double kFrame = 1.0 / 60;

class Controls : public test::ProgressFolderTest {
protected:
    Controls() : ProgressFolderTest("controls") {}
    void SetUp() override {
        ProgressFolderTest::SetUp();
        std::string error;
        ASSERT_TRUE(translations().load(contentRoot() / "text" / "strings.json", error)) << error;
    }
    // A world as the executable builds it: the binding table, then the settings.
    std::unique_ptr<World> freshWorld() {
        auto w = std::make_unique<World>();
        installInput(*w);
        installEngine(*w, EngineSetup{true});
        input(*w).loadBindings(contentRoot() / kBindingsFile);
        screens::applySettings(*w);
        return w;
    }
    void restart() {
        prefs().close();
        prefs().open(dir / "progress.db");
    }
    // A key pressed and let go; whether `button` went down with it.
    static bool press(World& w, const char* key, const char* button = "") {
        input(w).keyDown(key);
        w.runFrames(1, kFrame);
        const bool down = *button && input(w).getButtonDown(button);
        input(w).keyUp(key);
        w.runFrames(1, kFrame);
        return down;
    }
    static const std::string& keyOf(World& w, const char* action) {
        return input(w).bindings().action(action)->key;
    }
};

TEST_F(Controls, ARebindingIsSavedAtOncePlayedAtOnceAndBackAfterARestart) {
    {
        auto w = freshWorld();
        ASSERT_TRUE(press(*w, "space", "Jump"));
        EXPECT_EQ(screens::rebindAction(*w, "jump", InputDevice::Key, "g").outcome, Rebinding::Outcome::Bound);
        EXPECT_EQ(inputName(InputDevice::Key, prefs().getInt("settings.bind.jump.key")), "g") << "saved at once";
        EXPECT_TRUE(press(*w, "g", "Jump"));
        EXPECT_FALSE(press(*w, "space", "Jump"));
        // Fire takes G from jump, which gets J: both saved.
        EXPECT_EQ(screens::rebindAction(*w, "fire", InputDevice::Key, "g").outcome, Rebinding::Outcome::Swapped);
        EXPECT_EQ(screens::rebindAction(*w, "jump", InputDevice::Controller, "x").outcome, Rebinding::Outcome::Swapped)
            << "X was transform's";
    }
    restart();
    auto w = freshWorld();
    EXPECT_TRUE(press(*w, "g", "FireBullets"));
    EXPECT_TRUE(press(*w, "j", "Jump"));
    EXPECT_FALSE(press(*w, "space", "Jump"));
    EXPECT_EQ(input(*w).bindings().action("jump")->controller, "x");
    EXPECT_EQ(input(*w).bindings().action("transform")->controller, "a");
    for (const auto& e : prefs().entries()) EXPECT_TRUE(e.key.starts_with("settings.bind.")) << e.key;

    screens::resetBindings(*w);
    EXPECT_TRUE(press(*w, "space", "Jump"));
    EXPECT_TRUE(press(*w, "j", "FireBullets"));
    EXPECT_TRUE(prefs().entries().empty()) << "the saved ones are forgotten";
    restart();
    EXPECT_EQ(keyOf(*freshWorld(), "jump"), "space");
}

TEST_F(Controls, AStoredValueThatNamesNoKeyOrIsRefusedNowIsIgnoredWithAWarning) {
    prefs().setInt("settings.bind.jump.key", 9999);                                 // names no key
    prefs().setInt("settings.bind.fire.pad", -2);                                   // names no button
    prefs().setInt("settings.bind.fire.key", inputCode(InputDevice::Key, "up"));    // the robot walks with it
    prefs().setInt("settings.bind.missile.key", inputCode(InputDevice::Key, "b"));  // fine
    prefs().setInt("UnlockedLevels", 3);
    LogCapture logs;
    auto w = freshWorld();
    EXPECT_EQ(logs.count(LogLevel::Warning, "settings.bind."), 3);
    EXPECT_EQ(keyOf(*w, "jump"), "space");
    EXPECT_EQ(keyOf(*w, "fire"), "j");
    EXPECT_EQ(input(*w).bindings().action("fire")->controller, "rightshoulder");
    EXPECT_EQ(keyOf(*w, "missile"), "b");
    EXPECT_FALSE(press(*w, "up", "FireBullets"));
    EXPECT_EQ(prefs().getInt("UnlockedLevels"), 3);
    logs.clear();
    freshWorld();
    EXPECT_EQ(logs.count(LogLevel::Warning, "settings.bind."), 0) << "forgotten, so warned once";
}

// The real screen from the main menu, by keys only once it is open: the focus moves, sliders
// and buttons change, Escape goes back; on the controls page a row waits for the next press.
TEST_F(Controls, TheSettingsScreenIsDrivenByKeysAndItsControlsPageRebinds) {
    auto w = freshWorld();
    screens::changeSetting(*w, Setting::Language, 1);
    ASSERT_TRUE(scenes(*w)->loadBuildList(contentRoot() / "build.json"));
    ASSERT_TRUE(scenes(*w)->loadSceneNow("MainMenu"));
    w->runFrames(3, kFrame);
    ASSERT_TRUE(ui(*w)->tap("/MenuCanvas/MainScreen/SettingsButton"));
    w->runFrames(2, kFrame);
    const std::string screen = "/MenuCanvas/Settings/SettingsScreen";
    auto* nav = w->find("SettingsScreen")->getComponent<KeyNavigation>();
    ASSERT_NE(nav, nullptr);
    auto focused = [&] { return nav->focused() ? nav->focused()->object().path() : std::string(); };

    press(*w, "down");  // the first press shows where the focus is
    EXPECT_EQ(focused(), screen + "/Box/setMusic/Slider");
    const float music = screens::setting(Setting::MusicVolume);
    press(*w, "left");
    EXPECT_NEAR(screens::setting(Setting::MusicVolume), music - 0.1f, 1e-4f);
    press(*w, "down");
    press(*w, "down");
    EXPECT_EQ(focused(), screen + "/Box/setLanguage/Button");
    press(*w, "right");
    EXPECT_EQ(focused(), screen + "/Box/setFullscreen/Toggle");
    press(*w, "up");
    press(*w, "up");
    press(*w, "up");
    EXPECT_EQ(focused(), screen + "/Box/setShadows/Button");
    const float shadows = screens::setting(Setting::Shadows);
    press(*w, "return");
    EXPECT_NE(screens::setting(Setting::Shadows), shadows);
    for (int i = 0; i < 6; ++i) press(*w, "down");
    EXPECT_EQ(focused(), screen + "/Box/CloseButton");
    press(*w, "left");
    EXPECT_EQ(focused(), screen + "/Box/ControlsButton");
    press(*w, "return");
    ASSERT_TRUE(ui(*w)->screenCenterOf(screen + "/ControlsBox")) << "the controls page";

    const std::string jump = screen + "/ControlsBox/Row_jump/Button";
    auto shown = [&](const std::string& button) {
        Object* o = nullptr;
        for (Object* r : {w->find("Row_jump"), w->find("Row_fire")})
            if (r && button.find(r->name()) != std::string::npos) o = r;
        return o ? o->transform().child(1).child(0).object().getComponent<Text>()->text : std::string();
    };
    auto message = [&] { return w->find("Message")->getComponent<Text>()->text; };
    EXPECT_EQ(shown(jump), "Space  ·  A");
    ASSERT_TRUE(ui(*w)->tap(jump));
    w->runFrames(2, kFrame);
    EXPECT_EQ(shown(jump), "Press…");
    press(*w, "escape");
    EXPECT_EQ(shown(jump), "Space  ·  A") << "Escape cancels";
    EXPECT_TRUE(ui(*w)->screenCenterOf(screen + "/ControlsBox")) << "and only that";
    ASSERT_TRUE(ui(*w)->tap(jump));
    w->runFrames(2, kFrame);
    press(*w, "p");
    EXPECT_EQ(message(), "P is already used by Pause; choose another") << "which cannot take Space: Handbrake has it";
    press(*w, "up");
    EXPECT_EQ(message(), "Up has a fixed use here; choose another");
    press(*w, "g");
    EXPECT_EQ(shown(jump), "G  ·  A");
    EXPECT_EQ(message(), "Jump: G");
    const std::string fire = screen + "/ControlsBox/Row_fire/Button";
    ASSERT_TRUE(ui(*w)->tap(fire));
    w->runFrames(2, kFrame);
    press(*w, "g");
    EXPECT_EQ(message(), "G was used by Jump; Jump now uses J");
    EXPECT_EQ(shown(jump), "J  ·  A");
    ASSERT_TRUE(ui(*w)->tap(fire));  // the controller's buttons are read the same way
    w->runFrames(2, kFrame);
    input(*w).padDown("y");
    w->runFrames(1, kFrame);
    input(*w).padUp("y");
    w->runFrames(1, kFrame);
    EXPECT_EQ(shown(fire), "G  ·  Y");
    EXPECT_EQ(input(*w).bindings().action("shootingMode")->controller, "rightshoulder");

    ASSERT_TRUE(ui(*w)->tap(screen + "/ControlsBox/ResetButton"));
    w->runFrames(2, kFrame);
    EXPECT_EQ(shown(jump), "Space  ·  A");
    EXPECT_EQ(shown(fire), "J  ·  RB");
    press(*w, "escape");
    press(*w, "escape");
    EXPECT_FALSE(ui(*w)->screenCenterOf(screen + "/Box")) << "Escape leaves the page, then the screen";
}

// The pause screen names the player's keys and is moved through with keys too; the settings
// screen opened over it answers the keys alone, and Escape there goes back to the pause screen,
// not on into the game.
TEST_F(Controls, ThePauseScreenLeadsToTheSettingsByKeys) {
    auto w = freshWorld();
    screens::changeSetting(*w, Setting::Language, 1);
    ASSERT_TRUE(scenes(*w)->loadBuildList(contentRoot() / "build.json"));
    prefs().setInt("OpenSelectedLevel", 0);
    ASSERT_TRUE(scenes(*w)->loadSceneNow("GamePlay"));
    w->runFrames(3, kFrame);
    ASSERT_EQ(screens::rebindAction(*w, "jump", InputDevice::Key, "g").outcome, Rebinding::Outcome::Bound);
    pauseGame(*w);
    w->runFrames(2, kFrame);
    const std::string help = w->find("PauseScreen")->transform().find("Keys")->object().getComponent<Text>()->text;
    EXPECT_NE(help.find("jump G ·"), std::string::npos) << "the pause help names the player's keys:\n" << help;
    EXPECT_NE(help.find("A jump"), std::string::npos) << help;
    auto* pause = w->find("PauseScreen")->getComponent<KeyNavigation>();
    ASSERT_NE(pause, nullptr);
    press(*w, "down");
    for (int i = 0; i < 3 && pause->focused() && pause->focused()->object().name() != "PauseSettingsButton"; ++i)
        press(*w, "down");
    ASSERT_EQ(pause->focused()->object().name(), "PauseSettingsButton");
    press(*w, "return");
    ASSERT_TRUE(ui(*w)->screenCenterOf("/SettingsCanvas/Settings/SettingsScreen/Box"));
    press(*w, "down");
    EXPECT_EQ(pause->focused()->object().name(), "PauseSettingsButton") << "the pause screen stays where it was";
    press(*w, "escape");
    EXPECT_FALSE(ui(*w)->screenCenterOf("/SettingsCanvas/Settings/SettingsScreen/Box"));
    EXPECT_TRUE(ui(*w)->screenCenterOf("/HUD/PauseScreen/Box")) << "still paused";
}

}  // namespace
}  // namespace ironshift

// The player's settings: each one is saved at once, takes effect in the running game, and is
// back after a restart; bad stored values are clamped with a warning; the settings screen of
// the real content is reached from the main menu and the pause screen and changes settings.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "app/engine_setup.h"
#include "platform/audio/audio.h"
#include "platform/input/input.h"
#include "platform/log/log.h"
#include "platform/render/render.h"
#include "platform/scene/content_root.h"
#include "platform/scene/scene.h"
#include "platform/store/store.h"
#include "platform/ui/translations.h"
#include "platform/ui/ui_system.h"
#include "platform/ui/widgets.h"
#include "platform/vehicles/look_input.h"
#include "screens/settings.h"
#include "screens/settings_panel.h"

namespace ironshift {
namespace {
namespace fs = std::filesystem;
using namespace ir;
using screens::Setting;

// Drives the settings through a World built as the game builds it. A test changes a value with
// changeSetting, or plants a raw one in prefs(), then reads the result back from the renderer, the
// audio, the look input or a shown text. Closing the store, opening it again and building a second
// World stands in for a restart, so only what reached the store can come back. The store, the
// display applier and the renderer name outlive a World, so the tests put them back when they are
// done.
constexpr double kFrame = 1.0 / 60;

class SettingsTest : public ::testing::Test {
protected:
    // LC_ALL outranks LC_MESSAGES, which outranks LANG, so the first two have to go before LANG
    // can make Chinese the starting language. The store is opened last, on an emptied folder, so
    // each test begins with nothing saved.
    void SetUp() override {
        setLogToStderr(false);
        // The language a fresh install starts in follows the system locale (put back afterwards:
        // the executable that later tests run inherits it).
        for (const char* name : kLocaleVariables)
            if (const char* v = std::getenv(name)) m_locale.emplace_back(name, v);
        ::unsetenv("LC_ALL");
        ::unsetenv("LC_MESSAGES");
        ::setenv("LANG", "zh_CN.UTF-8", 1);
        registerAllClasses();
        std::string error;
        ASSERT_TRUE(translations().load(contentRoot() / "text" / "strings.json", error)) << error;
        fs::remove_all(dir);
        prefs().open(dir / "progress.db");
    }
    // Unsets all three variables before restoring, because m_locale holds only those that had a
    // value: a LANG that was absent before the test must be absent again, not left at zh_CN.
    void TearDown() override {
        for (const char* name : kLocaleVariables) ::unsetenv(name);
        for (const auto& [name, value] : m_locale) ::setenv(name.c_str(), value.c_str(), 1);
        // The applier a test installs may capture that test's local variables by reference, so it
        // must not outlive the test body.
        screens::setDisplayApplier(nullptr);
        // Closed before its folder is deleted, so that no open database is left on a removed file.
        prefs().close();
        fs::remove_all(dir);
        setLogToStderr(true);
    }
    // A world as the executable builds it, with the settings applied.
    std::unique_ptr<World> freshWorld() {
        auto w = std::make_unique<World>();
        installInput(*w);
        installEngine(*w, EngineSetup{true});
        // Comes after installEngine because the stored values are handed to the renderer and the
        // other systems of this World. It also writes clamped values back to the store.
        screens::applySettings(*w);
        return w;
    }
    // Reopens the store only. A World made earlier keeps its state, so the caller has to build a
    // new one to see what a restart would show.
    void restart() {
        prefs().close();
        prefs().open(dir / "progress.db");
    }
    // The process id keeps test processes that run at the same time out of each other's store.
    const fs::path dir = fs::temp_directory_path() / ("ironshift-settings-" + std::to_string(::getpid()));
    static constexpr const char* kLocaleVariables[] = {"LC_ALL", "LC_MESSAGES", "LANG"};
    std::vector<std::pair<std::string, std::string>> m_locale;
};

// What a setting changes, read back from the world it was applied to.
float musicGain(World& w, bool music) {
    // The source's own volume stays at its default, so the gain that comes back is the volume
    // setting itself: 0.3 for a music volume of 0.3. The music flag decides which of the two
    // volumes applies.
    Object& o = w.createObject("Source");
    auto& s = o.addComponent<AudioSource>();
    s.music = music;
    s.clip = AudioClip::tone(440, 1);
    s.play();
    return s.audibleGain();
}

float lookVertical(World& w) {
    Object& o = w.createObject("Look");
    auto& look = o.addComponent<LookInput>();
    input(w).setAxis("Mouse Y", 0.5f);
    // The axis is read during a frame, so one must run before vertical() has a value. With the
    // axis at 0.5, inverted look gives -0.5 and a sensitivity of 2 gives 1.0.
    w.runFrames(1, kFrame);
    return look.vertical();
}

std::string shownTitle(World& w) {
    Object& o = w.createObject("Title");
    o.addComponent<RectTransform>();
    // Only the key is set here. The text is read after a frame, by which time it holds the wording
    // of the current language.
    o.addComponent<Text>().setKey("settings.title");
    w.runFrames(1, kFrame);
    return o.getComponent<Text>()->text;
}

TEST_F(SettingsTest, EachSettingIsSavedAtOnceTakesEffectAndComesBackAfterARestart) {
    bool shownFullscreen = false;
    // Takes the place of a real window: it records the last fullscreen value it was handed and
    // ignores the size.
    screens::setDisplayApplier([&](bool fullscreen, glm::ivec2) { shownFullscreen = fullscreen; });
    struct Case {
        Setting setting;
        float value;
        // Asked up to three times per case, on two different worlds, so it must be repeatable and
        // must not change the setting it checks.
        std::function<bool(World&)> inEffect;
    } cases[] = {
        {Setting::MusicVolume, 0.3f, [](World& w) { return std::abs(musicGain(w, true) - 0.3f) < 1e-5f; }},
        {Setting::EffectsVolume, 0.4f,
         [](World& w) { return std::abs(musicGain(w, false) - 0.4f) < 1e-5f && musicGain(w, true) > 0.5f; }},
        {Setting::Language, 1, [](World& w) { return shownTitle(w) == "Settings"; }},
        {Setting::Shadows, 0, [](World& w) { return renderer(w)->shadowQuality() == ShadowQuality::Off; }},
        {Setting::Shadows, 2, [](World& w) { return renderer(w)->shadowQuality() == ShadowQuality::Full; }},
        {Setting::ShadowResolution, 1, [](World& w) { return renderer(w)->shadowResolution() == 2048; }},
        {Setting::Graphics, 0, [](World& w) { return renderer(w)->graphicsQuality() == GraphicsQuality::Low; }},
        {Setting::RenderScale, 0.7f,
         [](World& w) { return renderer(w)->sceneSize({1000, 500}) == glm::ivec2(700, 350); }},
        {Setting::InvertLook, 1, [](World& w) { return lookVertical(w) == -0.5f; }},
        {Setting::LookSensitivity, 2, [](World& w) { return lookVertical(w) == 1.0f; }},
        {Setting::Vibration, 0,
         [](World& w) {
             // A device that does nothing is installed so that a refusal from rumble comes from
             // the setting and not from the lack of a device.
             input(w).setRumbleDevice([](float, float) {});
             return !input(w).rumble(1, 0.2f);
         }},
        {Setting::Fullscreen, 1, [&](World&) { return shownFullscreen; }},
    };
    EXPECT_EQ(shownTitle(*freshWorld()), "设置") << "the system locale's language";
    for (const Case& c : cases) {
        SCOPED_TRACE(screens::settingKey(c.setting) + " = " + std::to_string(c.value));
        shownFullscreen = false;
        {
            auto live = freshWorld();
            // Without this a case whose value equals the default would pass and prove nothing. It
            // also means the default shadow level is neither Off nor Full, since both have a case.
            ASSERT_FALSE(c.inEffect(*live)) << "already in effect before the change";
            screens::changeSetting(*live, c.setting, c.value);
            EXPECT_EQ(prefs().getFloat(screens::settingKey(c.setting)), c.value) << "saved at once";
            EXPECT_TRUE(c.inEffect(*live)) << "in effect without a restart";
        }
        // Cleared so that a true after the restart can only come from the new World applying the
        // stored value.
        shownFullscreen = false;
        restart();
        auto again = freshWorld();
        EXPECT_TRUE(c.inEffect(*again)) << "in effect after a restart";
        // Each case must start from the defaults. If inverted look stayed on, for example, the
        // sensitivity case would read -1.0 instead of 1.0.
        prefs().deleteAll();
    }
}

// The graphics level starts low on a software rasteriser and high on a GPU (and headless, where
// no renderer is known); once the player picks one it stays, whatever the renderer, and is
// back after a restart.
TEST_F(SettingsTest, TheGraphicsLevelFollowsTheRendererUntilThePlayerPicksOne) {
    struct Case {
        const char* renderer;
        GraphicsQuality before, picked;
    };
    for (const Case& c : {Case{"llvmpipe (LLVM 15.0.6, 256 bits)", GraphicsQuality::Low, GraphicsQuality::High},
                          Case{"Mesa Intel(R) UHD Graphics 620 (KBL GT2)", GraphicsQuality::High, GraphicsQuality::Low},
                          Case{"", GraphicsQuality::High, GraphicsQuality::Low}}) {
        SCOPED_TRACE(c.renderer);
        // Removes the choice stored by the previous row, which would otherwise win over the
        // renderer's default.
        prefs().deleteKey(screens::settingKey(Setting::Graphics));
        // Set before the World is built, because the default level is settled while the settings
        // are applied.
        screens::setGlRenderer(c.renderer);
        EXPECT_EQ(renderer(*freshWorld())->graphicsQuality(), c.before) << "the renderer's default";
        screens::changeSetting(*freshWorld(), Setting::Graphics, float(c.picked));
        restart();
        screens::setGlRenderer(c.before == GraphicsQuality::Low ? "Mesa Intel(R) UHD Graphics 620" : "llvmpipe");
        EXPECT_EQ(renderer(*freshWorld())->graphicsQuality(), c.picked) << "the player's choice, after a restart";
    }
    // TearDown does not reset the renderer name, so it is put back to unknown here for the tests
    // that follow.
    screens::setGlRenderer("");
}

// The values go straight into prefs(), past changeSetting, as a damaged store would hold them.
// Each of the six bad ones must give one warning and end at the nearest allowed value: 7.5 becomes
// 1, a window width of 10 becomes 640 and a sensitivity of -3 becomes 0.25.
TEST_F(SettingsTest, BadStoredValuesAreClampedWithAWarningAndTheGameKeysAreLeftAlone) {
    prefs().setFloat("settings.musicVolume", 7.5f);
    prefs().setInt("settings.shadows", 9);
    prefs().setInt("settings.windowWidth", 10);
    prefs().setFloat("settings.lookSensitivity", -3);
    // Rounded, not cut off: 0.6 has to end as 1, where dropping the fraction would give 0.
    prefs().setFloat("settings.language", 0.6f);  // a whole setting stored as a fraction
    prefs().setFloat("settings.renderScale", 0.1f);
    prefs().setInt("UnlockedLevels", 4);
    // Must exist before freshWorld, since the warnings are logged while the settings are applied.
    LogCapture logs;
    auto w = freshWorld();
    EXPECT_EQ(logs.count(LogLevel::Warning, "settings."), 6);
    EXPECT_EQ(prefs().getFloat("settings.musicVolume"), 1);
    EXPECT_EQ(prefs().getInt("settings.shadows"), 2);
    EXPECT_EQ(prefs().getInt("settings.windowWidth"), 640);
    EXPECT_EQ(prefs().getFloat("settings.lookSensitivity"), 0.25f);
    EXPECT_EQ(prefs().getInt("settings.language"), 1);
    EXPECT_EQ(prefs().getFloat("settings.renderScale"), 0.5f);
    // The running systems must get the clamped values too, not the raw ones that were read first.
    EXPECT_EQ(renderer(*w)->renderScale(), 0.5f);
    EXPECT_EQ(audio(*w)->musicVolume(), 1);
    EXPECT_EQ(prefs().getInt("UnlockedLevels"), 4);
    // Clamping writes to the store, so this makes sure that it added no key outside the settings.
    for (const auto& e : prefs().entries())
        EXPECT_TRUE(e.key == "UnlockedLevels" || e.key.starts_with("settings.")) << e.key;
    logs.clear();
    auto again = freshWorld();
    EXPECT_EQ(logs.count(LogLevel::Warning, "settings."), 0) << "clamped once, then stored clamped";
}

// The real settings screen: opened from the main menu and from a mission's pause screen, its
// buttons and sliders change the settings.
TEST_F(SettingsTest, TheScreenOpensFromTheMenuAndThePauseScreenAndChangesSettings) {
    auto w = freshWorld();
    SceneManager& mgr = *scenes(*w);
    ASSERT_TRUE(mgr.loadBuildList(contentRoot() / "build.json"));
    // The fixture's locale starts the game in Chinese (0). Starting from English (1) lets the
    // language button be seen to switch to 0.
    screens::changeSetting(*w, Setting::Language, 1);
    struct Case {
        std::string scene, open;
    } cases[] = {{"MainMenu", "/MenuCanvas/MainScreen/SettingsButton"}, {"GamePlay", ""}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.scene);
        prefs().setInt("OpenSelectedLevel", 0);
        ASSERT_TRUE(mgr.loadSceneNow(c.scene));
        w->runFrames(3, kFrame);
        ASSERT_EQ(mgr.activeSceneName(), c.scene);
        // The same settings screen hangs under a different canvas in each scene, so only the start
        // of its path differs.
        std::string root = c.scene == "MainMenu" ? "/MenuCanvas/Settings" : "/SettingsCanvas/Settings";
        if (c.scene == "GamePlay") {
            // Past the briefing, then the pause screen's settings button.
            pauseGame(*w);
            w->runFrames(2, kFrame);
            ASSERT_TRUE(ui(*w)->tap("/HUD/PauseScreen/Box/PauseSettingsButton"));
        } else {
            ASSERT_TRUE(ui(*w)->tap(c.open));
        }
        w->runFrames(2, kFrame);
        const std::string box = root + "/SettingsScreen/Box";
        // A centre is found only while the box is shown, so the same call tells open from closed
        // here and after the close button.
        ASSERT_TRUE(ui(*w)->screenCenterOf(box)) << "the settings screen is open";
        // Remembered instead of assumed, because the second scene starts from the level the first
        // one left.
        const float shadows = screens::setting(Setting::Shadows);
        ASSERT_TRUE(ui(*w)->tap(box + "/setShadows/Button"));
        w->runFrames(2, kFrame);
        EXPECT_NE(screens::setting(Setting::Shadows), shadows);
        EXPECT_EQ(renderer(*w)->shadowQuality(), ShadowQuality(int(screens::setting(Setting::Shadows))));
        const float graphics = screens::setting(Setting::Graphics);
        ASSERT_TRUE(ui(*w)->tap(box + "/setGraphics/Button"));
        w->runFrames(2, kFrame);
        EXPECT_NE(screens::setting(Setting::Graphics), graphics);
        EXPECT_EQ(renderer(*w)->graphicsQuality(), GraphicsQuality(int(screens::setting(Setting::Graphics))));
        // The render scale steps down from the full size to half, then up by tenths.
        for (float expected : {0.5f, 0.6f}) {
            // The first tap goes from 1 to 0.5 and the second from 0.5 to 0.6, which the label
            // then shows as 60%.
            ASSERT_TRUE(ui(*w)->tap(box + "/setRenderScale/Button"));
            w->runFrames(2, kFrame);
            EXPECT_NEAR(renderer(*w)->renderScale(), expected, 1e-5f);
        }
        EXPECT_EQ(w->findObjectOfType<screens::SettingsPanel>()->renderScaleLabel->getComponent<Text>()->text, "60%");
        // Back to full size, because the next scene's taps expect to start from 1.
        screens::changeSetting(*w, Setting::RenderScale, 1);
        ASSERT_TRUE(ui(*w)->tap(box + "/setLanguage/Button"));
        w->runFrames(2, kFrame);
        EXPECT_EQ(screens::setting(Setting::Language), 0);
        ASSERT_TRUE(ui(*w)->tap(box + "/CloseButton"));
        w->runFrames(2, kFrame);
        EXPECT_FALSE(ui(*w)->screenCenterOf(box)) << "closed";
        // Back to English for the next scene, whose language tap must again end at 0.
        screens::changeSetting(*w, Setting::Language, 1);
    }
}

}  // namespace
}  // namespace ironshift

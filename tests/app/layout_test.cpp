// The shipped screens at the four screen shapes players have (a wide phone, full HD, the 720p
// reference, a 4:3 tablet), in both languages and with a phone's notch: every button, slider,
// toggle and text stays on the screen (inside the safe area), no text is cut off, and no two
// controls of one screen overlap. Headless, with the game's font measuring the text.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "app/engine_setup.h"
#include "platform/input/input.h"
#include "platform/log/log.h"
#include "platform/render/render.h"
#include "platform/scene/scene.h"
#include "platform/store/store.h"
#include "platform/ui/translations.h"
#include "platform/ui/ui_system.h"
#include "platform/ui/widgets.h"
#include "screens/settings.h"
#include "tests/app/layout_check.h"
#include "tests/app/progress_folder.h"

namespace ironshift {
namespace {
namespace fs = std::filesystem;
using namespace ir;

class Layouts : public test::ProgressFolderTest {
protected:
    Layouts() : ProgressFolderTest("layout") {}
    void SetUp() override {
        ProgressFolderTest::SetUp();
        std::string error;
        ASSERT_TRUE(translations().load(contentRoot() / "text" / "strings.json", error)) << error;
        installInput(world);
        installEngine(world, EngineSetup{true});
        input(world).loadBindings(contentRoot() / kBindingsFile);  // the actions' keys on the controls page
        ui(world)->setTextMeasurer(std::make_shared<test::GameFont>(renderer(world)->font()));
        ASSERT_TRUE(scenes(world)->loadBuildList(contentRoot() / "build.json"));
    }
    void frames(int n = 2) { world.runFrames(n, 1.0 / 60); }
    bool tap(const std::string& path) {
        const bool ok = ui(world)->tap(path);
        frames();
        return ok;
    }
    // Mission `level` past its story (where it has one) and mission dialogs.
    bool startMission(int level) {
        prefs().setInt("OpenSelectedLevel", level);
        if (!scenes(world)->loadSceneNow("GamePlay")) return false;
        frames(3);
        const Object* story = world.find("StoryBox");
        if (story && story->activeInHierarchy() && !tap("/HUD/StoryBox/StoryOk")) return false;
        return tap("/HUD/MissionDialog/MissionOk");
    }
    std::vector<std::string> faultsOf(const std::string& root) { return test::layoutFaults(world, root); }

    World world;
};

TEST_F(Layouts, EveryScreenFitsTheFourScreenShapesInBothLanguages) {
    // The last is a small dense phone (450 dots per inch): its controls grow to keep their size.
    const glm::vec2 sizes[] = {{2400, 1080}, {1920, 1080}, {1280, 720}, {2048, 1536}, {1280, 720}};
    const float dpi[] = {0, 0, 0, 0, 450};
    // The 2400x1080 phone has a notch on its left and rounded corners.
    const glm::vec4 insets[] = {{96, 0, 48, 24}, {0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}};
    // Each screen: how to reach it from the one before, and its root object.
    struct Screen {
        std::string name;
        std::function<bool()> reach;
        std::string root;
    };
    const std::vector<Screen> screensShown = {
        {"main menu", [&] { return scenes(world)->loadSceneNow("MainMenu"); }, "MainScreen"},
        {"menu settings", [&] { return tap("/MenuCanvas/MainScreen/SettingsButton"); }, "SettingsScreen"},
        {"menu controls", [&] { return tap("/MenuCanvas/Settings/SettingsScreen/Box/ControlsButton"); }, "SettingsScreen"},
        {"level selection",
         [&] {
             return tap("/MenuCanvas/Settings/SettingsScreen/ControlsBox/BackButton") &&
                    tap("/MenuCanvas/Settings/SettingsScreen/Box/CloseButton") && tap("/MenuCanvas/MainScreen/PlayButton");
         },
         "LevelScreen"},
        {"mission HUD", [&] { return startMission(0); }, "HUD"},
        {"pause", [&] { return tap("/HUD/PauseButton"); }, "PauseScreen"},
        {"pause settings", [&] { return tap("/HUD/PauseScreen/Box/PauseSettingsButton"); }, "SettingsScreen"},
        {"car HUD", [&] { return startMission(5); }, "HUD"},
    };
    for (int s = 0; s < 5; ++s)
        for (int language = 0; language < 2; ++language) {
            ui(world)->setScreenSize(sizes[s]);
            ui(world)->setScreenDpi(dpi[s]);
            ui(world)->setSafeInsets(insets[s]);
            screens::changeSetting(world, screens::Setting::Language, float(language));
            for (const Screen& sc : screensShown) {
                SCOPED_TRACE(std::to_string(int(sizes[s].x)) + "x" + std::to_string(int(sizes[s].y)) + " " +
                             translations().language() + ", " + sc.name);
                ASSERT_TRUE(sc.reach());
                frames();
                EXPECT_EQ(faultsOf(sc.root), std::vector<std::string>{});
                if (sc.name == "mission HUD" && dpi[s] > 0) {
                    const float mm = world.find("jumpBtn")->getComponent<RectTransform>()->screenRect().size().x /
                                     dpi[s] * 25.4f;
                    EXPECT_GE(mm, 8.8f) << "the jump button is a finger wide";
                }
            }
        }
}

}  // namespace
}  // namespace ironshift

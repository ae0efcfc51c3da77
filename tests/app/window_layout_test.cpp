// The front end (its settings and their controls page too) and a mission's HUD drawn in a real window at the four screen shapes players
// have (a wide phone, full HD, the 720p reference, a 4:3 tablet): the window really has that
// size, the picture is drawn (not blank), and every control and text on it stays on screen with
// no text cut off, measured on the frame that was drawn. Needs a display large enough for
// 2400x1536 (CI starts Xvfb so; on a smaller one the sizes that do not fit are skipped). The pictures go to IRONSHIFT_SCREENSHOTS when it names a folder.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <set>
#include <string>

#include <stb/stb_image.h>

#include "app/engine_setup.h"
#include "platform/input/input.h"
#include "platform/log/log.h"
#include "platform/render/render.h"
#include "platform/scene/scene.h"
#include "platform/store/store.h"
#include "platform/ui/translations.h"
#include "platform/window/window.h"
#include "tests/app/layout_check.h"
#include "tests/app/progress_folder.h"

namespace ironshift {
namespace {
namespace fs = std::filesystem;
using namespace ir;

// Distinct colours of a PNG (5 bits a channel) and its size.
struct Picture {
    int w = 0, h = 0;
    size_t colours = 0;
};

Picture read(const fs::path& png) {
    Picture p;
    int n = 0;
    unsigned char* px = stbi_load(png.c_str(), &p.w, &p.h, &n, 3);
    if (!px) return p;
    std::set<uint32_t> seen;
    for (size_t i = 0; i < size_t(p.w) * size_t(p.h); i += 7) {  // every seventh pixel is plenty
        const unsigned char* c = px + 3 * i;
        seen.insert(uint32_t(c[0] >> 3) << 10 | uint32_t(c[1] >> 3) << 5 | uint32_t(c[2] >> 3));
    }
    stbi_image_free(px);
    p.colours = seen.size();
    return p;
}

class WindowLayouts : public test::ProgressFolderTest {
protected:
    WindowLayouts() : ProgressFolderTest("window-layout") {}
    void SetUp() override {
        ProgressFolderTest::SetUp();
        if (!std::getenv("DISPLAY") || !Window::displayAvailable()) GTEST_SKIP() << "no display";
        loadTranslations();
        WindowOptions wo;
        wo.vsync = false;
        if (!window.open(wo)) GTEST_SKIP() << "no GL window here";
        installEngine(world, EngineSetup{false});
        input(world).loadBindings(contentRoot() / kBindingsFile);  // the actions' keys on the controls page
        ui(world)->setTextMeasurer(std::make_shared<test::GameFont>(renderer(world)->font()));
        ASSERT_TRUE(scenes(world)->loadBuildList(contentRoot() / "build.json"));
        const char* keep = std::getenv("IRONSHIFT_SCREENSHOTS");
        shots = keep && *keep ? fs::path(keep) : dir / "shots";
        fs::create_directories(shots);
    }
    void frames(int n = 2) {
        for (int i = 0; i < n; ++i) {
            window.pumpEvents(world);
            world.step(1.0 / 60);
            window.present();
        }
    }
    bool tap(const std::string& path) {
        const bool ok = ui(world)->tap(path);
        frames();
        return ok;
    }
    // Draws one more frame, saves it and checks it and the layout it was drawn from.
    void look(const std::string& name, const std::string& root, glm::ivec2 size) {
        window.pumpEvents(world);
        world.step(1.0 / 60);
        const fs::path png = shots / (name + "_" + std::to_string(size.x) + "x" + std::to_string(size.y) + ".png");
        ASSERT_TRUE(window.screenshot(png));
        window.present();
        const Picture p = read(png);
        EXPECT_EQ(glm::ivec2(p.w, p.h), size) << "the picture is not the window's size";
        EXPECT_GE(p.colours, 20u) << "looks blank";
        EXPECT_EQ(test::layoutFaults(world, root), std::vector<std::string>{});
    }

    fs::path shots;
    Window window;
    World world;
};

TEST_F(WindowLayouts, MenusSettingsAndHudAtTheFourScreenShapes) {
    for (glm::ivec2 size : {glm::ivec2(2400, 1080), glm::ivec2(1920, 1080), glm::ivec2(1280, 720), glm::ivec2(2048, 1536)}) {
        SCOPED_TRACE(std::to_string(size.x) + "x" + std::to_string(size.y));
        window.setWindowSize(size);
        frames();
        if (window.drawableSize() != size) {
            // CI sets IRONSHIFT_SCREEN_SIZES=1 with a display that fits them all: there it is a fault.
            ASSERT_FALSE(std::getenv("IRONSHIFT_SCREEN_SIZES")) << "the display is smaller than the window";
            GTEST_SKIP() << "the display is smaller than " << size.x << "x" << size.y << " (start Xvfb at 2400x1536)";
        }
        ASSERT_TRUE(scenes(world)->loadSceneNow("MainMenu"));
        frames(3);
        look("menu", "MainScreen", size);
        ASSERT_TRUE(tap("/MenuCanvas/MainScreen/SettingsButton"));
        look("settings", "SettingsScreen", size);
        ASSERT_TRUE(tap("/MenuCanvas/Settings/SettingsScreen/Box/ControlsButton"));
        look("controls", "SettingsScreen", size);
        prefs().setInt("OpenSelectedLevel", 0);
        ASSERT_TRUE(scenes(world)->loadSceneNow("GamePlay"));
        frames(3);
        ASSERT_TRUE(tap("/HUD/StoryBox/StoryOk") && tap("/HUD/MissionDialog/MissionOk"));
        look("hud", "HUD", size);
        ASSERT_TRUE(tap("/HUD/PauseButton"));
        look("pause", "PauseScreen", size);
    }
}

}  // namespace
}  // namespace ironshift

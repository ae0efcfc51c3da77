// Pictures of the front end as a player sees it, for looking at by eye: runs only when
// IRONSHIFT_SCREENSHOTS names a folder and a display is available (xvfb-run), else skips.
#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/input/input.h"
#include "platform/window/window.h"
#include "tests/content/content_fixture.h"

namespace ir::test {
namespace {

// The window opens before the engine is installed: the renderer takes the GL context it finds.
class MenuScreenshots : public ContentTest {
protected:
    // GoogleTest runs this before it constructs the fixture, which gives the window its place
    // ahead of the engine. A missing or empty variable, no display or a failed open all leave
    // window null, and the test then skips.
    static void SetUpTestSuite() {
        const char* dir = std::getenv("IRONSHIFT_SCREENSHOTS");
        if (!dir || !*dir || !Window::displayAvailable()) return;
        window = new Window;
        if (!window->open(WindowOptions{})) {
            delete window;
            window = nullptr;
        }
    }
    static void TearDownTestSuite() {
        delete window;
        window = nullptr;
    }
    // With a window the engine is installed with its real renderer; without one it is headless.
    MenuScreenshots() : ContentTest(window == nullptr) {}

    void frames(Window& w, int n) {
        for (int i = 0; i < n; ++i) {
            w.pumpEvents(world);
            world.step(kFrame);
            // The last frame is left unpresented so that shoot() can capture it first and present
            // it afterwards. Each call is therefore followed by shoot(): of 20 frames, 19 are
            // presented here and the last one there.
            if (i + 1 < n) w.present();
        }
    }
    void shoot(Window& w, const std::filesystem::path& dir, const std::string& name) {
        EXPECT_TRUE(w.screenshot(dir / (name + ".png"))) << name;
        w.present();
    }
    static Window* window;
};
Window* MenuScreenshots::window = nullptr;

TEST_F(MenuScreenshots, MenuScreensAndStartUpScenes) {
    if (!window) GTEST_SKIP() << "set IRONSHIFT_SCREENSHOTS to a folder and run under xvfb-run";
    // The variable is known to be set here, since window is non-null only if it was.
    std::filesystem::path dir(std::getenv("IRONSHIFT_SCREENSHOTS"));
    std::filesystem::create_directories(dir);
    Window& w = *window;
    // Stored before the menu scene loads. The fractions 0.4, 0.7 and 0.85 give three, two and one
    // stars.
    prefs().setInt("UnlockedLevels", 4);
    prefs().setFloat("LevelStarReward0", 0.4f);
    prefs().setFloat("LevelStarReward1", 0.7f);
    prefs().setFloat("LevelStarReward2", 0.85f);
    prefs().setInt("Reward", 1250);

    for (const char* scene : {"Splash", "LeaderBoard"}) {
        ASSERT_TRUE(sm->loadSceneNow(scene));
        frames(w, 20);
        shoot(w, dir, scene);
    }
    ASSERT_TRUE(sm->loadSceneNow("MainMenu"));
    frames(w, 20);
    shoot(w, dir, "menu_main_robot");
    // The counts add up from the scene's load: the pictures are taken at frames 20, 90, 210 and
    // 600, so changing one count shifts all the later ones.
    frames(w, 70);
    shoot(w, dir, "menu_main_folding");
    frames(w, 120);
    shoot(w, dir, "menu_main_car");
    frames(w, 390);
    shoot(w, dir, "menu_main_sports_robot");
    ASSERT_TRUE(ui(world)->tap("/MenuCanvas/MainScreen/PlayButton"));
    frames(w, 10);
    shoot(w, dir, "menu_levels_page1");
    ASSERT_TRUE(ui(world)->tap("/MenuCanvas/LevelScreen/NextPage"));
    frames(w, 10);
    shoot(w, dir, "menu_levels_page2");
    ASSERT_TRUE(ui(world)->tap("/MenuCanvas/LevelScreen/LevelPages/Page1/Level5"));
    // Kept short, because a longer run could already show the gameplay scene.
    frames(w, 2);
    shoot(w, dir, "menu_loading");
}

}  // namespace
}  // namespace ir::test

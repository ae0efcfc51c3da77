// A phone's app going to the background and coming back: the mission pauses with its pause
// screen and falls silent, and on return the sound is back while the pause screen waits for the
// player; outside a mission nothing pauses but the sound.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "app/engine_setup.h"
#include "tests/app/progress_folder.h"
#include "platform/audio/audio.h"
#include "platform/input/input.h"
#include "platform/log/log.h"
#include "platform/scene/scene.h"
#include "platform/store/store.h"
#include "platform/ui/ui_system.h"

namespace ironshift {
namespace {
namespace fs = std::filesystem;
using namespace ir;

// A world with the whole engine and the game's scenes, its progress in a folder of its own.
class Lifecycle : public test::ProgressFolderTest {
protected:
    Lifecycle() : ProgressFolderTest("lifecycle") {}
    void SetUp() override {
        ProgressFolderTest::SetUp();
        installInput(w);
        installEngine(w, EngineSetup{true});
        ASSERT_TRUE(scenes(w)->loadBuildList(contentRoot() / "build.json"));
    }
    World w;
};

TEST_F(Lifecycle, TheBackgroundPausesAndSilencesAndTheReturnGivesTheSoundBack) {
    struct Case {
        const char* scene;
        bool pauses;
    } cases[] = {{"GamePlay", true}, {"MainMenu", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.scene);
        prefs().setInt("OpenSelectedLevel", 0);
        ASSERT_TRUE(scenes(w)->loadSceneNow(c.scene));
        w.runFrames(3, 1.0 / 60);
        ASSERT_EQ(w.time().timeScale, 1);
        enterBackground(w);
        w.runFrames(2, 1.0 / 60);
        EXPECT_TRUE(AudioListener::pause(w));
        EXPECT_EQ(w.time().timeScale, c.pauses ? 0 : 1);
        EXPECT_EQ(bool(ui(w)->screenCenterOf("/HUD/PauseScreen/Box/ResumeButton")), c.pauses);
        enterForeground(w);
        w.runFrames(2, 1.0 / 60);
        EXPECT_FALSE(AudioListener::pause(w));
        EXPECT_EQ(w.time().timeScale, c.pauses ? 0 : 1) << "the pause screen waits for the player";
        if (c.pauses) {
            ASSERT_TRUE(ui(w)->tap("/HUD/PauseScreen/Box/ResumeButton"));
            w.runFrames(2, 1.0 / 60);
            EXPECT_EQ(w.time().timeScale, 1);
        }
    }
}

// The page hidden or the window unfocused while a mission is still loading: it starts paused,
// with its pause screen, and nothing faults on references the mission has not set yet.
TEST_F(Lifecycle, ABackgroundBeforeTheMissionStartedPausesItOnceStarted) {
    prefs().setInt("OpenSelectedLevel", 0);
    ASSERT_TRUE(scenes(w)->loadSceneNow("GamePlay"));
    std::vector<std::string> errors;
    int sink = addLogSink([&](LogLevel level, std::string_view text) {
        if (level == LogLevel::Error && text.find("OnPause") != std::string_view::npos) errors.emplace_back(text);
    });
    enterBackground(w);
    w.runFrames(2, 1.0 / 60);
    removeLogSink(sink);
    EXPECT_TRUE(errors.empty()) << errors.front();
    EXPECT_EQ(w.time().timeScale, 0);
    EXPECT_TRUE(ui(w)->screenCenterOf("/HUD/PauseScreen/Box/ResumeButton"));
}

}  // namespace
}  // namespace ironshift

// A session whose saved progress runs in memory tells the player on screen, not only in the log;
// so does the start after a crash, in the player's language.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "app/engine_setup.h"
#include "platform/log/log.h"
#include "platform/render/render.h"
#include "platform/scene/scene.h"
#include "platform/store/store.h"
#include "platform/ui/translations.h"

namespace ironshift {
namespace {
namespace fs = std::filesystem;

// Opens a store, installs the engine on it and reads the notice that the renderer then carries and
// draws. The first test compares a usable store with a path that links to a file that is no
// database; the second asks sessionNotice for its text directly, with and without a crash report.
// The store must be open before either step, since its state decides part of the notice.
TEST(UnsavedProgress, ASessionKeepingProgressInMemoryShowsANotice) {
    const fs::path dir = fs::temp_directory_path() / ("ironshift-unsaved-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir / "linked");
    // The unnamed stream closes at the end of the statement, so the text is on disk before the
    // store is opened.
    std::ofstream(dir / "elsewhere") << "not a store";
    fs::create_symlink(dir / "elsewhere", dir / "linked" / "progress.db");
    ir::setLogToStderr(false);
    struct Case {
        fs::path store;
        bool notice;
    } cases[] = {{dir / "fine" / "progress.db", false}, {dir / "linked" / "progress.db", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.store.string());
        ir::prefs().open(c.store);
        // Made anew for each case, so a notice cannot carry over from the one before.
        ir::World world;
        installEngine(world, EngineSetup{true});
        auto* render = world.subsystem<ir::RenderSystem>();
        ASSERT_NE(render, nullptr);
        EXPECT_EQ(render->notice(), c.notice ? std::string(kUnsavedProgressNotice) : std::string());
        world.runFrames(1, 1.0 / 60);
        // The count belongs to the last frame drawn, so it is read only after runFrames.
        EXPECT_EQ(render->lastFrameStats().overlayItems, c.notice ? 2 : 0) << "the notice is drawn";
    }
    ir::prefs().close();
    ir::setLogToStderr(true);
    fs::remove_all(dir);
}

TEST(SessionNotice, TellsOfUnsavedProgressAndOfTheLastCrashInThePlayersLanguage) {
    const fs::path dir = fs::temp_directory_path() / ("ironshift-notice-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    ir::setLogToStderr(false);
    ir::prefs().open(dir / "progress.db");
    const std::string report = (dir / "crash.previous.txt").string();
    EXPECT_EQ(sessionNotice({}), "") << "nothing to tell";
    // No strings have been loaded by this test yet, so the built-in text is expected, with the
    // three characters of {0} replaced by the report's path.
    EXPECT_EQ(sessionNotice(report), std::string(kCrashNotice).replace(std::string(kCrashNotice).find("{0}"), 3, report));
    std::string error;
    ASSERT_TRUE(ir::translations().load(ir::contentRoot() / "text" / "strings.json", error)) << error;
    ir::translations().setLanguage("zh");
    EXPECT_EQ(sessionNotice(report), ir::translations().format("notice.crashed", {report}));
    // The line above would also hold if both sides fell back to another language; this fragment
    // shows that the text is Chinese.
    EXPECT_NE(sessionNotice(report).find("报告"), std::string::npos);
    ir::translations().setLanguage("en");
    ir::prefs().close();
    fs::remove_all(dir);
    ir::setLogToStderr(true);
}

}  // namespace
}  // namespace ironshift

// A session whose saved progress runs in memory tells the player on screen, not only in the log.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "app/engine_setup.h"
#include "platform/log/log.h"
#include "platform/render/render.h"
#include "platform/store/store.h"

namespace ironshift {
namespace {
namespace fs = std::filesystem;

TEST(UnsavedProgress, ASessionKeepingProgressInMemoryShowsANotice) {
    const fs::path dir = fs::temp_directory_path() / ("ironshift-unsaved-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir / "linked");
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
        ir::World world;
        installEngine(world, EngineSetup{true});
        auto* render = world.subsystem<ir::RenderSystem>();
        ASSERT_NE(render, nullptr);
        EXPECT_EQ(render->notice(), c.notice ? std::string(kUnsavedProgressNotice) : std::string());
        world.runFrames(1, 1.0 / 60);
        EXPECT_EQ(render->lastFrameStats().overlayItems, c.notice ? 2 : 0) << "the notice is drawn";
    }
    ir::prefs().close();
    ir::setLogToStderr(true);
    fs::remove_all(dir);
}

}  // namespace
}  // namespace ironshift

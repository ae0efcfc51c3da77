// Takes screenshots of a mission as the player sees it: opens the window, plays the level with
// the autopilot, and writes a PNG at each requested game time.
//   ironshift_shots LEVEL OUTDIR T1 [T2 ...]
// Run under Xvfb for a headless machine: xvfb-run -a -s "-screen 0 1280x720x24" with
// LIBGL_ALWAYS_SOFTWARE=1.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "app/autopilot/autopilot.h"
#include "app/engine_setup.h"
#include "platform/input/input.h"
#include "platform/scene/scene.h"
#include "platform/store/store.h"
#include "platform/window/window.h"

using namespace ir;

int main(int argc, char** argv) {
    if (argc < 4) {
        std::fprintf(stderr, "usage: %s LEVEL OUTDIR T1 [T2 ...]\n", argv[0]);
        return 2;
    }
    const int level = std::atoi(argv[1]);
    const std::filesystem::path out = argv[2];
    std::vector<double> times;
    for (int i = 3; i < argc; ++i) times.push_back(std::atof(argv[i]));
    std::filesystem::create_directories(out);
    prefs().open(out / "progress.db");
    prefs().setInt("OpenSelectedLevel", level);
    ironshift::registerAllClasses();
    ironshift::loadTranslations();
    World world;
    Window window;
    WindowOptions wo;
    wo.vsync = false;
    if (!window.open(wo)) return 1;
    ironshift::installEngine(world, ironshift::EngineSetup{false});
    autopilot::installAutopilot(world);
    SceneManager& mgr = *scenes(world);
    if (!mgr.loadBuildList(contentRoot() / "build.json") || !mgr.loadSceneNow("GamePlay")) return 1;
    size_t next = 0;
    while (next < times.size() && window.pumpEvents(world)) {
        world.step(1.0 / 30.0);
        if (world.time().time >= times[next]) {
            auto file = out / ("level" + std::to_string(level) + "_" + std::to_string(int(times[next] * 10)) + ".png");
            window.screenshot(file);
            std::printf("%s\n", file.c_str());
            ++next;
        }
        window.present();
    }
    return 0;
}

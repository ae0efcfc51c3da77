// Frame cost of each of the twelve missions with the autopilot playing, headless with every
// system on (null audio and render backends), the render plan built every frame as the window
// does (gathering, culling, batching, shadow casters, overlay: the whole frame but the GPU
// submission), all in one process and one world, as a player
// going from mission to mission would: per mission the median, 99th percentile and longest
// frame, the "GamePlay" load (the load and its first frame) and the outcome; then the peak
// resident memory of the whole run. Run pinned to one core: taskset -c 2 bench_missions.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

#include "app/autopilot/autopilot.h"
#include "app/engine_setup.h"
#include "app/frame_stats.h"
#include "platform/log/events.h"
#include "platform/log/log.h"
#include "platform/render/render.h"
#include "platform/loop/random.h"
#include "platform/scene/scene.h"
#include "platform/services/register.h"
#include "platform/store/store.h"

namespace {
using namespace ir;
using Clock = std::chrono::steady_clock;

constexpr double kFrame = 1.0 / 60.0;
constexpr double kMissionLimit = 900;  // game seconds: a mission the autopilot cannot finish

double msSince(Clock::time_point t) { return std::chrono::duration<double, std::milli>(Clock::now() - t).count(); }

// The game as the executable assembles it for a headless run with --autopilot.
struct Game {
    std::filesystem::path saveDir;
    World world;
    SceneManager* mgr = nullptr;
    std::string result;  // "win" or "lose" of the mission being played
    int sink = -1;

    Game() {
        setLogToStderr(false);
        if (!std::getenv("IRONSHIFT_CONTENT")) setContentRoot(IRONSHIFT_CONTENT_DIR);
        saveDir = std::filesystem::temp_directory_path() / ("ironshift-missions-bench-" + std::to_string(::getpid()));
        std::filesystem::create_directories(saveDir);
        prefs().open(saveDir / "progress.db");
        configureServices({});
        Random::seed(1);
        ironshift::registerAllClasses();
        ironshift::installEngine(world, ironshift::EngineSetup{true});
        autopilot::installAutopilot(world);
        renderer(world)->setPlanEveryFrame(true);
        mgr = scenes(world);
        mgr->loadBuildList(contentRoot() / "build.json");
        sink = addEventSink([this](std::string_view kind, std::string_view text) {
            if (kind == "gameover" && result.empty()) result = std::string(text.substr(0, text.find(' ')));
        });
    }
    ~Game() {
        removeEventSink(sink);
        prefs().close();
        std::error_code ec;
        std::filesystem::remove_all(saveDir, ec);
    }
};

Game& game() {
    static Game g;
    return g;
}

void Mission(benchmark::State& state) {
    Game& g = game();
    const int level = int(state.range(0));
    ironshift::FrameSamples frames;
    double loadMs = 0;
    for (auto _ : state) {
        // What the level buttons do: store the level, reload the gameplay scene at full speed.
        prefs().setInt("OpenSelectedLevel", level);
        g.world.setTimeScale(1);
        g.result.clear();
        auto t0 = Clock::now();
        if (!g.mgr->loadSceneNow("GamePlay")) {
            state.SkipWithError("GamePlay did not load");
            return;
        }
        g.world.step(kFrame);
        loadMs = msSince(t0);
        const double end = g.world.time().time + kMissionLimit;
        while (g.result.empty() && g.world.time().time < end) {
            auto t = Clock::now();
            g.world.step(kFrame);
            frames.add(msSince(t));
        }
    }
    state.counters["median_ms"] = frames.median();
    state.counters["p99_ms"] = frames.percentile(0.99);
    state.counters["max_ms"] = frames.max();
    state.counters["frames"] = double(frames.count());
    state.counters["load_ms"] = loadMs;
    state.counters["won"] = g.result == "win";
    state.SetLabel(g.result.empty() ? "unfinished" : g.result);
}
BENCHMARK(Mission)->DenseRange(0, 11)->Iterations(1)->Unit(benchmark::kMillisecond);

// After the missions above (registration order is run order): the whole run's peak.
void PeakResidentMemory(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(ironshift::peakResidentBytes());
    state.counters["peak_rss_MB"] = double(ironshift::peakResidentBytes()) / (1024.0 * 1024.0);
}
BENCHMARK(PeakResidentMemory)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();

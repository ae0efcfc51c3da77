// Frame cost of each of the twelve missions with the autopilot playing, headless with every
// system on (null audio and render backends), the render plan built every frame as the window
// does (gathering, culling, batching, shadow casters, overlay: the whole frame but the GPU
// submission), all in one process and one world, as a player
// going from mission to mission would: per mission the median, 99th percentile and longest
// frame, the "GamePlay" load (the load and its first frame) and the outcome; then the peak
// resident memory of the whole run. Last, the finale crowded: its enemies (turrets, helicopter,
// walking robots), its traffic and its building props copied until there are ten times as many,
// around the originals, so the enemies fire ten times the projectiles; played by the autopilot
// for up to two minutes of game time (ten times the enemies usually destroy the avatar first:
// the label says how it ended, `frames` how long it lasted). Run pinned to one core: taskset -c 2 bench_missions.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>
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

// What the level buttons do: store the level, reload the gameplay scene at full speed; then its
// first frame. False (the benchmark told) when the scene does not load.
bool startLevel(Game& g, int level, benchmark::State& state) {
    prefs().setInt("OpenSelectedLevel", level);
    g.world.setTimeScale(1);
    g.result.clear();
    if (!g.mgr->loadSceneNow("GamePlay")) {
        state.SkipWithError("GamePlay did not load");
        return false;
    }
    g.world.step(kFrame);
    return true;
}

// Plays until the mission ends or `limit` more game seconds have passed, timing each frame.
void play(Game& g, double limit, ironshift::FrameSamples& frames) {
    const double end = g.world.time().time + limit;
    while (g.result.empty() && g.world.time().time < end) {
        auto t = Clock::now();
        g.world.step(kFrame);
        frames.add(msSince(t));
    }
}

void reportFrames(benchmark::State& state, const Game& g, const ironshift::FrameSamples& frames) {
    state.counters["median_ms"] = frames.median();
    state.counters["p99_ms"] = frames.percentile(0.99);
    state.counters["max_ms"] = frames.max();
    state.counters["frames"] = double(frames.count());
    state.SetLabel(g.result.empty() ? "unfinished" : g.result);
}

void Mission(benchmark::State& state) {
    Game& g = game();
    const int level = int(state.range(0));
    ironshift::FrameSamples frames;
    double loadMs = 0;
    for (auto _ : state) {
        auto t0 = Clock::now();
        if (!startLevel(g, level, state)) return;
        loadMs = msSince(t0);
        play(g, kMissionLimit, frames);
    }
    reportFrames(state, g, frames);
    state.counters["load_ms"] = loadMs;
    state.counters["won"] = g.result == "win";
}
BENCHMARK(Mission)->DenseRange(0, 11)->Iterations(1)->Unit(benchmark::kMillisecond);

// What the crowd copies of a level: its enemies wherever they stand (by the class that makes them
// one), and, among the level's own children, traffic and the buildings (a box collider alone, with
// drawn walls below it).
bool isEnemy(const Object& o) {
    for (auto& c : o.components()) {
        auto n = c->className();
        if (n == "EnemyFireGrounded" || n == "EnemyHeliShooter" || n == "EnemyRobotMover") return true;
    }
    return false;
}
bool isTrafficOrProp(const Object& o) {
    if (o.name().rfind("Traffic", 0) == 0) return true;
    return o.components().size() == 1 && o.components()[0]->className() == "BoxCollider" &&
           o.transform().find("Walls");
}
void collectEnemies(Object& o, std::vector<Object*>& out) {
    if (isEnemy(o)) {
        out.push_back(&o);
        return;
    }
    for (auto* c : o.transform().children()) collectEnemies(c->object(), out);
}

// `factor` - 1 copies of each, on rings around the original (props and traffic further out), as
// children of the level itself so the objectives still count only their own; none lands within
// `clear` metres of `keepClear` (the avatar's start), where a building would throw it off the map.
int crowdLevel(World& w, Object& level, int factor, const glm::vec3& keepClear, float clear) {
    std::vector<Object*> picked;
    for (auto* c : level.transform().children()) {
        if (isTrafficOrProp(c->object())) picked.push_back(&c->object());
        else collectEnemies(c->object(), picked);
    }
    int made = 0;
    for (Object* o : picked) {
        const bool enemy = isEnemy(*o);
        const glm::vec3 at = o->transform().position();
        for (int k = 1; k < factor; ++k) {
            const float a = 6.2831853f * float(k) / float(factor - 1);
            float r = enemy ? 6.0f + 2.0f * float(k % 3) : 40.0f + 12.0f * float(k % 3);
            glm::vec3 p = at + glm::vec3(std::cos(a) * r, 0, std::sin(a) * r);
            for (int tries = 0; tries < 8 && glm::length(glm::vec2(p.x - keepClear.x, p.z - keepClear.z)) < clear; ++tries) {
                r += 15;
                p = at + glm::vec3(std::cos(a) * r, 0, std::sin(a) * r);
            }
            w.instantiate(*o, p, o->transform().rotation(), &level.transform());
            ++made;
        }
    }
    return made;
}

void CrowdedFinale(benchmark::State& state) {
    Game& g = game();
    const int factor = int(state.range(0));
    constexpr int kFinale = 11;
    constexpr double kPlayLimit = 120;
    ironshift::FrameSamples frames;
    int copies = 0;
    for (auto _ : state) {
        if (!startLevel(g, kFinale, state)) return;
        Object* level = g.world.find("Level" + std::to_string(kFinale));
        if (!level) {
            state.SkipWithError("the finale's level root is missing");
            return;
        }
        Object* avatar = g.world.find("Police_Robot");
        copies = crowdLevel(g.world, *level, factor, avatar ? avatar->transform().position() : glm::vec3(0), 30);
        g.world.step(kFrame);  // the copies start
        play(g, kPlayLimit, frames);
    }
    reportFrames(state, g, frames);
    state.counters["copies"] = copies;
}

// After the missions above (registration order is run order): the whole run's peak.
void PeakResidentMemory(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(ironshift::peakResidentBytes());
    state.counters["peak_rss_MB"] = double(ironshift::peakResidentBytes()) / (1024.0 * 1024.0);
}
BENCHMARK(PeakResidentMemory)->Iterations(1);
BENCHMARK(CrowdedFinale)->Arg(10)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();

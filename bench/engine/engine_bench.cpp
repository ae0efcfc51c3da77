// Engine foundation costs: frame callbacks, delayed calls, sequences, scene loading, store writes.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <unistd.h>

#include "platform/log/log.h"
#include "platform/loop/world.h"
#include "platform/object/reflect.h"
#include "platform/scene/scene.h"
#include "platform/store/store.h"

namespace {
using namespace ir;

// Measures what the engine's basic services cost when nearly no game work is attached to them.
// Spinner is the common load: its callback, its method called by name and its endless sequence do
// next to nothing, so the time is mostly the engine's own. Each benchmark sets up its own world or
// store before the timed loop. The per-item counters divide the elapsed time by the items handled,
// which lets runs of different length be compared.
class Spinner : public Behaviour {
    IR_COMPONENT(Spinner)
public:
    int calls = 0;
    static void reflect(Reflector<Spinner>& r) {
        // The scene benchmarks set this field from their JSON, and DelayedCalls finds Ping by the
        // name given below.
        r.field("calls", &Spinner::calls);
        r.method("Ping", &Spinner::Ping);
    }
    void update() override { ++calls; }
    void Ping() { ++calls; }
    Sequence Loop() {
        // Never finishes, so one start per object is enough for a resume in each later frame.
        for (;;) co_await nextFrame();
    }
};

constexpr int kCount = 10000;

// Per frame: 10,000 behaviours each with a frame callback. Counter: ns per callback.
void FrameCallbacks(benchmark::State& state) {
    World world;
    for (int i = 0; i < kCount; ++i) world.createObject("o").addComponent<Spinner>();
    // Takes the first-frame work out of the timed loop.
    world.step(1.0 / 60);
    for (auto _ : state) world.step(1.0 / 60);
    // The rate flag divides the count by the elapsed seconds and the invert flag turns that over,
    // leaving seconds per callback: 100 iterations make 1,000,000 callbacks, and in 0.01 s that is
    // 10 ns each.
    state.counters["ns_per_callback"] = benchmark::Counter(
        double(state.iterations()) * kCount, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(FrameCallbacks)->Unit(benchmark::kMicrosecond);

// Scheduling 10,000 delayed calls and firing them all in the next frame.
void DelayedCalls(benchmark::State& state) {
    World world;
    std::vector<Spinner*> s;
    for (int i = 0; i < kCount; ++i) {
        s.push_back(&world.createObject("o").addComponent<Spinner>());
        s.back()->setEnabled(false);  // measure the calls, not the frame callbacks
    }
    world.step(1.0 / 60);
    for (auto _ : state) {
        // Calling by name means that finding the method is part of the measured cost.
        for (auto* b : s) b->invoke("Ping", 0);
        world.step(1.0 / 60);
    }
    state.counters["ns_per_call"] = benchmark::Counter(
        double(state.iterations()) * kCount, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(DelayedCalls)->Unit(benchmark::kMicrosecond);

// 10,000 running sequences, each resumed once per frame.
void SequenceResumes(benchmark::State& state) {
    World world;
    for (int i = 0; i < kCount; ++i) {
        auto& b = world.createObject("o").addComponent<Spinner>();
        // Keeps update out of the figure; the benchmark relies on sequences still running on a
        // disabled behaviour.
        b.setEnabled(false);
        b.startSequence(b.Loop());
    }
    world.step(1.0 / 60);
    for (auto _ : state) world.step(1.0 / 60);
    state.counters["ns_per_resume"] = benchmark::Counter(
        double(state.iterations()) * kCount, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(SequenceResumes)->Unit(benchmark::kMicrosecond);

// Building a scene file of 10,000 objects (100 roots of 99 children), each with a component.
void SceneLoad(benchmark::State& state) {
    // The scene text names Spinner as a type, so it must be registered before the first build.
    registerClass<Spinner>();
    Json objects = Json::array();
    for (int r = 0; r < 100; ++r) {
        Json root = {{"name", "R"}, {"id", "r" + std::to_string(r)}, {"children", Json::array()}};
        // Only the children carry a Spinner, so one build makes 10,000 objects and 9,900
        // components.
        for (int c = 0; c < 99; ++c)
            root["children"].push_back({{"name", "C"}, {"position", {c, 0, r}},
                                        {"components", {{{"type", "Spinner"}, {"calls", c}}}}});
        objects.push_back(root);
    }
    // Turned into text once, outside the loop: parsing is timed, writing the JSON is not.
    std::string text = Json{{"objects", objects}}.dump();
    World world;
    SceneManager mgr(world);
    for (auto _ : state) {
        auto roots = mgr.buildFromText(text, "bench.json");
        // The world must be emptied or each pass would add another 10,000 objects, but here that
        // clearing is kept out of the time.
        state.PauseTiming();
        world.clearScene(false);
        state.ResumeTiming();
    }
}
BENCHMARK(SceneLoad)->Unit(benchmark::kMillisecond);

// The same 10,000 objects as 10,000 roots: what the root list costs when a scene is flat.
// Clearing is timed too, since every destroyed root leaves the list.
void SceneLoadFlat(benchmark::State& state) {
    registerClass<Spinner>();
    Json objects = Json::array();
    // Lays the roots out in rows of a hundred: i = 1234 stands at x = 34, z = 12.
    for (int i = 0; i < kCount; ++i)
        objects.push_back({{"name", "F"}, {"position", {i % 100, 0, i / 100}},
                           {"components", {{{"type", "Spinner"}, {"calls", i}}}}});
    std::string text = Json{{"objects", objects}}.dump();
    World world;
    SceneManager mgr(world);
    for (auto _ : state) {
        auto roots = mgr.buildFromText(text, "bench.json");
        world.clearScene(false);
    }
}
BENCHMARK(SceneLoadFlat)->Unit(benchmark::kMillisecond);

// Creating N root objects, then destroying them in creation order. Counter: ns per root.
void RootChurn(benchmark::State& state) {
    const auto n = size_t(state.range(0));
    World world;
    std::vector<Object*> made(n);
    for (auto _ : state) {
        for (auto& o : made) o = &world.createObject("r");
        // Oldest first, so each removal takes the earliest root still left.
        for (Object* o : made) world.destroyImmediate(*o);
    }
    state.counters["ns_per_root"] = benchmark::Counter(
        double(state.iterations()) * double(n), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
// If the time per root stays level across the three sizes, the cost does not depend on how many
// roots exist.
BENCHMARK(RootChurn)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

// The process id gives each run its own folder, so parallel runs do not share a database. The
// callers delete that whole folder, so it must never be the temp directory itself.
std::filesystem::path benchStore() {
    return std::filesystem::temp_directory_path() / ("ironshift-bench-" + std::to_string(::getpid())) /
           "progress.db";
}

void StoreCommittedWrite(benchmark::State& state) {
    Store s;
    s.open(benchStore());
    int i = 0;
    for (auto _ : state) {
        // Twelve keys are rewritten in turn with a new value each time, so the store does not grow
        // with the iteration count.
        s.setInt("LevelStarReward" + std::to_string(i % 12), i);
        ++i;
    }
    // Closed before its folder is deleted.
    s.close();
    std::filesystem::remove_all(benchStore().parent_path());
}
BENCHMARK(StoreCommittedWrite)->Unit(benchmark::kMicrosecond);

void StoreWriteThrough(benchmark::State& state) {
    Store s;
    s.open(benchStore());
    int i = 0;
    for (auto _ : state) {
        s.setInt("OpenSelectedLevel", i++);
        // Timed together with the write before it, so the figure covers the pair.
        s.writeThrough();
    }
    s.close();
    std::filesystem::remove_all(benchStore().parent_path());
}
BENCHMARK(StoreWriteThrough)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    // Comes before any benchmark runs, so log output neither costs time nor mixes with the
    // results.
    ir::setLogToStderr(false);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}

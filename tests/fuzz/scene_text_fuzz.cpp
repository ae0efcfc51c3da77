// Scene text as a scene file would hold it: parsed, built into a world with every game class
// and the whole (headless) engine, run for a few frames, then removed. A file may be refused
// with a located error; nothing else may happen to the game.

#include "app/engine_setup.h"
#include "platform/loop/world.h"
#include "platform/scene/scene.h"
#include "tests/fuzz/fuzz_support.h"

namespace {
ir::World& fuzzWorld() {
    static ir::World* world = [] {
        ir::fuzz::quietLog();
        ir::setContentRoot(IR_SOURCE_DIR "/content");
        ironshift::registerAllClasses();
        auto* w = new ir::World();
        ironshift::installEngine(*w, ironshift::EngineSetup{true});
        return w;
    }();
    return *world;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    ir::World& world = fuzzWorld();
    try {
        ir::scenes(world)->buildFromText(ir::fuzz::asText(data, size), "fuzz.json");
    } catch (const ir::LoadError&) {
    }
    world.runFrames(3, 0.02);
    world.clearScene(false);
    world.runFrames(1, 0.02);
    return 0;
}

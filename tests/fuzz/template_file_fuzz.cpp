// A template file from the content folder: the bytes become templates/fz.json of a scratch
// content root, and a scene instantiates it twice with an override, then runs a few frames.

#include "app/engine_setup.h"
#include "platform/loop/world.h"
#include "platform/scene/scene.h"
#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool once = [] {
        ir::fuzz::quietLog();
        ironshift::registerAllClasses();
        std::filesystem::create_directories(ir::fuzz::scratchDir() / "templates");
        ir::setContentRoot(ir::fuzz::scratchDir());
        return true;
    }();
    (void)once;
    ir::fuzz::writeFile(ir::fuzz::scratchDir() / "templates" / "fz.json", ir::fuzz::asText(data, size));
    // A fresh scene manager per input: templates are cached by name for the manager's life.
    ir::World world;
    world.addSubsystem(std::make_unique<ir::SceneManager>(world));
    try {
        ir::scenes(world)->buildFromText(R"({"objects": [{"template": "fz", "id": "a"},
            {"template": "fz", "name": "Second", "position": [1, 2, 3]}]})",
                                    "fuzz.json");
    } catch (const ir::LoadError&) {
    }
    if (ir::Object* t = ir::scenes(world)->findTemplate("fz")) world.instantiate(*t);
    world.runFrames(2, 0.02);
    return 0;
}

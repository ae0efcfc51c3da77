// Keeps test output quiet: log lines go to the capture, not to stderr.
#include "tests/support/world_fixture.h"

#include <chrono>
#include <thread>

#include "platform/input/input.h"
#include "platform/scene/scene.h"
#include "platform/ui/translations.h"

namespace ir::test {

WorldTest::WorldTest() {
    setLogToStderr(false);
    installInput(world);  // first, as installEngine puts it
    // The player's texts as the game shows them, in English.
    std::string error;
    if (translations().load(contentRoot() / "text" / "strings.json", error)) translations().setLanguage("en");
}
WorldTest::~WorldTest() { setLogToStderr(true); }

bool WorldTest::stepUntil(const std::function<bool()>& done, int maxFrames) {
    for (int i = 0; i < maxFrames; ++i) {
        if (done()) return true;
        step();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return done();
}

}  // namespace ir::test

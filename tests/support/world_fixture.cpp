// Keeps test output quiet: log lines go to the capture, not to stderr.
#include "tests/support/world_fixture.h"

namespace ir::test {

WorldTest::WorldTest() { setLogToStderr(false); }
WorldTest::~WorldTest() { setLogToStderr(true); }

}  // namespace ir::test

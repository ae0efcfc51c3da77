// The log file and the crash report: older runs' logs are kept a few at a time, and a crash
// leaves a backtrace that the next start reports once.
#include "platform/log/diagnostics.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <fstream>
#include <sstream>

#include "platform/log/log.h"

namespace ir::test {
namespace {
namespace fs = std::filesystem;

// A file that can't be opened reads as an empty string, so a missing log fails the text check that
// follows instead of throwing.
std::string readAll(const fs::path& p) {
    std::ifstream in(p);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

class DiagnosticsTest : public ::testing::Test {
protected:
    DiagnosticsTest() : dir(fs::temp_directory_path() / ("ironshift-diag-" + std::to_string(::getpid()))) {
        fs::remove_all(dir);
    }
    // Logging stops before its folder is deleted, also when a failed assertion left a test early.
    ~DiagnosticsTest() override {
        stopDiagnostics();
        fs::remove_all(dir);
    }
    fs::path dir;
};

TEST_F(DiagnosticsTest, EachRunWritesItsOwnLogAndTheOldestBeyondTheLimitGoes) {
    // The limit of 3 counts the current log: run 4 is in ironshift.log, run 3 in .1, run 2 in .2,
    // and run 1 is gone.
    for (int run = 1; run <= 4; ++run) {
        EXPECT_EQ(startDiagnostics(dir, 3), "");
        logInfo("run " + std::to_string(run));
        stopDiagnostics();
    }
    EXPECT_NE(readAll(dir / "ironshift.log").find("log run 4"), std::string::npos);
    EXPECT_NE(readAll(dir / "ironshift.1.log").find("log run 3"), std::string::npos);
    EXPECT_NE(readAll(dir / "ironshift.2.log").find("log run 2"), std::string::npos);
    EXPECT_FALSE(fs::exists(dir / "ironshift.3.log"));
}

TEST_F(DiagnosticsTest, ACrashLeavesABacktraceThatTheNextStartTellsOnce) {
    if (!crashHandlerInstalls()) GTEST_SKIP() << "the sanitizers report crashes in this build";
    // The crash happens in a child process so that the test itself survives to read what was left
    // in the shared folder.
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        startDiagnostics(dir, 3);
        logError("about to fail");
        std::raise(SIGSEGV);
        // Reached only if the signal did not end the child. _exit skips the fixture's teardown,
        // and the parent then sees a normal exit and fails the check on the signal.
        _exit(0);
    }
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGSEGV);
    const std::string report = readAll(dir / "crash.txt");
    EXPECT_NE(report.find("segmentation fault"), std::string::npos) << report;
    EXPECT_NE(report.find("backtrace:"), std::string::npos) << report;
    EXPECT_NE(readAll(dir / "ironshift.log").find("error about to fail"), std::string::npos);

    LogCapture log;
    // The first start after the crash returns a text naming the report under its new name; the
    // start after that returns an empty string.
    const std::string told = startDiagnostics(dir, 3);
    EXPECT_NE(told.find((dir / "crash.previous.txt").string()), std::string::npos) << told;
    EXPECT_TRUE(log.contains("stopped unexpectedly"));
    stopDiagnostics();
    EXPECT_EQ(startDiagnostics(dir, 3), "");
}

}  // namespace
}  // namespace ir::test

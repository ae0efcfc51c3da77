// A recorded session replays exactly: the same event lines and the same final state, for every
// mission (each vehicle kind, and the combat missions whose look axes have spaces in their names).
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <sys/wait.h>
#include <unistd.h>

namespace {
namespace fs = std::filesystem;

struct Outcome {
    int status = -1;
    std::string out;
};

Outcome run(const std::string& args) {
    std::string cmd = std::string(IRONSHIFT_EXE) + " --events " + args + " 2>/dev/null";
    std::unique_ptr<FILE, int (*)(FILE*)> p(popen(cmd.c_str(), "r"), pclose);
    Outcome r;
    std::array<char, 4096> buf;
    while (size_t n = fread(buf.data(), 1, buf.size(), p.get())) r.out.append(buf.data(), n);
    int status = pclose(p.release());
    r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}

TEST(Replay, RecordedMissionsReplayToTheSameEventsAndState) {
    fs::path dir = fs::temp_directory_path() / ("ironshift-replay-" + std::to_string(::getpid()));
    for (int level = 0; level < 12; ++level) {
        fs::remove_all(dir);
        std::string rec = (dir / "run.rec").string(), n = std::to_string(level);
        fs::create_directories(dir);
        Outcome recorded = run("--headless --level " + n + " --autopilot --save-dir " +
                           (dir / "a").string() + " --record " + rec);
        Outcome replayed = run("--save-dir " + (dir / "b").string() + " --replay " + rec);
        EXPECT_EQ(recorded.status, 0) << "mission " << level;
        EXPECT_EQ(replayed.status, 0) << "mission " << level << "\n" << replayed.out;
        EXPECT_NE(recorded.out.find(" state "), std::string::npos) << "mission " << level;
        EXPECT_EQ(recorded.out, replayed.out) << "mission " << level;
    }
    // A recording that does not lead where it says is reported, not passed.
    std::string rec = (dir / "run.rec").string();
    Outcome edited = run("--save-dir " + (dir / "c").string() + " --replay " + rec + " --frames 10");
    EXPECT_EQ(edited.status, 4);
    fs::remove_all(dir);
}

}  // namespace

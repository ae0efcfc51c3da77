// A recorded session replays exactly: the same event lines and the same final state, for every
// mission (each vehicle kind, and the combat missions whose look axes have spaces in their names).
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/input/bindings.h"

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

// A session played with a rebound key replays on a machine with the table's own keys: the
// recording says which keys the player had, and the replay uses them.
TEST(Replay, ASessionWithReboundKeysReplaysWithThem) {
    fs::path dir = fs::temp_directory_path() / ("ironshift-replay-keys-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    const fs::path script = dir / "walk.txt", rec = dir / "run.rec";
    {
        std::ofstream s(script);
        for (double t : {0.5, 1.5, 2.5, 3.5}) s << t << " keydown return\n" << t + 0.1 << " keyup return\n";
        s << "4.0 keydown g\n7.0 keyup g\n";  // forward, rebound to G
    }
    const std::string forward = "settings.bind.forward.key=" + std::to_string(ir::inputCode(ir::InputDevice::Key, "g"));
    Outcome recorded = run("--headless --level 0 --seconds 8 --save-dir " + (dir / "a").string() + " --set-int " +
                           forward + " --input " + script.string() + " --record " + rec.string());
    Outcome replayed = run("--save-dir " + (dir / "b").string() + " --replay " + rec.string());
    Outcome unbound = run("--headless --level 0 --seconds 8 --save-dir " + (dir / "c").string() + " --input " +
                          script.string());
    std::ifstream in(rec);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(text.find("\n# bind forward key g\n"), std::string::npos);
    EXPECT_EQ(replayed.status, 0) << replayed.out;
    EXPECT_EQ(recorded.out, replayed.out);
    EXPECT_NE(recorded.out, unbound.out) << "G walks only where it is bound";
    fs::remove_all(dir);
}

}  // namespace

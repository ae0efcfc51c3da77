// The same seed and the same input give the same game: two processes playing a mission print
// identical event lines. One mission per kind of vehicle with the autopilot, and one driven by
// a scripted input timeline.
#include <gtest/gtest.h>

#include <future>

#include "tests/reliability/run_game.h"

namespace ir::reliability {
namespace {
namespace fs = std::filesystem;

// Owns one scratch folder per test process; the process id in its name keeps test programs running
// side by side out of each other's files.
class DeterministicReplay : public ::testing::Test {
protected:
    DeterministicReplay() {
        dir = fs::temp_directory_path() / ("ironshift-replay-" + std::to_string(::getpid()));
        // A folder left by an earlier process with the same id would otherwise hand its old files
        // to this run.
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    ~DeterministicReplay() override { fs::remove_all(dir); }

    // Plays twice at once, each with a fresh save folder, and returns both runs.
    std::pair<GameRun, GameRun> playTwice(const std::string& name, const std::vector<std::string>& args) {
        // runGame writes stdout.txt and stderr.txt into its scratch folder, so the two runs must
        // not share one: "level0" becomes level0-1 and level0-2.
        auto one = [&](int n) {
            fs::path scratch = dir / (name + "-" + std::to_string(n));
            fs::create_directories(scratch / "save");
            std::vector<std::string> full = {"--headless", "--events", "--save-dir", (scratch / "save").string()};
            full.insert(full.end(), args.begin(), args.end());
            return runGame(full, scratch);
        };
        // runGame blocks until its child ends, so one run goes to a second thread while this one
        // plays the other; get() then waits for the first.
        auto first = std::async(std::launch::async, one, 1);
        GameRun second = one(2);
        return {first.get(), second};
    }
    // Counts newline characters, so a last line without one is not counted.
    static size_t lines(const std::string& text) { return size_t(std::count(text.begin(), text.end(), '\n')); }
    fs::path dir;
};

TEST_F(DeterministicReplay, TheAutopilotPlaysEachKindOfVehicleTheSameWayTwice) {
    struct Case {
        const char* kind;
        const char* level;
    };
    for (const Case& c : {Case{"robot and car", "0"}, Case{"ship", "3"}, Case{"aeroplane", "4"}}) {
        SCOPED_TRACE(c.kind);
        auto [a, b] = playTwice(std::string("level") + c.level,
                                {"--level", c.level, "--autopilot", "--seed", "7", "--seconds", "45"});
        // A killed run may have stopped part way through its output, so comparing the texts would
        // say little.
        ASSERT_TRUE(a.exited && b.exited) << a.err << b.err;
        EXPECT_EQ(a.status, b.status);
        // Two empty outputs would also be equal; at least three lines are required.
        EXPECT_GT(lines(a.out), 2u) << "the mission printed almost nothing";
        EXPECT_EQ(a.out, b.out);
    }
}

TEST_F(DeterministicReplay, AScriptedTimelineWithTheSameSeedGivesTheSameEventLines) {
    const fs::path timeline = dir / "drive.txt";
    // The temporary stream closes at the end of this statement, so the whole timeline is on disk
    // before either child starts.
    std::ofstream(timeline) << "# walk, turn and fire a little\n"
                               "0.5 axis Vertical 1\n"
                               "1.5 axis Horizontal -0.5\n"
                               "2.0 press FireBullets\n"
                               "2.4 release FireBullets\n"
                               "3.0 axis Horizontal 0.7\n"
                               "4.0 axis Vertical 0\n"
                               "4.0 keydown space\n"
                               "4.1 keyup space\n";
    auto [a, b] = playTwice("timeline", {"--level", "0", "--seed", "99", "--seconds", "20", "--input",
                                         timeline.string()});
    ASSERT_TRUE(a.exited && b.exited) << a.err << b.err;
    EXPECT_EQ(a.status, 0) << a.err;
    EXPECT_GT(lines(a.out), 0u);
    EXPECT_EQ(a.out, b.out);
}

}  // namespace
}  // namespace ir::reliability

// The executable's command line and scripted input: good values parse, every bad value is a
// usage error naming its flag or line; saved values round-trip through --print-prefs.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <sys/wait.h>
#include <unistd.h>

#include "app/input_script.h"
#include "app/options.h"
#include "app/recording.h"

namespace ironshift {
namespace {

TEST(CommandLine, ParsesEveryFlag) {
    auto r = parseOptions({"--headless", "--level", "3", "--seconds", "12.5", "--frames", "100",
                           "--frame-time", "0.02", "--seed", "42", "--save-dir", "/tmp/x",
                           "--set-int", "A=1", "--set-float", "B=0.5", "--events", "--input", "f",
                           "--window-size", "1920x1080"});
    ASSERT_EQ(r.error, "");
    const Options& o = r.options;
    EXPECT_TRUE(o.headless && o.events);
    EXPECT_EQ(*o.level, 3);
    EXPECT_EQ(*o.seconds, 12.5);
    EXPECT_EQ(*o.frames, 100);
    EXPECT_EQ(o.frameTime, 0.02);
    EXPECT_EQ(o.seed, 42u);
    EXPECT_EQ(o.setInts.at(0), (std::pair<std::string, int>{"A", 1}));
    EXPECT_EQ(o.setFloats.at(0).second, 0.5f);
    EXPECT_EQ(std::pair(o.windowWidth, o.windowHeight), std::pair(1920, 1080));
}

TEST(CommandLine, BadValuesNameTheFlag) {
    const std::vector<std::vector<std::string>> cases = {
        {"--level", "12"}, {"--level", "x"}, {"--seconds", "-1"}, {"--frames", "1.5"},
        {"--frame-time", "0"}, {"--frame-time", "nan"}, {"--set-int", "A=1.5"}, {"--set-int", "=1"},
        {"--set-float", "B"}, {"--scene"}, {"--seed", "-3"}, {"--bogus"},
        // Numbers that do not fit what is stored: no float, no 32-bit integer.
        {"--set-float", "B=1e39"}, {"--set-float", "B=-1e39"}, {"--set-int", "A=1099511627779"},
        // Runs that would never end: a vanishing frame, more than a day of game time or frames.
        {"--frame-time", "1e-300"}, {"--frame-time", "0.00001"}, {"--seconds", "1e9"},
        {"--frames", "100000000000"},
        {"--window-size", "1920"}, {"--window-size", "1920x"}, {"--window-size", "0x1080"},
        {"--window-size", "1920x99999"}, {"--window-size", "-1920x1080"},
    };
    for (auto& args : cases) {
        auto r = parseOptions(args);
        EXPECT_EQ(r.error.rfind(args[0] + ":", 0), 0u) << args[0] << " -> '" << r.error << "'";
    }
}

// Flags that cannot go together name the one that has no meaning there; the bounds hold at
// their edges.
TEST(CommandLine, FlagsThatCannotGoTogetherAndTheBoundsEdges) {
    struct Case {
        std::vector<std::string> args;
        std::string flag;  // empty: the command line is good
    } cases[] = {
        {{"--headless", "--screenshot", "x.png"}, "--screenshot"},
        {{"--screenshot", "x.png", "--replay", "run.rec"}, "--screenshot"},
        {{"--frame-time", "0.25", "--frames", "345600"}, ""},  // one day of frames
        {{"--frame-time", "0.25", "--frames", "345601"}, "--frames"},
        {{"--frame-time", "0.0001", "--seconds", "86400"}, ""},
        {{"--screenshot", "x.png", "--frames", "3"}, ""},
    };
    for (auto& c : cases) {
        auto r = parseOptions(c.args);
        if (c.flag.empty()) EXPECT_EQ(r.error, "") << c.args[0];
        else EXPECT_EQ(r.error.rfind(c.flag + ":", 0), 0u) << c.args[0] << " -> '" << r.error << "'";
    }
}

// A replay must run with the recorded settings, so one it cannot read is an error, not skipped.
TEST(RecordingHeader, SettingsThatDoNotReadOrLieOutOfBoundsAreErrors) {
    const std::string good = "# ironshift recording\n# seed 7\n# frame-time 0.02\n# level 3\n# language zh\nf2 press A\n"
                             "# frames 1800\n# state 5f0e3a9c1d2b4e77\n";
    RecordingHeader h = readRecordingHeader(good);
    EXPECT_EQ(h.error, "");
    EXPECT_EQ(*h.seed, 7u);
    EXPECT_EQ(*h.frameTime, 0.02);
    EXPECT_EQ(*h.level, 3);
    EXPECT_EQ(h.language, "zh");
    EXPECT_EQ(*h.frames, 1800);
    EXPECT_EQ(h.state, "5f0e3a9c1d2b4e77");
    for (const char* bad : {"# frames 1e11", "# frames -5", "# frames 99999999999999999999", "# frame-time 1e-300",
                            "# frame-time 2", "# seed -3", "# seed x", "# level 12",
                            "# language ../x"}) {
        RecordingHeader b = readRecordingHeader("# ironshift recording\n" + std::string(bad) + "\n# state 1\n");
        EXPECT_EQ(b.error, "line 2: '" + std::string(bad) + "' is not a usable " +
                               std::string(bad).substr(2, std::string(bad).find(' ', 2) - 2))
            << bad;
    }
}

TEST(InputScriptFormat, ParsesActionsInTimeOrderAndLocatesErrors) {
    std::vector<InputAction> a;
    std::string err;
    ASSERT_TRUE(parseInputScript("# plan\n2 keydown left shift\n0.5 press Fire # go\n\n1 axis Horizontal -0.5\n"
                                 "3 click /Canvas/Btn\n4 axis Mouse X -0.39\n",
                                 a, err))
        << err;
    ASSERT_EQ(a.size(), 5u);
    EXPECT_EQ(a[0].name, "Fire");
    EXPECT_EQ(a[1].value, -0.5f);
    EXPECT_EQ(a[2].name, "left shift");
    EXPECT_EQ(a[3].kind, InputAction::Kind::Click);
    EXPECT_EQ(a[4].name, "Mouse X");  // names may hold spaces; an axis's value is its last word
    EXPECT_EQ(a[4].value, -0.39f);
    struct Case {
        const char* text;
        const char* error;
    } bad[] = {{"x press A", "line 1: 'x' is not a game time"},
               {"1 jump A", "line 1: unknown action 'jump'"},
               {"\n1 axis H x", "line 2: axis value 'x' is not a number"},
               {"fx press A", "line 1: 'fx' is not a frame number"},
               {"f1 press A\n2 press B", "line 2: a timeline uses game times or frames (fN), not both"},
               {"1 press", "line 1: 'press' needs a name"},
               {"1 axis Mouse X", "line 1: axis value 'X' is not a number"},
               {"1 axis Horizontal", "line 1: axis needs a name and a value"},
               {"1 mouse 3", "line 1: mouse needs two numbers"},
               {"-1 press A", "line 1: '-1' is not a game time"},
               {"f1 dt 1e-30", "line 1: dt needs a frame (fN) and a frame time in seconds"}};
    for (auto& c : bad) {
        EXPECT_FALSE(parseInputScript(c.text, a, err)) << c.text;
        EXPECT_EQ(err.rfind(c.error, 0), 0u) << err;
    }
}

// Runs the real executable (or, with `prefixed` false, the command as given); returns its exit
// status and stdout.
int run(const std::string& args, std::string* out = nullptr, bool prefixed = true) {
    std::string cmd = (prefixed ? std::string(IRONSHIFT_EXE) + " " : std::string()) + args + " 2>/dev/null";
    std::unique_ptr<FILE, int (*)(FILE*)> p(popen(cmd.c_str(), "r"), pclose);
    std::string text;
    std::array<char, 512> buf;
    while (size_t n = fread(buf.data(), 1, buf.size(), p.get())) text.append(buf.data(), n);
    int status = pclose(p.release());
    if (out) *out = text;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Runs that would never end or check nothing are usage errors; a scripted pause that keeps
// game time still ends after --seconds of frames. Every run is bounded by `timeout`, so a run
// that does not end fails here instead of hanging the test.
TEST(Executable, EveryRunEndsAndOneThatChecksNothingIsAUsageError) {
    namespace fs = std::filesystem;
    const fs::path dir = fs::temp_directory_path() / ("ironshift-ends-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    auto write = [&](const char* name, const std::string& text) {
        std::FILE* f = std::fopen((dir / name).c_str(), "w");
        std::fputs(text.c_str(), f);
        std::fclose(f);
        return (dir / name).string();
    };
    const std::string pause = write("pause.txt", "0.5 click /HUD/PauseButton\n");
    const std::string endless = write("endless.rec", "# ironshift recording\n# level 1\n# frames 1e11\n# state 1\n");
    const std::string unfinished = write("unfinished.rec", "# ironshift recording\n# level 1\nf1 press A\n");
    const std::string save = " --save-dir " + (dir / "save").string();
    struct Case {
        std::string args;
        int status;
    } cases[] = {
        {"--headless --level 1 --seconds 3 --input " + pause, 0},
        {"--headless --level 1 --screenshot " + (dir / "x.png").string() + " --frames 2", 2},
        {"--headless --level 1 --frame-time 1e-300", 2},
        {"--replay /dev/null", 2},
        {"--replay " + dir.string(), 2},
        {"--replay " + endless, 2},
        {"--replay " + unfinished, 2},
    };
    for (auto& c : cases)
        EXPECT_EQ(run("timeout 120 " + std::string(IRONSHIFT_EXE) + save + " " + c.args, nullptr, false), c.status)
            << c.args;
    EXPECT_FALSE(fs::exists(dir / "x.png"));
    fs::remove_all(dir);
}

TEST(Executable, SavedValuesRoundTripAndUsageErrorsExitTwo) {
    auto dir = std::filesystem::temp_directory_path() / ("ironshift-app-" + std::to_string(::getpid()));
    std::string save = "--save-dir " + dir.string();
    std::string out;
    EXPECT_EQ(run(save + " --set-int LevelStarReward11=3 --set-float Volume=0.1 --print-prefs", &out), 0);
    EXPECT_EQ(out, "LevelStarReward11 int 3\nVolume float 0.100000001\n");
    EXPECT_EQ(run(save + " --print-prefs", &out), 0);
    EXPECT_NE(out.find("LevelStarReward11 int 3"), std::string::npos);
    EXPECT_EQ(run("--frames banana"), 2);
    EXPECT_EQ(run("--help", &out), 0);
    EXPECT_NE(out.find("--print-prefs"), std::string::npos);
    std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace ironshift

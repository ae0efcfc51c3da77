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

namespace ironshift {
namespace {

TEST(CommandLine, ParsesEveryFlag) {
    auto r = parseOptions({"--headless", "--level", "3", "--seconds", "12.5", "--frames", "100",
                           "--frame-time", "0.02", "--seed", "42", "--save-dir", "/tmp/x",
                           "--set-int", "A=1", "--set-float", "B=0.5", "--events", "--input", "f"});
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
}

TEST(CommandLine, BadValuesNameTheFlag) {
    const std::vector<std::vector<std::string>> cases = {
        {"--level", "12"}, {"--level", "x"}, {"--seconds", "-1"}, {"--frames", "1.5"},
        {"--frame-time", "0"}, {"--frame-time", "nan"}, {"--set-int", "A=1.5"}, {"--set-int", "=1"},
        {"--set-float", "B"}, {"--scene"}, {"--seed", "-3"}, {"--bogus"},
    };
    for (auto& args : cases) {
        auto r = parseOptions(args);
        EXPECT_EQ(r.error.rfind(args[0] + ":", 0), 0u) << args[0] << " -> '" << r.error << "'";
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
               {"-1 press A", "line 1: '-1' is not a game time"}};
    for (auto& c : bad) {
        EXPECT_FALSE(parseInputScript(c.text, a, err)) << c.text;
        EXPECT_EQ(err.rfind(c.error, 0), 0u) << err;
    }
}

// Runs the real executable; returns its exit status and stdout.
int run(const std::string& args, std::string* out = nullptr) {
    std::string cmd = std::string(IRONSHIFT_EXE) + " " + args + " 2>/dev/null";
    std::unique_ptr<FILE, int (*)(FILE*)> p(popen(cmd.c_str(), "r"), pclose);
    std::string text;
    std::array<char, 512> buf;
    while (size_t n = fread(buf.data(), 1, buf.size(), p.get())) text.append(buf.data(), n);
    int status = pclose(p.release());
    if (out) *out = text;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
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

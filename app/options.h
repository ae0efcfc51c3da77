// The executable's command line: parsed into Options, or a usage error naming the flag.
#pragma once
#include <cstdint>
#include <glm/glm.hpp>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace ironshift {

// Bounds every run keeps, so none runs for ever: a frame lasts from 0.1 ms to 1 s, and a run
// at most one day of game time or of frames (their count times their length).
inline constexpr double kMinFrameTime = 1e-4;
inline constexpr double kMaxFrameTime = 1;
inline constexpr double kMaxRunSeconds = 24 * 3600;

struct Options {
    bool headless = false;
    std::string scene;              // --scene NAME
    std::optional<int> level;       // --level N
    std::optional<double> seconds;  // --seconds S (game time; headless also frames x frame time)
    std::optional<int64_t> frames;  // --frames N
    double frameTime = 1.0 / 60.0;  // --frame-time SECONDS (headless)
    uint64_t seed = 1;
    std::string saveDir;
    std::string language;           // a replay's: the recording's language (no flag)
    std::vector<std::string> bindings;  // a replay's: the recording's rebound keys (no flag)
    std::vector<std::pair<std::string, int>> setInts;
    std::vector<std::pair<std::string, float>> setFloats;
    bool printPrefs = false;
    bool events = false;
    std::string inputFile;
    std::string recordFile;  // --record FILE: write the session's inputs, seed and final state
    std::string replayFile;  // --replay FILE: play a recording headless and check its final state
    bool check = false;
    std::string screenshot;     // --screenshot FILE: the last frame as PNG (windowed)
    glm::vec4 safeInsets{0};    // --safe-insets L,T,R,B: pixels the UI keeps free at the edges
    int windowWidth = 0;        // --window-size WIDTHxHEIGHT: a window of that size (0: the saved one)
    int windowHeight = 0;
    bool autopilot = false;     // --autopilot: the autopilot plays the mission
    bool bench = false;         // --bench: frame-cost figures on stdout at the end
    std::string hostClasspath;  // --host-classpath DIR: host classes for the JVM bridge
    bool offline = false;       // --offline: the network reads unreachable
    bool printLeaderboard = false;
    bool printNotifications = false;
    bool help = false;
    bool version = false;
};

struct ParseResult {
    Options options;
    std::string error;  // empty when the command line is good
};

ParseResult parseOptions(const std::vector<std::string>& args);
const char* helpText();
const char* versionText();

}  // namespace ironshift

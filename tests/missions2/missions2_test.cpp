// Missions 6 to 11 played by the executable, headless: the autopilot wins each within its time
// limit (exit status 0), and scripted input reaches the ways of losing these missions contain
// (exit status 3): health, a crash, water. The runs start together and are read one by one.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <vector>

namespace {
namespace fs = std::filesystem;

struct Outcome {
    std::string result;  // "win" or "lose" from the first gameover line
    double at = -1;      // its game time
    std::vector<std::string> objectives;
    std::string output;
    int exitStatus = -1;
};

class GameRun {
public:
    GameRun(int level, const std::string& extra, const std::string& name) {
        fs::path save = fs::temp_directory_path() / ("ironshift_missions2_" + name);
        fs::remove_all(save);
        fs::create_directories(save);
        const std::string cmd = std::string(IRONSHIFT_EXE) + " --headless --events --level " + std::to_string(level) +
                                " --save-dir " + save.string() + " " + extra + " 2>/dev/null";
        m_pipe = popen(cmd.c_str(), "r");
    }
    ~GameRun() {
        if (m_pipe) pclose(m_pipe);
    }
    Outcome finish() {
        Outcome o;
        if (!m_pipe) return o;
        char buf[4096];
        while (size_t n = fread(buf, 1, sizeof buf, m_pipe)) o.output.append(buf, n);
        const int status = pclose(m_pipe);
        m_pipe = nullptr;
        o.exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        std::istringstream lines(o.output);
        std::string line;
        while (std::getline(lines, line)) {
            std::istringstream w(line);
            double t;
            std::string kind, text;
            if (!(w >> t >> kind)) continue;
            std::getline(w, text);
            if (!text.empty() && text[0] == ' ') text.erase(0, 1);
            if (kind == "objective") o.objectives.push_back(text);
            if (kind == "gameover" && o.result.empty()) {
                o.result = text.substr(0, text.find(' '));
                o.at = t;
            }
        }
        return o;
    }

private:
    FILE* m_pipe = nullptr;
};

struct Mission {
    int level;
    double timeLimit;  // seconds of the level's countdown
    int objectives;
    const char* progress;  // saved progress a player reaching the mission has, or ""
};

TEST(Missions6To11, TheAutopilotWinsEachMissionWithinItsTimeLimit) {
    // Played from a fresh store, as CI runs them: the shooting-mode button that mission 6 unlocks
    // is hidden in 7, 8 and 11, and the autopilot aims by walking there.
    const std::vector<Mission> missions = {{6, 180, 3, ""}, {7, 240, 2, ""}, {8, 240, 3, ""},
                                           {9, 240, 1, ""}, {10, 300, 2, ""}, {11, 360, 5, ""},
                                           // ... and with it, as a player who played mission 6 has it.
                                           {7, 240, 2, "--set-int ShootingStatus=1"},
                                           {11, 360, 5, "--set-int ShootingStatus=1"}};
    std::vector<std::unique_ptr<GameRun>> runs;
    for (auto& m : missions)
        runs.push_back(std::make_unique<GameRun>(m.level, std::string("--autopilot ") + m.progress,
                                                 "win" + std::to_string(m.level) + (*m.progress ? "u" : "")));
    for (size_t i = 0; i < missions.size(); ++i) {
        const Mission& m = missions[i];
        Outcome o = runs[i]->finish();
        SCOPED_TRACE("mission " + std::to_string(m.level) + "\n" + o.output);
        EXPECT_EQ(o.result, "win");
        EXPECT_EQ(o.exitStatus, 0);
        EXPECT_GT(o.at, 0);
        EXPECT_LT(o.at, m.timeLimit);
        ASSERT_EQ(int(o.objectives.size()), m.objectives) << "every objective reported once, in order";
        for (int k = 0; k < m.objectives; ++k)
            EXPECT_EQ(o.objectives[size_t(k)], std::to_string(k + 1) + "/" + std::to_string(m.objectives));
    }
}

struct Loss {
    const char* script;
    int level;
    double notBefore, notAfter;  // game time of the loss
};

TEST(Missions6To11, ScriptedInputReachesEveryWayOfLosing) {
    const std::vector<Loss> losses = {
        {"lose_by_health_7", 7, 10.0, 120.0},   // the patrol's bursts, then 3 s before the fail
        {"lose_by_health_8", 8, 5.0, 60.0},     // turrets and rockets
        {"lose_by_health_11", 11, 10.0, 120.0}, // the guards on the plaza
        {"crash_9", 9, 15.0, 40.0},             // the dive hits the ground, the fail 3 s later
        {"water_11", 11, 3.0, 20.0},            // the canal claims the robot
    };
    std::vector<std::unique_ptr<GameRun>> runs;
    for (auto& l : losses)
        runs.push_back(std::make_unique<GameRun>(
            l.level, std::string("--input ") + MISSION_SCRIPTS + "/" + l.script + ".txt", l.script));
    for (size_t i = 0; i < losses.size(); ++i) {
        const Loss& l = losses[i];
        Outcome o = runs[i]->finish();
        SCOPED_TRACE(std::string(l.script) + "\n" + o.output);
        EXPECT_EQ(o.result, "lose");
        EXPECT_EQ(o.exitStatus, 3);
        EXPECT_GE(o.at, l.notBefore);
        EXPECT_LE(o.at, l.notAfter);
        EXPECT_TRUE(o.objectives.empty()) << "no objective was completed on the way";
    }
}

}  // namespace

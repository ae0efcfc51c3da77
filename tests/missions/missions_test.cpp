// Whole missions played by the executable, headless: the autopilot wins missions 0 to 5 within
// their time limits (exit status 0), and scripted input reaches every way of losing these
// missions contain (exit status 3): the R key, time, water, a barrier, health and a crash. The
// runs are started together and read one by one, so a table costs about its slowest mission.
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
    std::string result;   // "win" or "lose" from the first gameover line
    double at = -1;       // its game time
    std::vector<std::string> objectives;
    std::string output;
    int exitStatus = -1;
};

class GameRun {
public:
    GameRun(int level, const std::string& extra, const std::string& name) {
        fs::path save = fs::temp_directory_path() / ("ironshift_missions_" + name);
        fs::remove_all(save);
        fs::create_directories(save);
        std::string cmd = std::string(IRONSHIFT_EXE) + " --headless --events --level " + std::to_string(level) +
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
        int status = pclose(m_pipe);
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
};

TEST(Missions, TheAutopilotWinsEachMissionWithinItsTimeLimit) {
    const std::vector<Mission> missions = {{0, 180, 2}, {1, 180, 2}, {2, 200, 3}, {3, 210, 2}, {4, 240, 1}, {5, 150, 2}};
    std::vector<std::unique_ptr<GameRun>> runs;
    for (auto& m : missions) runs.push_back(std::make_unique<GameRun>(m.level, "--autopilot", "win" + std::to_string(m.level)));
    for (size_t i = 0; i < missions.size(); ++i) {
        const Mission& m = missions[i];
        Outcome o = runs[i]->finish();
        SCOPED_TRACE("mission " + std::to_string(m.level) + "\n" + o.output);
        EXPECT_EQ(o.result, "win");
        EXPECT_EQ(o.exitStatus, 0);
        // The briefing takes a few seconds before the countdown starts; the win must come well
        // before the limit would have run out.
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
    const char* evidence;        // a line the run must print, or ""
};

TEST(Missions, ScriptedInputReachesEveryWayOfLosing) {
    const std::vector<Loss> losses = {
        {"lose_by_r_key", 0, 3.0, 3.2, "点击游戏结束"},
        {"lose_by_time", 5, 150.3, 151.0, ""},  // the countdown starts when the briefing closes (0.5 s)
        {"lose_in_water", 1, 2.0, 12.0, ""},         // the explosion, then the fail 2 s later
        {"lose_on_barrier", 1, 1.0, 8.0, ""},
        {"lose_by_health", 5, 10.0, 60.0, ""},       // ten hits of 10, then 3 s before the fail
        {"lose_by_crash", 4, 15.0, 40.0, ""},        // the wreck, then 3 s before the fail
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
        if (*l.evidence) {
            EXPECT_NE(o.output.find(l.evidence), std::string::npos);
        }
    }
}

}  // namespace

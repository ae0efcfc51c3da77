// Missions 6 to 11 played by the executable, headless: the autopilot wins each within its time
// limit (exit status 0), and scripted input reaches the ways of losing these missions contain
// (exit status 3): health, a crash, water. The runs start together and are read one by one.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "tests/support/mission_run.h"

namespace {
using ir::test::MissionOutcome;
using ir::test::MissionRun;

// One run of the game executable with this test's save-folder prefix.
std::unique_ptr<MissionRun> startRun(int level, const std::string& extra, const std::string& name) {
    return std::make_unique<MissionRun>(IRONSHIFT_EXE, level, extra, "missions2_" + name);
}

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
    std::vector<std::unique_ptr<MissionRun>> runs;
    for (auto& m : missions)
        runs.push_back(startRun(m.level, std::string("--autopilot ") + m.progress,
                                                 "win" + std::to_string(m.level) + (*m.progress ? "u" : "")));
    for (size_t i = 0; i < missions.size(); ++i) {
        const Mission& m = missions[i];
        const MissionOutcome o = runs[i]->finish();
        SCOPED_TRACE("mission " + std::to_string(m.level) + "\n" + o.output);
        ir::test::expectMissionWon(o, m.timeLimit, m.objectives);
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
    std::vector<std::unique_ptr<MissionRun>> runs;
    for (auto& l : losses)
        runs.push_back(startRun(
            l.level, std::string("--input ") + MISSION_SCRIPTS + "/" + l.script + ".txt", l.script));
    for (size_t i = 0; i < losses.size(); ++i) {
        const Loss& l = losses[i];
        const MissionOutcome o = runs[i]->finish();
        SCOPED_TRACE(std::string(l.script) + "\n" + o.output);
        EXPECT_EQ(o.result, "lose");
        EXPECT_EQ(o.exitStatus, 3);
        EXPECT_GE(o.at, l.notBefore);
        EXPECT_LE(o.at, l.notAfter);
        EXPECT_TRUE(o.objectives.empty()) << "no objective was completed on the way";
    }
}

}  // namespace

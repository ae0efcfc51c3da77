// Whole missions played by the executable, headless: the autopilot wins each of the twelve
// missions within its time limit (exit status 0), and scripted input reaches every way of losing
// the missions contain (exit status 3), each named by its cause: the R key, time, water, a
// barrier, health, a crash and leaving the map.
// The runs are started together and read one by one, so a table costs about its slowest mission.
#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/mission_run.h"

namespace {
using ir::test::MissionOutcome;
using ir::test::MissionRun;

// One run of the game executable with this test's save-folder prefix.
std::unique_ptr<MissionRun> startRun(int level, const std::string& extra, const std::string& name) {
    return std::make_unique<MissionRun>(IRONSHIFT_EXE, level, extra, "missions_" + name);
}

struct Mission {
    int level;
    double timeLimit;  // seconds of the level's countdown
    int objectives;
    const char* progress = "";  // saved progress a player reaching the mission has, or ""
};

TEST(Missions, TheAutopilotWinsEachMissionWithinItsTimeLimit) {
    // Played from a fresh store, as CI runs them: the shooting-mode button that mission 6 unlocks
    // is hidden in 7, 8 and 11, and the autopilot aims by walking there.
    const std::vector<Mission> missions = {
        {0, 240, 3}, {1, 270, 4}, {2, 300, 5}, {3, 270, 4}, {4, 300, 3}, {5, 180, 3},
        {6, 300, 7}, {7, 360, 4}, {8, 300, 5}, {9, 240, 1}, {10, 360, 3}, {11, 420, 7},
        // ... and with it, as a player who played mission 6 has it.
        {7, 360, 4, "--set-int ShootingStatus=1"}, {11, 420, 7, "--set-int ShootingStatus=1"}};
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
    const char* cause;  // the word the gameover line names the loss with
    double notBefore, notAfter;  // game time of the loss
    const char* evidence = "";  // a line the run must print, or ""
    size_t doneBefore = 0;      // objectives the run completes on its way to the loss
};

TEST(Missions, ScriptedInputReachesEveryWayOfLosing) {
    const std::vector<Loss> losses = {
        {"lose_by_r_key", 0, "quit", 3.0, 3.2, "点击游戏结束"},
        {"lose_by_time", 5, "time-up", 180.3, 181.0},  // the countdown starts when the briefing closes (0.5 s)
        {"lose_on_barrier", 1, "obstacle", 1.0, 8.0},
        // Water: the explosion, then the fail 2 s later.
        {"lose_in_water", 1, "water", 2.0, 12.0},
        {"lose_in_water_11", 11, "water", 3.0, 20.0},  // the canal claims the robot
        // Health: the hits, then 3 s before the fail.
        {"lose_by_health", 5, "destroyed", 10.0, 60.0},      // ten hits of 10
        {"lose_by_health_7", 7, "destroyed", 10.0, 120.0},   // the patrol's bursts
        {"lose_by_health_8", 8, "destroyed", 5.0, 60.0},     // turrets and rockets
        {"lose_by_health_11", 11, "destroyed", 10.0, 120.0}, // the guards on the plaza
        // Crashes: the wreck, then 3 s before the fail.
        {"lose_by_crash", 4, "crashed", 35.0, 60.0, "", 2},  // after driving the crew car to the hangar
        {"lose_by_crash_9", 9, "crashed", 15.0, 40.0},  // the dive hits the ground
        // Off the map: reversing down the valley road past the end of its floor loses as the car
        // goes over the edge, not when the timer runs out while it falls.
        {"lose_off_map", 5, "left-area", 5.0, 25.0},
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
        EXPECT_EQ(o.cause, l.cause);
        EXPECT_EQ(o.exitStatus, 3);
        EXPECT_GE(o.at, l.notBefore);
        EXPECT_LE(o.at, l.notAfter);
        EXPECT_EQ(o.objectives.size(), l.doneBefore) << "objectives completed on the way";
        if (*l.evidence) {
            EXPECT_NE(o.output.find(l.evidence), std::string::npos);
        }
    }
}

// One press, one dialog: the key that closes the story box does not also close the mission
// dialog that the story's OK opens, in that frame or while it is held.
TEST(Missions, OnePressOfOkClosesOneDialog) {
    MissionRun run(IRONSHIFT_EXE, 0, std::string("--seconds 5 --input ") + MISSION_SCRIPTS + "/briefing_ok_presses.txt",
                   "missions_briefing");
    const MissionOutcome o = run.finish();
    SCOPED_TRACE(o.output);
    std::vector<std::string> presses;
    std::istringstream lines(o.output);
    for (std::string line; std::getline(lines, line);)
        if (line.find(" host ClickStoryOkBtn") != std::string::npos ||
            line.find(" host ClickMissionOKBtn") != std::string::npos)
            presses.push_back(line);
    ASSERT_EQ(presses.size(), 2u);
    EXPECT_NE(presses[0].find("ClickStoryOkBtn"), std::string::npos);
    EXPECT_LT(std::stod(presses[0]), 1.0);
    EXPECT_NE(presses[1].find("ClickMissionOKBtn"), std::string::npos);
    EXPECT_GE(std::stod(presses[1]), 3.0) << "the mission dialog waits for its own press";
}

}  // namespace

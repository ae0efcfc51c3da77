// Missions won the way a person plays them: keyboard timelines (keys pressed and released, no
// autopilot) that read the dialogs, drive or fly by eye and stop in the bay. If one of these
// stops winning, the mission or the vehicle became harder for people, not just for a script.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "tests/support/mission_run.h"

namespace {
using ir::test::MissionOutcome;
using ir::test::MissionRun;

struct HumanRun {
    const char* script;
    int level;
    double timeLimit;  // seconds of the level's countdown
    int objectives;
};

TEST(HumanPlay, KeyboardTimelinesWinTheFirstMissionsOfEachKind) {
    const std::vector<HumanRun> runs = {
        {"win_mission_0", 0, 240, 3},  // walk to the car, drive the patrol loop through its gates, park
        {"win_mission_1", 1, 270, 4},  // two rounds of the quay, each ending on the transporter's deck
        {"win_mission_2", 2, 300, 5},  // transform, lap the yard, transform back, run the gates on foot, the bay
        {"win_mission_3", 3, 270, 4},  // the ship's harbour trial, the fuel pier, the channel, the berth
        {"win_mission_5", 5, 180, 3},  // race the valley past the turrets and two gates, brake into the bay
        {"win_mission_4", 4, 300, 3},  // crew car to the hangar, take off, climb over the hills, land far away
        {"win_mission_10", 10, 360, 3},  // round the mole to the fuel pier, into the berth, a straight flight to the far runway
        {"win_mission_8", 8, 300, 5},  // radar, guards and truck by hip fire, transform, the drive to the bay
        {"win_mission_9", 9, 240, 1},  // take off, settle at the rings' height, rudder taps ring by ring down the canyon
        {"win_mission_11", 11, 420, 7},  // both waves and the truck by hip fire, transform, park, transform back, the target
    };
    std::vector<std::unique_ptr<MissionRun>> started;
    for (auto& r : runs)
        started.push_back(std::make_unique<MissionRun>(
            IRONSHIFT_EXE, r.level, std::string("--input ") + PLAY_SCRIPTS + "/" + r.script + ".txt",
            std::string("play_") + r.script));
    for (size_t i = 0; i < runs.size(); ++i) {
        const MissionOutcome o = started[i]->finish();
        SCOPED_TRACE(std::string(runs[i].script) + "\n" + o.output);
        ir::test::expectMissionWon(o, runs[i].timeLimit, runs[i].objectives);
    }
}

}  // namespace

// Whole missions played by the game executable, headless, for the mission tests: a run starts the
// executable with "--events" in its own save folder and reads back the events it printed. Runs
// are started together and finished one by one, so a table costs about its slowest mission.
#pragma once
#include <cstdio>
#include <string>
#include <vector>

namespace ir::test {

struct MissionOutcome {
    std::string result;  // "win" or "lose" from the first gameover line
    std::string cause;   // what the rest of that line names: why a mission was lost
    double at = -1;      // its game time
    std::vector<std::string> objectives;
    std::string output;
    int exitStatus = -1;
};

class MissionRun {
public:
    // `exe` is the game executable; `name` names the run's fresh save folder, unique per run.
    MissionRun(const std::string& exe, int level, const std::string& extra, const std::string& name);
    ~MissionRun();
    MissionRun(const MissionRun&) = delete;
    MissionRun& operator=(const MissionRun&) = delete;

    // Waits for the executable to exit and parses what it printed.
    MissionOutcome finish();

private:
    FILE* m_pipe = nullptr;
};

// Parses "--events" lines ("<time> <kind> <text>"): objectives in order and the first gameover.
MissionOutcome parseMissionEvents(const std::string& output);

// The checks of a won mission: "win", exit 0, within the time limit, every objective once in
// order ("1/N", "2/N", ...).
void expectMissionWon(const MissionOutcome& o, double timeLimit, int objectives);

}  // namespace ir::test

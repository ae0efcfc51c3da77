// Recording a play session and replaying it. A recording is a scripted-input file with
// frame-exact lines, headed by the run's settings as comments:
//
//   # ironshift recording
//   # seed 1
//   # frame-time 0.0166666667
//   # level 3            (or: # scene MainMenu)
//   # language en        (the texts shown: a briefing types as long as its text)
//   # bind jump key g     (each key or button the player had rebound when it began)
//   f1 axis Vertical 1
//   f1 keydown w               (keys, controller and mouse input as the devices gave them)
//   f2 click /HUD/MissionDialog/MissionOk
//   ...
//   # frames 1800
//   # state 5f0e3a9c1d2b4e77
//
// The last lines are the run's length and the final state's hash; a replay computes its own and must match.
#pragma once
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "platform/loop/world.h"

namespace ironshift {

struct RecordingHeader {
    std::optional<uint64_t> seed;
    std::optional<double> frameTime;
    std::optional<int> level;
    std::string scene;
    std::string language;  // translation table code; empty: the replaying player's own
    std::vector<std::string> bindings;  // "jump key g" (screens/controls.h); a replay uses these alone
    std::optional<int64_t> frames;  // how many frames the recorded run lasted
    std::string state;  // the recorded final state hash, if the recording was finished
    std::string error;  // the first setting that is not a value of its kind, or out of bounds
};

// Reads the header comments (and the final state line) of a recording.
RecordingHeader readRecordingHeader(const std::string& text);

// A hash of what a run ended with: the scene, every active object's path and place (to a
// millimetre) and every saved value but the player's settings.
std::string finalStateHash(ir::World& world, const std::string& sceneName);

// Writes every input and click of the run, at its frame, while alive.
class Recorder {
public:
    Recorder(ir::World& world, const std::string& file, const RecordingHeader& header);
    ~Recorder();
    bool ok() const { return m_out != nullptr; }
    void finish(const std::string& stateHash);
    // Before each windowed frame: its length, written when it changes.
    void frameTime(double dt);

private:
    void line(const std::string& action);
    ir::World& m_world;
    FILE* m_out = nullptr;
    double m_lastDt = -1;
};

}  // namespace ironshift

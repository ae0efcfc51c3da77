// Scripted input: a timeline of presses, releases, axis values, keys and UI clicks, applied at
// their game times. The headless runner and tests play missions with it.
//
//   # time  action   arguments
//   0.5     press    Fire          virtual button down
//   1.0     release  Fire          virtual button up
//   1.0     axis     Horizontal 0.5
//   2.0     keydown  space
//   2.1     keyup    space
//   2.2     paddown  a             a game-controller button (SDL's names), then its release
//   2.3     padup    a
//   2.4     padaxis  leftx -0.8    a game-controller axis
//   2.5     mouse    3 -1.5        the mouse moved (pixels, y up; the look camera reads it)
//   3.0     click    /Canvas/PauseBtn
//   3.5     slider   /HUD/ShipPanel/Throttle 0.8   set a UI slider as a finger would
//   f120    press    Fire          at frame 120 (what --record writes)
//   f120    dt       0.0171        frame 120 and on last 0.0171 s (recorded windowed play)
#pragma once
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/loop/world.h"

namespace ironshift {

struct InputAction {
    double time = 0;
    std::optional<uint64_t> frame;  // "f120" lines: at that frame instead of a time
    enum class Kind { Press, Release, Axis, KeyDown, KeyUp, PadDown, PadUp, PadAxis, Mouse, Click, FrameTime, Slider } kind =
        Kind::Press;
    std::string name;
    float value = 0;
    float value2 = 0;  // "mouse": the vertical movement
    int line = 0;
};

// Parses the timeline; on a bad line returns false with "line N: why" in `error`.
bool parseInputScript(const std::string& text, std::vector<InputAction>& out, std::string& error);

class InputScript : public ir::Subsystem {
public:
    InputScript(ir::World& world, std::vector<InputAction> actions);
    void beginFrame() override;
    bool finished() const { return m_next >= m_actions.size(); }

private:
    void apply(const InputAction& a);
    ir::World& m_world;
    std::vector<InputAction> m_actions;
    size_t m_next = 0;
};

}  // namespace ironshift

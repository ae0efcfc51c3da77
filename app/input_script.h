// Scripted input: a timeline of presses, releases, axis values, keys and UI clicks, applied at
// their game times. The headless runner and tests play missions with it.
//
//   # time  action   arguments
//   0.5     press    Fire          virtual button down
//   1.0     release  Fire          virtual button up
//   1.0     axis     Horizontal 0.5
//   2.0     keydown  space
//   2.1     keyup    space
//   3.0     click    /Canvas/PauseBtn
#pragma once
#include <functional>
#include <string>
#include <vector>

#include "platform/loop/world.h"

namespace ironshift {

struct InputAction {
    double time = 0;
    enum class Kind { Press, Release, Axis, KeyDown, KeyUp, Click } kind = Kind::Press;
    std::string name;
    float value = 0;
    int line = 0;
};

// Parses the timeline; on a bad line returns false with "line N: why" in `error`.
bool parseInputScript(const std::string& text, std::vector<InputAction>& out, std::string& error);

class InputScript : public ir::Subsystem {
public:
    // Clicks a UI object; false when it has nothing to click.
    using ClickHandler = std::function<bool(ir::Object&)>;
    InputScript(ir::World& world, std::vector<InputAction> actions, ClickHandler click);
    void beginFrame() override;
    bool finished() const { return m_next >= m_actions.size(); }

private:
    void apply(const InputAction& a);
    ir::World& m_world;
    std::vector<InputAction> m_actions;
    ClickHandler m_click;
    size_t m_next = 0;
};

}  // namespace ironshift

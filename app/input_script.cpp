// The scripted input timeline: parsing and playback.
#include "app/input_script.h"

#include <algorithm>
#include <cmath>
#include <sstream>

#include "platform/input/input.h"
#include "platform/log/log.h"

namespace ironshift {
using ir::logWarning;

bool parseInputScript(const std::string& text, std::vector<InputAction>& out, std::string& error) {
    std::istringstream in(text);
    std::string line;
    int number = 0;
    out.clear();
    while (std::getline(in, line)) {
        ++number;
        if (auto hash = line.find('#'); hash != std::string::npos) line.erase(hash);
        std::istringstream words(line);
        std::string timeText, action;
        if (!(words >> timeText)) continue;  // blank or comment
        auto bad = [&](const std::string& why) {
            error = "line " + std::to_string(number) + ": " + why;
            return false;
        };
        InputAction a;
        a.line = number;
        char* end = nullptr;
        a.time = std::strtod(timeText.c_str(), &end);
        if (end != timeText.c_str() + timeText.size() || !std::isfinite(a.time) || a.time < 0)
            return bad("'" + timeText + "' is not a game time in seconds");
        if (!(words >> action)) return bad("missing action");
        if (!(words >> a.name)) return bad("'" + action + "' needs a name");
        if (action == "press") a.kind = InputAction::Kind::Press;
        else if (action == "release") a.kind = InputAction::Kind::Release;
        else if (action == "keydown") a.kind = InputAction::Kind::KeyDown;
        else if (action == "keyup") a.kind = InputAction::Kind::KeyUp;
        else if (action == "click") a.kind = InputAction::Kind::Click;
        else if (action == "axis") {
            a.kind = InputAction::Kind::Axis;
            std::string v;
            if (!(words >> v)) return bad("axis needs a value from -1 to 1");
            a.value = std::strtof(v.c_str(), &end);
            if (end != v.c_str() + v.size() || !(a.value >= -1 && a.value <= 1))
                return bad("axis value '" + v + "' is not between -1 and 1");
        } else {
            return bad("unknown action '" + action + "' (press, release, axis, keydown, keyup, click)");
        }
        // Key names may hold spaces ("left shift"): the rest of the line belongs to the name.
        std::string rest;
        if (a.kind == InputAction::Kind::KeyDown || a.kind == InputAction::Kind::KeyUp) {
            std::getline(words, rest);
            rest.erase(rest.find_last_not_of(" \t\r") + 1);
            a.name += rest;
        } else if (words >> rest) {
            return bad("unexpected '" + rest + "'");
        }
        out.push_back(std::move(a));
    }
    std::stable_sort(out.begin(), out.end(),
                     [](const InputAction& x, const InputAction& y) { return x.time < y.time; });
    return true;
}

InputScript::InputScript(ir::World& world, std::vector<InputAction> actions, ClickHandler click)
    : m_world(world), m_actions(std::move(actions)), m_click(std::move(click)) {}

void InputScript::beginFrame() {
    while (m_next < m_actions.size() && m_actions[m_next].time <= m_world.time().time + 1e-9)
        apply(m_actions[m_next++]);
}

void InputScript::apply(const InputAction& a) {
    ir::InputSystem& in = ir::input();
    switch (a.kind) {
        case InputAction::Kind::Press: in.setButtonDown(a.name); break;
        case InputAction::Kind::Release: in.setButtonUp(a.name); break;
        case InputAction::Kind::Axis: in.setAxis(a.name, a.value); break;
        case InputAction::Kind::KeyDown: in.keyDown(a.name); break;
        case InputAction::Kind::KeyUp: in.keyUp(a.name); break;
        case InputAction::Kind::Click: {
            ir::Object* o = m_world.find(a.name);
            if (!o) logWarning("input line " + std::to_string(a.line) + ": no active object " + a.name);
            else if (!m_click || !m_click(*o))
                logWarning("input line " + std::to_string(a.line) + ": " + a.name + " cannot be clicked");
            break;
        }
    }
}

}  // namespace ironshift

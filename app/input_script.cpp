// The scripted input timeline: parsing and playback.
#include "app/input_script.h"

#include <algorithm>
#include <cmath>
#include <sstream>
#include <vector>

#include "app/options.h"
#include "platform/input/input.h"
#include "platform/log/log.h"
#include "platform/ui/widgets.h"

namespace ironshift {
using ir::logWarning;

// Reads one action per line: the first word gives the frame or the seconds, the next the kind, and
// the remaining words the name and value. It stops at the first bad line with the earlier actions
// still in `out`, so `out` is complete only when this returns true.
bool parseInputScript(const std::string& text, std::vector<InputAction>& out, std::string& error) {
    std::istringstream in(text);
    std::string line;
    int number = 0;
    out.clear();
    while (std::getline(in, line)) {
        ++number;
        // Cut before the line is split into words, so a name cannot contain '#'.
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
        const bool frameLine = timeText[0] == 'f';
        // The first action settles the form for the whole timeline. The sort below depends on
        // this: it reads both frames of a pair as soon as the first has one.
        if (!out.empty() && bool(out.front().frame) != frameLine)
            return bad("a timeline uses game times or frames (fN), not both");
        char* end = nullptr;
        if (timeText[0] == 'f') {  // "f120": at frame 120 (recordings are frame-exact)
            // strtoll takes a sign, so "f-3" parses and is refused by the range test; "f" alone is
            // refused by its length, and "f12x" because parsing stops before the end.
            long long frame = std::strtoll(timeText.c_str() + 1, &end, 10);
            if (timeText.size() < 2 || end != timeText.c_str() + timeText.size() || frame < 0)
                return bad("'" + timeText + "' is not a frame number");
            a.frame = uint64_t(frame);
        } else {
            a.time = std::strtod(timeText.c_str(), &end);
            // strtod also accepts "inf" and "nan". An infinite time would never fall due, and NaN
            // would break the sort's ordering.
            if (end != timeText.c_str() + timeText.size() || !std::isfinite(a.time) || a.time < 0)
                return bad("'" + timeText + "' is not a game time in seconds");
        }
        if (!(words >> action)) return bad("missing action");
        // Names may hold spaces ("left shift", "Mouse X"): a name is every word after the
        // action, except for axes and sliders, whose last word is the value.
        std::vector<std::string> rest;
        for (std::string w; words >> w;) rest.push_back(std::move(w));
        if (action == "dt") {
            a.kind = InputAction::Kind::FrameTime;
            if (rest.size() != 1) return bad("dt needs a frame (fN) and a frame time in seconds");
            a.value = std::strtof(rest[0].c_str(), &end);
            // The value is a float, so the limits are narrowed to match: 0.0001 as a float lies
            // just below the double 0.0001. Writing the range test as a negation also refuses NaN.
            if (!a.frame || end != rest[0].c_str() + rest[0].size() ||
                !(a.value >= float(kMinFrameTime) && a.value <= float(kMaxFrameTime)))
                return bad("dt needs a frame (fN) and a frame time in seconds");
            // A dt line has no name to collect, so it is finished here.
            out.push_back(std::move(a));
            continue;
        }
        if (action == "mouse") {
            a.kind = InputAction::Kind::Mouse;
            if (rest.size() != 2) return bad("mouse needs two numbers (pixels right and up)");
            float* slots[] = {&a.value, &a.value2};
            for (size_t i = 0; i < 2; ++i) {
                *slots[i] = std::strtof(rest[i].c_str(), &end);
                if (end != rest[i].c_str() + rest[i].size() || !std::isfinite(*slots[i]))
                    return bad("mouse value '" + rest[i] + "' is not a number");
            }
            out.push_back(std::move(a));
            continue;
        }
        const bool valued = action == "slider" || action == "axis" || action == "padaxis";
        if (action == "press") a.kind = InputAction::Kind::Press;
        else if (action == "release") a.kind = InputAction::Kind::Release;
        else if (action == "keydown") a.kind = InputAction::Kind::KeyDown;
        else if (action == "keyup") a.kind = InputAction::Kind::KeyUp;
        else if (action == "paddown") a.kind = InputAction::Kind::PadDown;
        else if (action == "padup") a.kind = InputAction::Kind::PadUp;
        else if (action == "padaxis") a.kind = InputAction::Kind::PadAxis;
        else if (action == "click") a.kind = InputAction::Kind::Click;
        else if (action == "slider") a.kind = InputAction::Kind::Slider;
        else if (action == "axis") a.kind = InputAction::Kind::Axis;
        else return bad("unknown action '" + action + "' (press, release, axis, keydown, keyup, paddown, padup, padaxis, mouse, click, slider)");
        if (rest.empty()) return bad("'" + action + "' needs a name");
        if (valued) {
            // The last word is the value: "axis Mouse X 0.5" gives the name "Mouse X" and 0.5. A
            // lone word would leave either the name or the value missing, so it is refused.
            if (rest.size() < 2) return bad(action + " needs a name and a value");
            const std::string& v = rest.back();
            a.value = std::strtof(v.c_str(), &end);
            if (end != v.c_str() + v.size() || !std::isfinite(a.value))
                return bad(action + " value '" + v + "' is not a number");
            rest.pop_back();
        }
        // Words are joined by single spaces, whatever blanks separated them in the timeline.
        for (auto& w : rest) a.name += (a.name.empty() ? "" : " ") + w;
        out.push_back(std::move(a));
    }
    // Timed lines in time order; frame lines (recordings) in frame order, ties as written.
    std::stable_sort(out.begin(), out.end(), [](const InputAction& x, const InputAction& y) {
        // Playback walks the list once from the front, so the order matters; the stable sort keeps
        // a press and a release on the same frame as written.
        return x.frame ? *x.frame < *y.frame : x.time < y.time;
    });
    return true;
}

// Lines of frame 0 (keys already down before the first frame of a recorded window session) are
// taken in by the first frame, as they were then.
InputScript::InputScript(ir::World& world, std::vector<InputAction> actions)
    : m_world(world), m_actions(std::move(actions)) {
    while (m_next < m_actions.size() && m_actions[m_next].frame == uint64_t(0)) apply(m_actions[m_next++]);
}

namespace {
// A click or a slider set the way a finger gives it; false when the object has no such widget.
bool click(ir::Object& o) {
    auto* b = o.getComponent<ir::Button>();
    // False also when press() returns false, so the caller's warning covers both a missing button
    // and a refused press.
    return b && b->press();
}
bool slide(ir::Object& o, float value) {
    auto* s = o.getComponent<ir::Slider>();
    if (s) s->setValue(value);
    return s != nullptr;
}
}  // namespace

// Applies the lines that have fallen due and stops at the first that has not; the sorted order
// means nothing after it is due either. Lines passed over by a long frame are caught up together,
// in order.
void InputScript::beginFrame() {
    auto due = [&](const InputAction& a) {
        // At 1/60 s a frame, 30 added steps may come out a hair under 0.5, and without the margin
        // a line at 0.5 would wait one more frame.
        return a.frame ? *a.frame <= m_world.time().frameCount : a.time <= m_world.time().time + 1e-9;
    };
    while (m_next < m_actions.size() && due(m_actions[m_next])) apply(m_actions[m_next++]);
}

// Sends one action to the input system or to a UI object. Objects are looked up at playback, not
// when parsing, so a path may name something that only exists by then; a failed lookup logs the
// timeline's line number and play goes on.
void InputScript::apply(const InputAction& a) {
    ir::InputSystem& in = ir::input(m_world);
    switch (a.kind) {
        case InputAction::Kind::Press: in.setButtonDown(a.name); break;
        case InputAction::Kind::Release: in.setButtonUp(a.name); break;
        case InputAction::Kind::Axis: in.setAxis(a.name, a.value); break;
        case InputAction::Kind::KeyDown: in.keyDown(a.name); break;
        case InputAction::Kind::KeyUp: in.keyUp(a.name); break;
        case InputAction::Kind::PadDown: in.padDown(a.name); break;
        case InputAction::Kind::PadUp: in.padUp(a.name); break;
        case InputAction::Kind::PadAxis: in.setPadAxis(a.name, a.value); break;
        case InputAction::Kind::Mouse: in.addMouseDelta({a.value, a.value2}); break;
        case InputAction::Kind::FrameTime: break;  // the runner reads these
        case InputAction::Kind::Slider: {
            ir::Object* o = m_world.find(a.name);
            if (!o || !slide(*o, a.value))
                logWarning("input line " + std::to_string(a.line) + ": no slider " + a.name);
            break;
        }
        case InputAction::Kind::Click: {
            ir::Object* o = m_world.find(a.name);
            if (!o) logWarning("input line " + std::to_string(a.line) + ": no active object " + a.name);
            else if (!click(*o))
                logWarning("input line " + std::to_string(a.line) + ": " + a.name + " cannot be clicked");
            break;
        }
    }
}

}  // namespace ironshift

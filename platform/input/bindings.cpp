// The binding table: reading it, and turning device state into virtual input.
#include "platform/input/bindings.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "platform/input/input.h"
#include "platform/log/log.h"
#include "platform/log/read_file.h"
#include "platform/object/json_text.h"

namespace ir {
namespace {

using Json = nlohmann::json;

// A missing key, or a j that is not an object, gives an empty list, and a lone string counts as a
// list of one: "keys": "j" reads like "keys": ["j"]. An element that is not a string makes get
// throw, which parse turns into a warning and a false return.
std::vector<std::string> names(const Json& j, const char* key) {
    std::vector<std::string> out;
    if (!j.contains(key)) return out;
    const Json& v = j.at(key);
    if (v.is_string()) out.push_back(v.get<std::string>());
    else for (auto& s : v) out.push_back(s.get<std::string>());
    return out;
}

// The separator goes in only once s holds text, so an empty list gives "" and a single name stands
// alone.
std::string join(const std::vector<std::string>& v, const char* sep) {
    std::string s;
    for (auto& x : v) s += (s.empty() ? "" : sep) + x;
    return s;
}

// Both sets of names, in an order that only ever grows at the end: a name's place is its code.
std::vector<std::string> keyNames() {
    std::vector<std::string> v;
    // Codes are the place plus one: "a" is 1, "z" 26, "0" 27, "9" 36 and "space" 37. Inserting or
    // reordering names would shift the codes behind them, and numbers saved earlier would then
    // stand for other keys.
    for (char c = 'a'; c <= 'z'; ++c) v.emplace_back(1, c);
    for (char c = '0'; c <= '9'; ++c) v.emplace_back(1, c);
    for (const char* n : {"space", "return", "escape", "backspace", "tab", "left shift", "right shift", "left ctrl",
                          "right ctrl", "left alt", "right alt", "up", "down", "left", "right", "insert", "delete",
                          "home", "end", "pageup", "pagedown", "capslock", ",", ".", "/", ";", "'", "[", "]", "\\",
                          "-", "=", "`", "keypad enter", "keypad +", "keypad -", "keypad *", "keypad /", "keypad ."})
        v.emplace_back(n);
    // "f1" follows 75 names and so has code 76; "keypad 9" ends the list at 97. A new key goes
    // after it.
    for (const char* n : {"f1", "f2", "f3", "f4", "f5", "f6", "f7", "f8", "f9", "f10", "f11", "f12", "keypad 0",
                          "keypad 1", "keypad 2", "keypad 3", "keypad 4", "keypad 5", "keypad 6", "keypad 7",
                          "keypad 8", "keypad 9"})
        v.emplace_back(n);
    return v;
}

// Both lists are built on first use and live until the program ends, so the views inputName hands
// out into them stay valid.
const std::vector<std::string>& namesOf(InputDevice d) {
    static const std::vector<std::string> keys = keyNames();
    // The triggers are listed, but stick directions are not. A control in the table may name
    // "leftx-", which buttonHeld understands, while an action cannot: readActions and rebind both
    // check against this list.
    static const std::vector<std::string> pad = {
        "a", "b", "x", "y", "back", "start", "leftstick", "rightstick", "leftshoulder", "rightshoulder",
        "dpup", "dpdown", "dpleft", "dpright", "lefttrigger", "righttrigger", "guide", "misc1",
        "paddle1", "paddle2", "paddle3", "paddle4", "touchpad"};
    return d == InputDevice::Key ? keys : pad;
}

// Two controls can only collide where both are used: ["robot", "car"] and ["car"] overlap, while
// ["robot"] and ["car"] do not, so one key may serve both of those.
bool overlap(const std::vector<std::string>& a, const std::vector<std::string>& b) {
    if (a.empty() || b.empty()) return true;  // used everywhere
    return std::any_of(a.begin(), a.end(), [&](const std::string& x) { return std::find(b.begin(), b.end(), x) != b.end(); });
}

bool has(const std::vector<std::string>& v, std::string_view x) { return std::find(v.begin(), v.end(), x) != v.end(); }

}  // namespace

// The place is shifted up by one so that 0 stays free to mean "no such name".
int inputCode(InputDevice device, std::string_view name) {
    const auto& names = namesOf(device);
    auto it = std::find(names.begin(), names.end(), name);
    return it == names.end() ? 0 : int(it - names.begin()) + 1;
}

// The range check comes before the index, so 0, a negative code or one past the end gives an empty
// view instead of reading outside the list.
std::string_view inputName(InputDevice device, int code) {
    const auto& names = namesOf(device);
    return code >= 1 && code <= int(names.size()) ? std::string_view(names[size_t(code) - 1]) : std::string_view();
}

bool isInputName(InputDevice device, std::string_view name) { return inputCode(device, name) != 0; }

// An unreadable file returns before parse is reached, so a table loaded earlier stays in use.
bool InputBindings::load(const std::filesystem::path& file) {
    std::string text;
    if (!readFile(file, text)) {
        logWarning("input bindings " + file.string() + " cannot be read; keys and controllers feed no virtual input");
        return false;
    }
    return parse(text, file.string());
}

// Works in two stages. The controls are first read into local vectors, so a wrong shape there
// leaves the members untouched; then they are installed and the actions are checked against them.
// Errors in either stage arrive as exceptions and end as one warning that carries the label.
bool InputBindings::parse(std::string_view text, std::string_view label) {
    std::vector<Button> buttons;
    std::vector<Axis> axes;
    std::vector<SliderBinding> sliders;
    try {
        Json j;
        if (std::string error; !parseJsonText(text, j, error)) throw std::runtime_error(error);
        if (!j.is_object()) throw std::runtime_error("the top level must be an object");
        if (j.contains("presses"))
            throw std::runtime_error("\"presses\" are buttons now: a UI button names the button as its shortcut");
        // Serves the top-level buttons and both sides of a slider. The name is a parameter because
        // a slider's side has none of its own and takes the slider's.
        auto readButton = [](const Json& b, std::string name) {
            Button x;
            x.name = std::move(name);
            x.label = b.value("label", x.name);
            x.keys = names(b, "keys");
            x.controller = names(b, "controller");
            x.where = names(b, "in");
            return x;
        };
        for (auto& b : j.value("buttons", Json::array())) buttons.push_back(readButton(b, b.at("name").get<std::string>()));
        for (auto& a : j.value("axes", Json::array())) {
            Axis x;
            x.name = a.at("name").get<std::string>();
            x.label = a.value("label", x.name);
            x.negative = names(a, "negative");
            x.positive = names(a, "positive");
            x.controller = a.value("controller", std::string());
            x.mouse = a.value("mouse", std::string());
            x.deadZone = a.value("deadZone", 0.2f);
            x.mouseScale = a.value("mouseScale", 0.1f);
            x.invert = a.value("invert", false);
            x.where = names(a, "in");
            axes.push_back(std::move(x));
        }
        for (auto& sl : j.value("sliders", Json::array())) {
            SliderBinding x;
            x.name = sl.at("name").get<std::string>();
            x.label = sl.value("label", x.name);
            // A side that is left out is read from an empty object: it gets no sources, so
            // buttonHeld is false for it and the slider moves one way only.
            x.down = readButton(sl.value("down", Json::object()), x.name);
            x.up = readButton(sl.value("up", Json::object()), x.name);
            // The slider's own "in" holds for both sides and replaces one written inside "down" or
            // "up".
            x.down.where = x.up.where = names(sl, "in");
            x.rate = sl.value("rate", 1.0f);
            // A number such as 1e300 fits a JSON double but is infinite as a float. In apply, 0
            // times infinity would be NaN, so the slider would write a bad value even with nothing
            // held.
            if (!std::isfinite(x.rate)) throw std::runtime_error("slider " + x.name + ": rate must be a number");
            sliders.push_back(std::move(x));
        }
    } catch (const std::exception& e) {
        logWarning("input bindings " + std::string(label) + ": " + e.what());
        return false;
    }
    const auto keptButtons = std::move(m_buttons);
    const auto keptAxes = std::move(m_axes);
    const auto keptSliders = std::move(m_sliders);
    // The new controls have to be in the members before readActions runs, because it looks them up
    // through allSources, which walks these three vectors.
    m_buttons = std::move(buttons);
    m_axes = std::move(axes);
    m_sliders = std::move(sliders);
    try {
        Json j;
        std::string error;
        // The same text went through this parser above, so the result is not checked again.
        parseJsonText(text, j, error);
        readActions(j);
    } catch (const std::exception& e) {
        logWarning("input bindings " + std::string(label) + ": " + e.what());
        m_buttons = keptButtons;
        m_axes = keptAxes;
        m_sliders = keptSliders;
        return false;
    }
    // Stored only after everything was accepted. rebind changes the lists but not this text, which
    // is what lets resetActions return to the loaded table.
    m_text = std::string(text);
    m_label = std::string(label);
    return true;
}

// The actions, each checked against the controls: every control it names exists, and its
// key and controller button are where it says.
bool InputBindings::readActions(const Json& j) {
    std::vector<BindingAction> actions;
    for (auto& a : j.value("actions", Json::array())) {
        BindingAction x;
        x.name = a.at("name").get<std::string>();
        x.key = a.value("key", std::string());
        x.controller = a.value("controller", std::string());
        x.controls = names(a, "controls");
        actions.push_back(std::move(x));
    }
    m_actions = std::move(actions);
    for (BindingAction& a : m_actions) {
        a.where.clear();
        bool everywhere = false;
        for (InputDevice d : {InputDevice::Key, InputDevice::Controller}) {
            // A control counts by having a list for the device, even an empty one, so a button
            // without keys can still be given one. An axis offers key lists only: an action whose
            // sole control is "Vertical+" takes no controller button.
            const std::vector<Sources> sources = sourcesOf(a, d);
            (d == InputDevice::Key ? a.takesKey : a.takesController) = !sources.empty();
            for (const Sources& src : sources) {
                // The action is used wherever one of its controls is: ["robot"] and ["car"] make
                // ["robot", "car"]. One control without places makes the whole action count as
                // used everywhere, which is again written as an empty list.
                if (src.where->empty()) everywhere = true;
                for (auto& w : *src.where)
                    if (!has(a.where, w)) a.where.push_back(w);
            }
            const std::string& now = a.input(d);
            if (now.empty()) continue;
            if (!isInputName(d, now)) throw std::runtime_error("action " + a.name + ": no such input \"" + now + "\"");
            // One control holding the input is enough. The others may lack it, and exchange later
            // leaves a list alone when the action's old input is not in it.
            if (std::none_of(sources.begin(), sources.end(), [&](const Sources& src) { return has(*src.inputs, now); }))
                throw std::runtime_error("action " + a.name + ": none of its controls has \"" + now + "\"");
        }
        if (everywhere) a.where.clear();
        // sourcesOf passes over names it does not find, so a misspelt control has to be caught
        // here. An axis is known only by its signed names: "Vertical+" is found, "Vertical" is
        // not.
        const std::vector<Sources> every = allSources();
        for (auto& c : a.controls)
            if (std::none_of(every.begin(), every.end(), [&](const Sources& src) { return src.control == c; }))
                throw std::runtime_error("action " + a.name + ": no control \"" + c + "\"");
    }
    return true;
}

// Builds the flat view of the table that the action code works on. The entries point into the
// controls themselves, so writing through inputs changes the table, and they hold only until the
// control vectors are replaced or resized.
std::vector<InputBindings::Sources> InputBindings::allSources() {
    std::vector<Sources> out;
    for (Button& b : m_buttons) {
        out.push_back({b.name, &b.where, InputDevice::Key, &b.keys});
        out.push_back({b.name, &b.where, InputDevice::Controller, &b.controller});
    }
    for (Axis& a : m_axes) {  // its controller input is a stick, not a button
        out.push_back({a.name + "+", &a.where, InputDevice::Key, &a.positive});
        out.push_back({a.name + "-", &a.where, InputDevice::Key, &a.negative});
    }
    for (SliderBinding& s : m_sliders)
        for (auto [side, b] : {std::pair{"+", &s.up}, std::pair{"-", &s.down}}) {
            out.push_back({s.name + side, &b->where, InputDevice::Key, &b->keys});
            out.push_back({s.name + side, &b->where, InputDevice::Controller, &b->controller});
        }
    return out;
}

// An empty result means the action cannot take an input of this device.
std::vector<InputBindings::Sources> InputBindings::sourcesOf(const BindingAction& a, InputDevice d) {
    std::vector<Sources> out;
    for (Sources& src : allSources())
        if (src.device == d && has(a.controls, src.control)) out.push_back(src);
    return out;
}

// The pointer leads into m_actions, so it must not be kept across a load or resetActions.
const BindingAction* InputBindings::action(std::string_view name) const {
    for (auto& a : m_actions)
        if (a.name == name) return &a;
    return nullptr;
}

// Walks the lists of this device that contain the input and are used where a is. Each is either
// owned by another action, which becomes the swap partner, or fixed, which fills the second
// result. A filled second result outweighs the partner, so callers must look at it first.
std::pair<BindingAction*, std::string> InputBindings::holders(const BindingAction& a, InputDevice d,
                                                               std::string_view input, const BindingAction* besides) {
    BindingAction* swap = nullptr;
    std::string kept;
    for (Sources& src : allSources()) {
        if (src.device != d || !has(*src.inputs, input) || !overlap(*src.where, a.where)) continue;
        BindingAction* owner = nullptr;
        // Listing the control is not enough to own the input; it must also be the action's current
        // one. If "forward" has "w" and its control "Vertical+" holds "w" and "up", then "up" has
        // no owner and is refused to an action that does not list that control.
        for (BindingAction& b : m_actions)
            if (&b != &a && &b != besides && b.input(d) == input && has(b.controls, src.control)) owner = &b;
        if (owner) {
            if (swap && swap != owner) kept = src.control;  // two actions have it: no single swap
            // Not a conflict when a lists the control itself, since exchange then merges the two
            // entries, nor when besides is about to give this very input up.
            swap = owner;
        } else if (!has(a.controls, src.control) && !(besides && has(besides->controls, src.control) &&
                                                       besides->input(d) == input)) {
            kept = src.control;
        }
    }
    return {swap, kept};
}

// All checks come before exchange, so a refusal changes nothing. With "jump" on "space" and "fire"
// on "j", asking for "j" for "jump" finds "fire" as partner, then checks that "space" is free
// where "fire" is used, and ends as Swapped with "fire". An unknown action, device or input name
// gives the default outcome, Unknown.
Rebinding InputBindings::rebind(std::string_view name, InputDevice d, std::string_view input) {
    BindingAction* a = nullptr;
    for (auto& x : m_actions)
        if (x.name == name) a = &x;
    if (!a || !a->takes(d) || !isInputName(d, input)) return {};
    if (a->input(d) == input) return {Rebinding::Outcome::Bound, ""};
    auto [other, kept] = holders(*a, d, input, nullptr);
    if (!kept.empty()) return {Rebinding::Outcome::Refused, kept};
    if (other) {
        // The other action takes the old input: refused when there is none, or when it would
        // collide where the other action is used.
        if (a->input(d).empty()) return {Rebinding::Outcome::Refused, other->name};
        // Passing a as besides keeps its own hold on the old input from counting, as it is leaving
        // it.
        auto [third, keptThere] = holders(*other, d, a->input(d), a);
        if (third || !keptThere.empty()) return {Rebinding::Outcome::Refused, other->name};
    }
    exchange(*a, other, d, std::string(input));
    if (!other) return {Rebinding::Outcome::Bound, ""};
    return {Rebinding::Outcome::Swapped, other->name};
}

// Puts `to` where `a` had its input and, when swapping, `a`'s old input where `b` had `to`, in
// one pass, so a control both actions share keeps both.
void InputBindings::exchange(BindingAction& a, BindingAction* b, InputDevice d, const std::string& to) {
    // Copied, because a's input is overwritten before b receives this value.
    const std::string from = a.input(d);
    const std::vector<Sources> ofA = sourcesOf(a, d), ofB = b ? sourcesOf(*b, d) : std::vector<Sources>{};
    // Lists are matched by address. Only their contents change during the loop, so the addresses
    // collected before it stay comparable.
    auto in = [](const std::vector<Sources>& list, const std::vector<std::string>* inputs) {
        return std::any_of(list.begin(), list.end(), [&](const Sources& s) { return s.inputs == inputs; });
    };
    for (Sources& src : allSources()) {
        if (src.device != d) continue;
        const bool mine = in(ofA, src.inputs), theirs = in(ofB, src.inputs);
        if (!mine && !theirs) continue;
        std::vector<std::string> next;
        bool placed = false;
        for (const std::string& x : *src.inputs) {
            std::string y = x;
            // With "space" moving to "j", a shared list ["space", "j"] becomes ["j", "space"]. Two
            // passes would turn it into ["j", "j"] and then ["space", "space"].
            if (mine && !from.empty() && x == from) y = to, placed = true;
            else if (theirs && x == to) y = from;
            // The new input may already be in the list: moving "w" to "up" in ["w", "up"] leaves
            // just ["up"].
            if (!has(next, y)) next.push_back(y);
        }
        // An action that had no input has nothing to replace, so the new one goes in front in each
        // of its lists: ["up"] becomes ["w", "up"].
        if (mine && from.empty() && !placed && !has(next, to)) next.insert(next.begin(), to);
        *src.inputs = std::move(next);
    }
    // The actions must agree with the lists just written, since holders recognises an owner by its
    // current input.
    a.input(d) = to;
    if (b) b->input(d) = from;
}

// Runs the whole text through parse again, from copies because parse assigns both members. Does
// nothing before a table has been loaded.
void InputBindings::resetActions() {
    if (!m_text.empty()) parse(std::string(m_text), std::string(m_label));
}

// One source is enough. tappedKeys covers a key that was pressed and released between two frames
// and so is in no held set.
bool InputBindings::buttonHeld(const Button& b, const DeviceState& d) const {
    for (auto& k : b.keys)
        if (d.keys.count(k) || d.tappedKeys.count(k)) return true;
    for (auto& c : b.controller) {
        if (d.controllerButtons.count(c)) return true;
        // Triggers are axes in SDL: half-way pressed counts as held. A stick direction works as
        // a button too: "leftx-" is the left stick pushed half-way left.
        char sign = c.empty() ? 0 : c.back();
        // "leftx-" splits into the axis "leftx" and a minus sign, and holds at -0.6 but not at
        // -0.5. A name without a sign, such as "lefttrigger", is looked up whole and must pass
        // +0.5.
        std::string axis = sign == '+' || sign == '-' ? c.substr(0, c.size() - 1) : c;
        auto it = d.controllerAxes.find(axis);
        if (it == d.controllerAxes.end()) continue;
        if (sign == '-' ? it->second < -0.5f : it->second > 0.5f) return true;
    }
    return false;
}

void InputBindings::apply(const DeviceState& d, InputSystem& input) {
    for (SliderBinding& s : m_sliders) {
        // Both sides held cancel to 0. With a rate of 2, up alone gives 2 and down alone -2; this
        // value is not clamped.
        float v = float((buttonHeld(s.up, d) ? 1 : 0) - (buttonHeld(s.down, d) ? 1 : 0)) * s.rate;
        // Held for two frames and then released, a slider writes rate, rate, 0 and then nothing,
        // which leaves the axis to other writers.
        if (v != 0 || s.last != 0) input.setAxis(s.name, v);
        s.last = v;
    }
    for (Button& b : m_buttons) {
        bool held = buttonHeld(b, d);
        // Only changes are passed on. A tapped key presses the button in this frame and releases
        // it in the next, when the tap is gone from the snapshot.
        if (held && !b.held) input.setButtonDown(b.name);
        if (!held && b.held) input.setButtonUp(b.name);
        b.held = held;
    }
    for (Axis& a : m_axes) {
        float v = 0;
        // The break makes "d" and "right" together count as 1, not 2, and a held key on each side
        // gives 0. Only held keys are looked at, so a tap shorter than a frame does not move an
        // axis.
        for (auto& k : a.positive) if (d.keys.count(k)) { v += 1; break; }
        for (auto& k : a.negative) if (d.keys.count(k)) { v -= 1; break; }
        if (!a.controller.empty())
            if (auto it = d.controllerAxes.find(a.controller); it != d.controllerAxes.end()) {
                float s = it->second;
                // The rest of the range is stretched so that the value starts at 0 at the edge of
                // the dead zone and still reaches 1: with 0.2, a stick at 0.6 gives 0.4 / 0.8 =
                // 0.5. invert turns the stick alone, not the keys or the mouse.
                if (std::abs(s) > a.deadZone)
                    v += (s - std::copysign(a.deadZone, s)) / (1 - a.deadZone) * (a.invert ? -1.0f : 1.0f);
            }
        if (a.mouse == "x") v += d.mouseDelta.x * a.mouseScale;
        else if (a.mouse == "y") v += d.mouseDelta.y * a.mouseScale;
        // The sources add up, so a held key with a full stick would give 2, and 12 pixels of mouse
        // at a scale of 0.1 would give 1.2.
        v = std::clamp(v, -1.0f, 1.0f);  // the input system holds axes in -1..1
        if (v != 0 || a.last != 0) input.setAxis(a.name, v);
        a.last = v;
    }
}

// A false flag means that device is not asked about; with both false, it is enough that the
// control exists.
bool InputBindings::binds(std::string_view name, bool key, bool controller) const {
    for (auto& b : m_buttons)
        if (b.name == name && (!key || !b.keys.empty()) && (!controller || !b.controller.empty())) return true;
    for (auto& a : m_axes)
        if (a.name == name && (!key || !a.negative.empty() || !a.positive.empty()) &&
            (!controller || !a.controller.empty()))
            return true;
    // A slider needs an input on both sides to count, whereas one side is enough for an axis
    // above.
    for (auto& s : m_sliders)
        if (s.name == name && (!key || (!s.down.keys.empty() && !s.up.keys.empty())) &&
            (!controller || (!s.down.controller.empty() && !s.up.controller.empty())))
            return true;
    return false;
}

bool InputBindings::hasButton(std::string_view name) const {
    return std::any_of(m_buttons.begin(), m_buttons.end(), [&](const Button& b) { return b.name == name; });
}

// Sliders count because apply writes them with setAxis under their own name.
bool InputBindings::hasAxis(std::string_view name) const {
    return std::any_of(m_axes.begin(), m_axes.end(), [&](const Axis& a) { return a.name == name; }) ||
           std::any_of(m_sliders.begin(), m_sliders.end(), [&](const SliderBinding& s) { return s.name == name; });
}

std::vector<std::string> InputBindings::describe() const {
    std::vector<std::string> out;
    // A control without keys shows "-", and the controller part is left out when it is empty.
    auto line = [&](const std::string& label, std::vector<std::string> keys, std::vector<std::string> pad) {
        std::string s = label + ": " + (keys.empty() ? "-" : join(keys, ", "));
        if (!pad.empty()) s += " / controller " + join(pad, ", ");
        out.push_back(s);
    };
    for (auto& b : m_buttons) line(b.label, b.keys, b.controller);
    for (auto& a : m_axes) {
        std::vector<std::string> keys;
        // A full axis reads "Horizontal: a/left - d/right, mouse x / controller leftx".
        if (!a.negative.empty() || !a.positive.empty()) keys.push_back(join(a.negative, "/") + " - " + join(a.positive, "/"));
        if (!a.mouse.empty()) keys.push_back("mouse " + a.mouse);
        line(a.label, keys, a.controller.empty() ? std::vector<std::string>{} : std::vector<std::string>{a.controller});
    }
    for (auto& s : m_sliders) {
        std::vector<std::string> keys, pad;
        if (!s.down.keys.empty() || !s.up.keys.empty()) keys.push_back(join(s.down.keys, "/") + " - " + join(s.up.keys, "/"));
        if (!s.down.controller.empty() || !s.up.controller.empty())
            pad.push_back(join(s.down.controller, "/") + " - " + join(s.up.controller, "/"));
        line(s.label, keys, pad);
    }
    return out;
}

}  // namespace ir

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

std::vector<std::string> names(const Json& j, const char* key) {
    std::vector<std::string> out;
    if (!j.contains(key)) return out;
    const Json& v = j.at(key);
    if (v.is_string()) out.push_back(v.get<std::string>());
    else for (auto& s : v) out.push_back(s.get<std::string>());
    return out;
}

std::string join(const std::vector<std::string>& v, const char* sep) {
    std::string s;
    for (auto& x : v) s += (s.empty() ? "" : sep) + x;
    return s;
}

}  // namespace

bool InputBindings::load(const std::filesystem::path& file) {
    std::string text;
    if (!readFile(file, text)) {
        logWarning("input bindings " + file.string() + " cannot be read; keys and controllers feed no virtual input");
        return false;
    }
    return parse(text, file.string());
}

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
        auto readButton = [](const Json& b, std::string name) {
            Button x;
            x.name = std::move(name);
            x.label = b.value("label", x.name);
            x.keys = names(b, "keys");
            x.controller = names(b, "controller");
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
            axes.push_back(std::move(x));
        }
        for (auto& sl : j.value("sliders", Json::array())) {
            SliderBinding x;
            x.name = sl.at("name").get<std::string>();
            x.label = sl.value("label", x.name);
            x.down = readButton(sl.value("down", Json::object()), x.name);
            x.up = readButton(sl.value("up", Json::object()), x.name);
            x.rate = sl.value("rate", 1.0f);
            if (!std::isfinite(x.rate)) throw std::runtime_error("slider " + x.name + ": rate must be a number");
            sliders.push_back(std::move(x));
        }
    } catch (const std::exception& e) {
        logWarning("input bindings " + std::string(label) + ": " + e.what());
        return false;
    }
    m_buttons = std::move(buttons);
    m_axes = std::move(axes);
    m_sliders = std::move(sliders);
    return true;
}

bool InputBindings::buttonHeld(const Button& b, const DeviceState& d) const {
    for (auto& k : b.keys)
        if (d.keys.count(k) || d.tappedKeys.count(k)) return true;
    for (auto& c : b.controller) {
        if (d.controllerButtons.count(c)) return true;
        // Triggers are axes in SDL: half-way pressed counts as held. A stick direction works as
        // a button too: "leftx-" is the left stick pushed half-way left.
        char sign = c.empty() ? 0 : c.back();
        std::string axis = sign == '+' || sign == '-' ? c.substr(0, c.size() - 1) : c;
        auto it = d.controllerAxes.find(axis);
        if (it == d.controllerAxes.end()) continue;
        if (sign == '-' ? it->second < -0.5f : it->second > 0.5f) return true;
    }
    return false;
}

void InputBindings::apply(const DeviceState& d, InputSystem& input) {
    for (SliderBinding& s : m_sliders) {
        float v = float((buttonHeld(s.up, d) ? 1 : 0) - (buttonHeld(s.down, d) ? 1 : 0)) * s.rate;
        if (v != 0 || s.last != 0) input.setAxis(s.name, v);
        s.last = v;
    }
    for (Button& b : m_buttons) {
        bool held = buttonHeld(b, d);
        if (held && !b.held) input.setButtonDown(b.name);
        if (!held && b.held) input.setButtonUp(b.name);
        b.held = held;
    }
    for (Axis& a : m_axes) {
        float v = 0;
        for (auto& k : a.positive) if (d.keys.count(k)) { v += 1; break; }
        for (auto& k : a.negative) if (d.keys.count(k)) { v -= 1; break; }
        if (!a.controller.empty())
            if (auto it = d.controllerAxes.find(a.controller); it != d.controllerAxes.end()) {
                float s = it->second;
                if (std::abs(s) > a.deadZone)
                    v += (s - std::copysign(a.deadZone, s)) / (1 - a.deadZone) * (a.invert ? -1.0f : 1.0f);
            }
        if (a.mouse == "x") v += d.mouseDelta.x * a.mouseScale;
        else if (a.mouse == "y") v += d.mouseDelta.y * a.mouseScale;
        v = std::clamp(v, -1.0f, 1.0f);  // the input system holds axes in -1..1
        if (v != 0 || a.last != 0) input.setAxis(a.name, v);
        a.last = v;
    }
}

bool InputBindings::binds(std::string_view name, bool key, bool controller) const {
    for (auto& b : m_buttons)
        if (b.name == name && (!key || !b.keys.empty()) && (!controller || !b.controller.empty())) return true;
    for (auto& a : m_axes)
        if (a.name == name && (!key || !a.negative.empty() || !a.positive.empty()) &&
            (!controller || !a.controller.empty()))
            return true;
    for (auto& s : m_sliders)
        if (s.name == name && (!key || (!s.down.keys.empty() && !s.up.keys.empty())) &&
            (!controller || (!s.down.controller.empty() && !s.up.controller.empty())))
            return true;
    return false;
}

bool InputBindings::hasButton(std::string_view name) const {
    return std::any_of(m_buttons.begin(), m_buttons.end(), [&](const Button& b) { return b.name == name; });
}

bool InputBindings::hasAxis(std::string_view name) const {
    return std::any_of(m_axes.begin(), m_axes.end(), [&](const Axis& a) { return a.name == name; }) ||
           std::any_of(m_sliders.begin(), m_sliders.end(), [&](const SliderBinding& s) { return s.name == name; });
}

std::vector<std::string> InputBindings::describe() const {
    std::vector<std::string> out;
    auto line = [&](const std::string& label, std::vector<std::string> keys, std::vector<std::string> pad) {
        std::string s = label + ": " + (keys.empty() ? "-" : join(keys, ", "));
        if (!pad.empty()) s += " / controller " + join(pad, ", ");
        out.push_back(s);
    };
    for (auto& b : m_buttons) line(b.label, b.keys, b.controller);
    for (auto& a : m_axes) {
        std::vector<std::string> keys;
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

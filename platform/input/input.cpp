// Keys, pointer and the virtual input layer. Presses and releases are latched as they arrive
// and become this frame's edges at the next beginFrame, so a press and release between two
// frames is still seen as one press.
#include "platform/input/input.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <cstdio>

namespace ir {

// Creates the entry on first use, so the result is not null. Growth of an unordered_map does not
// move its elements, so the pointer survives later insertions.
InputSystem::Edge* InputSystem::edge(std::unordered_map<std::string, Edge>& map, std::string_view n) {
    auto it = map.find(std::string(n));
    if (it == map.end()) it = map.emplace(std::string(n), Edge{}).first;
    return &it->second;
}

// The reading counterpart of edge: a name that was not seen before gives nullptr and is not added,
// and the getters then answer false.
const InputSystem::Edge* InputSystem::find(const std::unordered_map<std::string, Edge>& map,
                                           std::string_view n) {
    auto it = map.find(std::string(n));
    return it == map.end() ? nullptr : &it->second;
}

// Only sets a latch; getKey and getKeyDown change at the next beginFrame. Repeats while the key is
// held are harmless, because advance ignores a press of something already held.
void InputSystem::keyDown(std::string_view key) {
    edge(m_keys, key)->pendingDown = true;
    notify("keydown", key);
}
void InputSystem::keyUp(std::string_view key) {
    edge(m_keys, key)->pendingUp = true;
    notify("keyup", key);
}
bool InputSystem::getKey(std::string_view key) const {
    auto* e = find(m_keys, key);
    return e && e->held;
}
bool InputSystem::getKeyDown(std::string_view key) const {
    auto* e = find(m_keys, key);
    return e && e->down;
}
bool InputSystem::getKeyUp(std::string_view key) const {
    auto* e = find(m_keys, key);
    return e && e->up;
}

// The position counts at once, the button from the next beginFrame. A down and an up between two
// frames leave m_pointerNext false but the latch set, so the pointer is down for one frame.
void InputSystem::setPointer(glm::vec2 position, bool down) {
    m_pointer = position;
    if (down && !m_pointerDown) m_pressLatch = true;  // a tap shorter than a frame still counts
    m_pointerNext = down;
}

void InputSystem::padDown(std::string_view button) {
    edge(m_pads, button)->pendingDown = true;
    notify("paddown", button);
}
void InputSystem::padUp(std::string_view button) {
    edge(m_pads, button)->pendingUp = true;
    notify("padup", button);
}
// Takes effect at once, unlike the buttons, and the observer hears only of changes. A new slot
// starts at 0, so a first value of 0 is not reported.
void InputSystem::setPadAxis(std::string_view axis, float value) {
    if (!std::isfinite(value)) value = 0;
    value = std::clamp(value, -1.0f, 1.0f);
    float& slot = m_padAxes[std::string(axis)];
    if (slot != value) notifyValue("padaxis", axis, value);
    slot = value;
}

void InputSystem::addMouseDelta(glm::vec2 d) {
    // Movements are summed until the next frame, and a single NaN would spoil the whole sum.
    if (!std::isfinite(d.x) || !std::isfinite(d.y)) return;
    m_mouseDeltaNext += d;
    if (m_observer && (d.x != 0 || d.y != 0)) {
        char text[64];
        std::snprintf(text, sizeof text, "mouse %.9g %.9g", double(d.x), double(d.y));
        m_observer(text);
    }
}

void InputSystem::notifyValue(const char* action, std::string_view name, float value) {
    // Axis values written by the bindings are not reported, since the device input behind them
    // already was. Nine significant digits are enough to restore a float exactly.
    if (!m_observer || m_applyingBindings) return;
    char text[32];
    std::snprintf(text, sizeof text, " %.9g", double(value));
    m_observer(std::string(action) + " " + std::string(name) + text);
}

// From the bindings this shows in the same frame, because beginFrame advances m_buttons after
// applying them; from elsewhere it waits for the next beginFrame.
void InputSystem::setButtonDown(std::string_view name) {
    edge(m_buttons, name)->pendingDown = true;
    notify("press", name);
}
void InputSystem::setButtonUp(std::string_view name) {
    edge(m_buttons, name)->pendingUp = true;
    notify("release", name);
}
bool InputSystem::getButton(std::string_view name) const {
    auto* e = find(m_buttons, name);
    return e && e->held;
}
bool InputSystem::getButtonDown(std::string_view name) const {
    auto* e = find(m_buttons, name);
    return e && e->down;
}
bool InputSystem::getButtonUp(std::string_view name) const {
    auto* e = find(m_buttons, name);
    return e && e->up;
}

void InputSystem::setAxis(std::string_view name, float value) {
    // Not clamped: look axes carry per-frame deltas larger than 1.
    if (!std::isfinite(value)) value = 0;
    float& slot = m_axes[std::string(name)];
    if (slot != value) notifyValue("axis", name, value);
    slot = value;
}

float InputSystem::getAxis(std::string_view name) const {
    auto it = m_axes.find(std::string(name));
    return it == m_axes.end() ? 0.0f : it->second;
}

// Axes drop to 0 at once, buttons get their release edge at the next beginFrame. A press still
// waiting is cancelled and is not seen at all. Keys and controller buttons keep their state.
void InputSystem::releaseAll() {
    for (auto& [name, e] : m_buttons)
        if (e.held || e.pendingDown) {
            e.pendingDown = false;
            e.pendingUp = true;
        }
    for (auto& [name, v] : m_axes) v = 0;
}

namespace {
template <class Map>
void advance(Map& map) {
    for (auto& [name, e] : map) {
        e.down = e.up = false;
        // The press is handled before the release, so when both are waiting the frame shows down
        // and up together and held ends false.
        if (e.pendingDown && !e.held) {
            e.down = true;
            e.held = true;
        }
        // A release of something not held gives no edge.
        if (e.pendingUp && (e.held || e.down)) {
            e.up = true;
            e.held = false;
        }
        e.pendingDown = e.pendingUp = false;
    }
}
}  // namespace

DeviceState InputSystem::devices() const {
    DeviceState d;
    // Taps are listed apart from held keys because buttons answer to both and axes only to held
    // ones.
    for (auto& [name, e] : m_keys) {
        if (e.held) d.keys.insert(name);
        if (e.down) d.tappedKeys.insert(name);
    }
    // Controller buttons have no tap set, so one pressed and released between frames counts as
    // held for this frame.
    for (auto& [name, e] : m_pads)
        if (e.held || e.down) d.controllerButtons.insert(name);
    d.controllerAxes = m_padAxes;
    d.mouseDelta = m_mouseDelta;
    return d;
}

bool InputSystem::held(const Press& p) const {
    if (p.device == InputDevice::Key) return getKey(p.name);
    // Axes are looked up first, which is how a trigger is found; it counts as held above the same
    // 0.5 that capture uses.
    if (auto it = m_padAxes.find(p.name); it != m_padAxes.end()) return it->second > 0.5f;
    auto* e = find(m_pads, p.name);
    return e && e->held;
}

// The first key, controller button or trigger that went down this frame.
void InputSystem::capture() {
    // Keys win over controller buttons, and those over triggers, when several go down in one
    // frame.
    for (auto& [name, e] : m_keys)
        if (e.down && !m_captured) m_captured = Press{InputDevice::Key, name};
    for (auto& [name, e] : m_pads)
        if (e.down && !m_captured) m_captured = Press{InputDevice::Controller, name};
    // Triggers have no edges, so one is made by comparing with the last frame: 0.3 then 0.7
    // counts, while one already at 0.7 does not.
    for (const char* trigger : {"lefttrigger", "righttrigger"})
        if (!m_captured && m_padAxes[trigger] > 0.5f && m_lastPadAxes[trigger] <= 0.5f)
            m_captured = Press{InputDevice::Controller, trigger};
    if (m_captured) m_letGo = m_captured;
}

// The devices' edges first, then what the bindings derive from them, then the virtual
// buttons' edges: a key and the button it is bound to go down in the same frame.
void InputSystem::beginFrame() {
    advance(m_keys);
    advance(m_pads);
    m_mouseDelta = m_mouseDeltaNext;
    m_mouseDeltaNext = {0, 0};
    if (m_capturing && !m_captured) capture();
    // The captured input keeps the bindings paused until it is released, so the press that was
    // captured does not also work its control.
    if (m_letGo && !held(*m_letGo)) m_letGo.reset();
    m_applyingBindings = true;
    if (!m_capturing && !m_letGo) m_bindings.apply(devices(), *this);
    m_applyingBindings = false;
    // Must come after capture, which needs the previous frame's values to compare with.
    m_lastPadAxes = m_padAxes;
    advance(m_buttons);
    m_pointerWasDown = m_pointerDown;
    m_pointerDown = m_pointerNext || m_pressLatch;
    m_pressLatch = false;
}

// Can be called repeatedly: the world owns a single InputSystem, created by the first call.
InputSystem& installInput(World& world) {
    if (auto* s = world.subsystem<InputSystem>()) return *s;
    return world.addSubsystem(std::make_unique<InputSystem>());
}

InputSystem& input(World& world) { return installInput(world); }

}  // namespace ir

// Input: the devices (keys, game-controller buttons and axes, pointer and touches) and the
// virtual input layer of named buttons and axes that on-screen controls, the binding table
// (keys and controllers), scripted input and the autopilot all feed. Game code reads virtual
// input names only, never keys; the window backend and scripts feed the devices.
#pragma once
#include <functional>
#include <optional>
#include <utility>
#include <glm/glm.hpp>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/input/bindings.h"
#include "platform/loop/world.h"

namespace ir {

// Keys by name, lower case as SDL names them: "r", "escape", "space", "left shift", "up", "f11".
struct Touch {
    int id = 0;
    glm::vec2 position{0};  // screen pixels, origin bottom-left (as the UI uses)
    glm::vec2 delta{0};
    enum class Phase { Began, Moved, Stationary, Ended } phase = Phase::Began;
};

class InputSystem : public Subsystem {
public:
    // --- raw devices (fed by the window backend or a script) ---------------------------------
    void keyDown(std::string_view key);
    void keyUp(std::string_view key);
    bool getKey(std::string_view key) const;
    bool getKeyDown(std::string_view key) const;  // went down this frame
    bool getKeyUp(std::string_view key) const;

    void setPointer(glm::vec2 position, bool down);
    glm::vec2 pointerPosition() const { return m_pointer; }
    bool pointerHeld() const { return m_pointerDown; }
    bool pointerPressed() const { return m_pointerDown && !m_pointerWasDown; }
    bool pointerReleased() const { return !m_pointerDown && m_pointerWasDown; }
    void addMouseDelta(glm::vec2 d);
    glm::vec2 mouseDelta() const { return m_mouseDelta; }

    void setTouches(std::vector<Touch> touches) { m_touches = std::move(touches); }

    // Game-controller buttons and axes under SDL's game-controller names ("a", "leftx").
    void padDown(std::string_view button);
    void padUp(std::string_view button);
    void setPadAxis(std::string_view axis, float value);  // -1..1, triggers 0..1

    // --- the binding table ------------------------------------------------------------------
    // Applied at every beginFrame to the devices: a key and the virtual button it is bound to
    // go down in the same frame. False (logged) when the file is unusable; the table stays.
    bool loadBindings(const std::filesystem::path& file) { return m_bindings.load(file); }
    InputBindings& bindings() { return m_bindings; }
    const std::vector<Touch>& touches() const { return m_touches; }

    // --- taking the next press, for rebinding ------------------------------------------------
    // From now until a key or controller button (a trigger pushed past half-way counts) goes
    // down, and then until it is let go, the binding table feeds no virtual input: the press
    // that rebinds an action does nothing else. takePress() hands it over once.
    struct Press {
        InputDevice device;
        std::string name;
    };
    void capturePress() {
        m_capturing = true;
        m_captured.reset();
    }
    void cancelCapture() {
        m_capturing = false;
        m_captured.reset();
    }
    bool capturing() const { return m_capturing; }
    std::optional<Press> takePress() {
        if (!m_captured) return std::nullopt;
        m_capturing = false;
        return std::exchange(m_captured, std::nullopt);
    }

    // --- the virtual input layer ------------------------------------------------------------
    void setButtonDown(std::string_view name);
    void setButtonUp(std::string_view name);
    bool getButton(std::string_view name) const;
    bool getButtonDown(std::string_view name) const;  // pressed this frame
    bool getButtonUp(std::string_view name) const;    // released this frame
    void setAxis(std::string_view name, float value);
    float getAxis(std::string_view name) const;  // 0 for an axis never set
    // Releases every virtual button and zeroes the axes (the mission screens do this).
    void releaseAll();

    // Frame edges: "this frame" means since the previous beginFrame.
    void beginFrame() override;

    // Sees every device change and every virtual button and axis change as it arrives, written
    // as a line of the scripted-input format without its time ("press FireBullets",
    // "axis Mouse X 0.5", "keydown left shift", "paddown a", "mouse 3 -1.5"); the recorder of a play session
    // listens here. What the binding table derives from the devices is not reported: a replay
    // derives it again from the devices.
    using Observer = std::function<void(const std::string& line)>;
    void setObserver(Observer observer) { m_observer = std::move(observer); }

    // --- the player's preferences -------------------------------------------------------------
    // A factor on every look input (pad, stick, mouse) and the inverted vertical look.
    void setLookPreferences(float sensitivity, bool invertVertical) {
        m_lookSensitivity = sensitivity;
        m_invertLook = invertVertical;
    }
    float lookSensitivity() const { return m_lookSensitivity; }
    bool invertedLook() const { return m_invertLook; }
    // Controller rumble (hits, crashes): the window backend installs what makes its devices
    // rumble; rumble() passes a request on only while vibration is on and such a device is
    // installed, and says whether it did.
    using Rumble = std::function<void(float strength, float seconds)>;
    void setRumbleDevice(Rumble device) { m_rumbleDevice = std::move(device); }
    void setVibration(bool on) { m_vibration = on; }
    bool vibration() const { return m_vibration; }
    bool rumble(float strength, float seconds) {
        if (!m_vibration || !m_rumbleDevice) return false;
        m_rumbleDevice(strength, seconds);
        return true;
    }

private:
    float m_lookSensitivity = 1;
    bool m_invertLook = false;
    bool m_vibration = true;
    Rumble m_rumbleDevice;
    struct Edge {
        bool held = false, down = false, up = false;
        bool pendingDown = false, pendingUp = false;
    };
    Edge* edge(std::unordered_map<std::string, Edge>& map, std::string_view name);
    static const Edge* find(const std::unordered_map<std::string, Edge>& map, std::string_view n);
    std::unordered_map<std::string, Edge> m_keys;
    std::unordered_map<std::string, Edge> m_buttons;
    std::unordered_map<std::string, Edge> m_pads;
    std::unordered_map<std::string, float> m_padAxes;
    InputBindings m_bindings;
    bool m_applyingBindings = false;
    std::unordered_map<std::string, float> m_axes;
    glm::vec2 m_pointer{0};
    bool m_pointerDown = false, m_pointerWasDown = false, m_pointerNext = false;
    bool m_pressLatch = false;
    glm::vec2 m_mouseDelta{0}, m_mouseDeltaNext{0};
    std::vector<Touch> m_touches;
    Observer m_observer;
    void notify(const char* action, std::string_view name) {
        if (m_observer && !m_applyingBindings) m_observer(std::string(action) + " " + std::string(name));
    }
    void notifyValue(const char* action, std::string_view name, float value);
    DeviceState devices() const;
    bool m_capturing = false;
    std::optional<Press> m_captured, m_letGo;  // m_letGo: the press taken, until it is released
    std::unordered_map<std::string, float> m_lastPadAxes;
    void capture();
    bool held(const Press& p) const;
};

// Adds the input system to a world, once; it goes first so that every other subsystem sees
// this frame's edges (installEngine and the test fixture call it before anything else).
InputSystem& installInput(World& world);
// The world's input system; a world that has none gets one here.
InputSystem& input(World& world);

}  // namespace ir

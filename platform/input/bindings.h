// The binding table from content/input/bindings.json: keys and game-controller inputs mapped onto
// the virtual buttons and axes of the game. It is the only place that names keys and controller
// inputs; everything the game reads is a virtual input name. The input system applies it at the
// start of every frame, windowed or headless, so a key fed by a script does what the same key
// does in a window. Works on a plain device snapshot, so it is tested without a window.
//
//   { "buttons": [ { "name": "FireBullets", "keys": ["j"], "controller": ["righttrigger"] } ],
//     "axes":    [ { "name": "Horizontal", "negative": ["a", "left"], "positive": ["d", "right"],
//                    "controller": "leftx", "deadZone": 0.2, "invert": false,
//                    "mouse": "x", "mouseScale": 0.1 } ],
//     "sliders": [ { "name": "ShipThrottle", "rate": 1,
//                    "down": { "keys": ["s"], "controller": ["lefttrigger"] },
//                    "up":   { "keys": ["w"], "controller": ["righttrigger"] } } ] }
// A slider binding feeds the axis of its name: +rate while an up source is held, -rate while a
// down source is (the UI moves a slider whose shortcut is that axis by that part of its range
// per second). UI buttons name a virtual button as their shortcut and the UI clicks them.
// Keys are SDL's lower-case key names; controller names are SDL's game-controller names ("a",
// "leftshoulder", "dpup", "leftx", "righttrigger"; a trigger also works as a button, and so does
// a stick direction: "leftx-", "lefty+").
//
// Every control may say where it is used, "in": ["robot", "car"] (none: everywhere). The
// player's actions, the ones the settings screen rebinds, each stand for one key and one
// controller button in a list of controls ("Vertical+" is an axis' positive keys, "ShipThrottle-"
// a slider's down side):
//     "actions": [ { "name": "forward", "key": "w", "controller": "righttrigger",
//                    "controls": ["Accelerate", "Vertical+", "ShipThrottle+"] } ]
// Rebinding replaces that key (or button) in those controls. A key another action has where the
// two are both used is swapped with it; a key a control outside the actions has there (the
// arrows, Return, F5) is refused, so no key ever does two things at once.
#pragma once
#include <filesystem>
#include <nlohmann/json_fwd.hpp>
#include <glm/glm.hpp>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace ir {

class InputSystem;

// Where the game's table lives, relative to the content folder.
inline constexpr std::string_view kBindingsFile = "input/bindings.json";

// What the devices hold this frame.
struct DeviceState {
    std::set<std::string, std::less<>> keys;               // held keys
    // Keys that went down since the last apply, so a tap shorter than a frame still presses.
    std::set<std::string, std::less<>> tappedKeys;
    std::set<std::string, std::less<>> controllerButtons;  // held buttons of any controller
    std::unordered_map<std::string, float> controllerAxes; // -1..1 (triggers 0..1)
    glm::vec2 mouseDelta{0};                               // pixels this frame, y up
};

// The two kinds of input an action has one of.
enum class InputDevice { Key, Controller };

// Whether a name is one of the keys or controller buttons a binding can name: SDL's lower-case
// key names ("j", "space", "left ctrl", "f5") and game-controller buttons and triggers.
bool isInputName(InputDevice device, std::string_view name);
// A number for each of those names that never changes (the saved settings keep it), and back;
// 0 and "" for none.
int inputCode(InputDevice device, std::string_view name);
std::string_view inputName(InputDevice device, int code);

struct BindingAction {
    std::string name;
    std::string key, controller;  // now ("" none)
    std::vector<std::string> controls;
    std::vector<std::string> where;  // where its controls are used (empty: everywhere)
    bool takesKey = false, takesController = false;  // some control has keys / controller buttons
    std::string& input(InputDevice d) { return d == InputDevice::Key ? key : controller; }
    const std::string& input(InputDevice d) const { return d == InputDevice::Key ? key : controller; }
    bool takes(InputDevice d) const { return d == InputDevice::Key ? takesKey : takesController; }
};

struct Rebinding {
    enum class Outcome { Bound, Swapped, Refused, Unknown } outcome = Outcome::Unknown;
    std::string other;  // Swapped: the action that took the old input; Refused: the control that keeps it
};

class InputBindings {
public:
    // False (with a located warning) when the file cannot be read or has the wrong shape; the
    // bindings then stay as they were.
    bool load(const std::filesystem::path& file);
    bool parse(std::string_view json, std::string_view label);

    // Feeds the virtual input from the devices. A button goes down when its first source goes
    // down and up when its last source is released; an axis is written while its sources give a
    // value and set to 0 once when they stop, so on-screen controls keep working beside them.
    void apply(const DeviceState& devices, InputSystem& input);

    // "FireBullets: J / controller right trigger", one line per control, for the pause screen
    // and the README.
    std::vector<std::string> describe() const;
    // Whether a control of this name is bound, to at least one key and/or controller input.
    bool binds(std::string_view name, bool key, bool controller) const;
    // Whether the table feeds a virtual button, or an axis (an axis or slider binding), of this
    // name: what a UI button's or slider's shortcut must name to answer to anything.
    bool hasButton(std::string_view name) const;
    bool hasAxis(std::string_view name) const;
    size_t size() const { return m_buttons.size() + m_axes.size() + m_sliders.size(); }

    // --- the player's actions -------------------------------------------------------------
    const std::vector<BindingAction>& actions() const { return m_actions; }
    const BindingAction* action(std::string_view name) const;
    // Gives `action` this key or controller button (swapped or refused as the header says).
    Rebinding rebind(std::string_view action, InputDevice device, std::string_view input);
    // Back to the table as it was loaded.
    void resetActions();

private:
    struct Button {
        std::string name, label;
        std::vector<std::string> keys, controller;
        std::vector<std::string> where;
        bool held = false;
    };
    struct Axis {
        std::string name, label;
        std::vector<std::string> negative, positive;
        std::string controller, mouse;
        float deadZone = 0.2f, mouseScale = 0.1f;
        bool invert = false;
        std::vector<std::string> where;
        float last = 0;
    };
    struct SliderBinding {
        std::string name, label;
        Button down, up;
        float rate = 1;
        float last = 0;
    };
    bool buttonHeld(const Button& b, const DeviceState& d) const;
    // One list of inputs of one control ("Jump", "Vertical+"), with where the control is used.
    struct Sources {
        std::string control;
        const std::vector<std::string>* where;
        InputDevice device;
        std::vector<std::string>* inputs;
    };
    std::vector<Sources> allSources();
    std::vector<Sources> sourcesOf(const BindingAction& a, InputDevice d);
    bool readActions(const nlohmann::json& j);
    // What holds `input` where `a` is used, apart from `a` itself and `besides`: the action to
    // swap with (or nullptr) and a control that keeps it (empty: none).
    std::pair<BindingAction*, std::string> holders(const BindingAction& a, InputDevice d, std::string_view input,
                                                   const BindingAction* besides);
    void exchange(BindingAction& a, BindingAction* b, InputDevice d, const std::string& to);
    std::string m_text, m_label;  // what was loaded, for resetActions
    std::vector<BindingAction> m_actions;
    std::vector<Button> m_buttons;
    std::vector<SliderBinding> m_sliders;
    std::vector<Axis> m_axes;
};

}  // namespace ir

// The saved keys and controller buttons and how they reach the binding table.
#include "screens/controls.h"

#include <optional>

#include "platform/input/input.h"
#include "platform/log/log.h"
#include "platform/store/store.h"
#include "platform/ui/translations.h"
#include "platform/ui/widgets.h"

#include <cctype>

namespace screens {
using namespace ir;

namespace {

// Moves the player's rebinding choices between the settings store, the world's binding table and
// text lines. The table is the live state: a rebind changes it first and then stores what it now
// holds, while loading resets it to its defaults and replays the stored codes over them. Text
// lines are replayed the same way but leave the store alone. The order of devices here, key before
// controller, also fixes the order of the help text's arguments.
constexpr InputDevice kDevices[] = {InputDevice::Key, InputDevice::Controller};

// Stores what the table holds for the action at this moment, so it must run after the rebind. A
// code of 0 is not written.
void save(const BindingAction& a, InputDevice d) {
    if (const int code = inputCode(d, a.input(d))) prefs().setInt(bindingKey(a.name, d), code);
}

}  // namespace

std::string inputText(InputDevice device, const std::string& name) {
    if (name.empty()) return "-";
    const std::string key = (device == InputDevice::Key ? "key." : "pad.") + name;
    if (translations().has(key)) return translations().text(key);
    std::string out = name;
    // Without a translation each word gets a capital: "left ctrl" becomes "Left Ctrl". The cast
    // matters because toupper is undefined for negative char values.
    for (size_t i = 0; i < out.size(); ++i)
        if (i == 0 || out[i - 1] == ' ') out[i] = char(std::toupper(static_cast<unsigned char>(out[i])));
    return out;
}

void KeysHelp::reflect(Reflector<KeysHelp>&) {}

void KeysHelp::update() {
    auto* text = getComponent<Text>();
    if (!text || text->key.empty()) return;
    const auto& actions = ir::input(world()).bindings().actions();
    std::vector<std::string> args;
    for (InputDevice d : kDevices)
        for (const BindingAction& a : actions) args.push_back(inputText(d, a.input(d)));
    // The arguments are rebuilt on each update, but the text is set only when one of them differs.
    if (args != text->keyArgs) text->setKey(text->key, std::move(args));
}

// Saving, loading and deleting all build their key here; another spelling would orphan the values
// players have already stored.
std::string bindingKey(std::string_view action, InputDevice device) {
    return "settings.bind." + std::string(action) + (device == InputDevice::Key ? ".key" : ".pad");
}

// On a swap two actions changed, so the one named by r.other is saved as well, for the same
// device. With any other outcome nothing is written.
Rebinding rebindAction(World& world, std::string_view action, InputDevice device, std::string_view input) {
    InputBindings& table = ir::input(world).bindings();
    const Rebinding r = table.rebind(action, device, input);
    if (r.outcome == Rebinding::Outcome::Bound || r.outcome == Rebinding::Outcome::Swapped) {
        save(*table.action(action), device);
        if (r.outcome == Rebinding::Outcome::Swapped) save(*table.action(r.other), device);
    }
    return r;
}

void resetBindings(World& world) {
    InputBindings& table = ir::input(world).bindings();
    for (const BindingAction& a : table.actions())
        for (InputDevice d : kDevices) prefs().deleteKey(bindingKey(a.name, d));
    table.resetActions();
}

void applyBindings(World& world) {
    InputBindings& table = ir::input(world).bindings();
    // Starting from the defaults makes repeated calls independent of what the table held before.
    table.resetActions();
    // Names first: rebinding may change the actions' list entries.
    std::vector<std::string> names;
    for (const BindingAction& a : table.actions()) names.push_back(a.name);
    for (const std::string& name : names)
        for (InputDevice d : kDevices) {
            const std::string key = bindingKey(name, d);
            if (!prefs().hasKey(key)) continue;
            const std::string_view input = inputName(d, prefs().getInt(key));
            // A code without a name skips the table and takes a default Rebinding, which has to
            // count as neither Bound nor Swapped to reach the warning. Swaps made here change only
            // the table; the store is not rewritten.
            const Rebinding r = input.empty() ? Rebinding{} : table.rebind(name, d, input);
            if (r.outcome == Rebinding::Outcome::Bound || r.outcome == Rebinding::Outcome::Swapped) continue;
            logWarning("settings: " + key + " = " + std::to_string(prefs().getInt(key)) +
                       (input.empty() ? " names no key or button" : " (" + std::string(input) + ") cannot be used now") +
                       "; keeping " + std::string(table.action(name)->input(d).empty() ? "none" : table.action(name)->input(d)));
            // Deleted last, because the warning above still reads the stored number.
            prefs().deleteKey(key);
        }
}

namespace {
struct Line {
    std::string action;
    InputDevice device;
    std::string input;
};
// Splits at the first two spaces only, so the input may contain spaces itself: "jump key left
// ctrl" gives "jump", Key and "left ctrl". An action name with a space cannot be read back.
// Whether the action exists is left to the table.
std::optional<Line> parseLine(std::string_view text) {
    const size_t a = text.find(' ');
    if (a == std::string_view::npos) return std::nullopt;
    const size_t b = text.find(' ', a + 1);
    if (b == std::string_view::npos) return std::nullopt;
    const std::string_view kind = text.substr(a + 1, b - a - 1);
    if (kind != "key" && kind != "pad") return std::nullopt;
    Line l{std::string(text.substr(0, a)), kind == "key" ? InputDevice::Key : InputDevice::Controller,
           std::string(text.substr(b + 1))};
    if (l.action.empty() || !isInputName(l.device, l.input)) return std::nullopt;
    return l;
}
}  // namespace

bool isBindingLine(std::string_view line) { return parseLine(line).has_value(); }

// The store decides which actions are listed, the table which input is written, so an action
// without a saved key gives no line.
std::vector<std::string> bindingLines(World& world) {
    std::vector<std::string> out;
    for (const BindingAction& a : ir::input(world).bindings().actions())
        for (InputDevice d : kDevices)
            if (prefs().hasKey(bindingKey(a.name, d)) && !a.input(d).empty())
                out.push_back(a.name + (d == InputDevice::Key ? " key " : " pad ") + a.input(d));
    return out;
}

// Calls the table directly instead of rebindAction, which would save. A bad line does not stop the
// later ones, and an empty list leaves the defaults and returns true.
bool useBindingLines(World& world, const std::vector<std::string>& lines) {
    InputBindings& table = ir::input(world).bindings();
    table.resetActions();
    bool all = true;
    for (const std::string& text : lines) {
        const std::optional<Line> l = parseLine(text);
        const Rebinding r = l ? table.rebind(l->action, l->device, l->input) : Rebinding{};
        if (r.outcome != Rebinding::Outcome::Bound && r.outcome != Rebinding::Outcome::Swapped) {
            logWarning("bindings: '" + text + "' cannot be used");
            all = false;
        }
    }
    return all;
}

}  // namespace screens

// The saved keys and controller buttons and how they reach the binding table.
#include "screens/controls.h"

#include "platform/input/input.h"
#include "platform/log/log.h"
#include "platform/store/store.h"

namespace screens {
using namespace ir;

namespace {

constexpr InputDevice kDevices[] = {InputDevice::Key, InputDevice::Controller};

void save(const BindingAction& a, InputDevice d) {
    if (const int code = inputCode(d, a.input(d))) prefs().setInt(bindingKey(a.name, d), code);
}

}  // namespace

std::string bindingKey(std::string_view action, InputDevice device) {
    return "settings.bind." + std::string(action) + (device == InputDevice::Key ? ".key" : ".pad");
}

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
    table.resetActions();
    // Names first: rebinding may change the actions' list entries.
    std::vector<std::string> names;
    for (const BindingAction& a : table.actions()) names.push_back(a.name);
    for (const std::string& name : names)
        for (InputDevice d : kDevices) {
            const std::string key = bindingKey(name, d);
            if (!prefs().hasKey(key)) continue;
            const std::string_view input = inputName(d, prefs().getInt(key));
            const Rebinding r = input.empty() ? Rebinding{} : table.rebind(name, d, input);
            if (r.outcome == Rebinding::Outcome::Bound || r.outcome == Rebinding::Outcome::Swapped) continue;
            logWarning("settings: " + key + " = " + std::to_string(prefs().getInt(key)) +
                       (input.empty() ? " names no key or button" : " (" + std::string(input) + ") cannot be used now") +
                       "; keeping " + std::string(table.action(name)->input(d).empty() ? "none" : table.action(name)->input(d)));
            prefs().deleteKey(key);
        }
}

}  // namespace screens

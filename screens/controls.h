// The player's keys and controller buttons, kept with the settings: each action of the binding
// table (content/input/bindings.json: "forward", "jump", ...) that the player rebinds is saved at
// once under "settings.bind.<action>.key" and "settings.bind.<action>.pad" (a number standing
// for the input's name, platform/input/bindings.h), and applied to the running input at once.
// A stored value that names no input, or that the table refuses now, is ignored with a warning
// and forgotten, so the warning is given once.
#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "platform/input/bindings.h"
#include "platform/object/reflect.h"

namespace ir {
class World;
}

namespace screens {

// How an input is shown: "Space", "Left Ctrl", "J", a controller's "RT" (the translation
// table's "key.*" and "pad.*" where it has them); "-" for none.
std::string inputText(ir::InputDevice device, const std::string& name);

// On a Text whose key names the player's keys (the pause screen's help): its arguments are the
// actions' keys, then their controller buttons, in the table's order, kept up to date.
class KeysHelp : public ir::Behaviour {
    IR_COMPONENT(KeysHelp)
public:
    static void reflect(ir::Reflector<KeysHelp>& r);
    void update() override;
};

// "settings.bind.jump.key", "settings.bind.jump.pad"
std::string bindingKey(std::string_view action, ir::InputDevice device);

// Rebinds one action of the world's input (swapping with, or refused by, another as the binding
// table decides) and saves what changed.
ir::Rebinding rebindAction(ir::World& world, std::string_view action, ir::InputDevice device, std::string_view input);
// Every action back to the table's own keys and buttons; the saved ones are forgotten.
void resetBindings(ir::World& world);
// Puts the saved keys and buttons on the world's binding table (applySettings calls it).
void applyBindings(ir::World& world);

// The saved keys and buttons as lines "jump key g", "fire pad y" (a recording's header keeps
// them), and the table with exactly those, the player's own left unsaved and untouched (a
// replay). A line that is not one is skipped and false returned.
std::vector<std::string> bindingLines(ir::World& world);
bool useBindingLines(ir::World& world, const std::vector<std::string>& lines);
// Whether a line is one of those: an action, "key" or "pad", and an input name.
bool isBindingLine(std::string_view line);

}  // namespace screens

// The settings screen's controls page: the actions' keys and buttons, rebinding and reset.
#include <algorithm>
#include <cctype>

#include "platform/input/input.h"
#include "platform/ui/translations.h"
#include "platform/ui/widgets.h"
#include "screens/controls.h"
#include "screens/settings_panel.h"

using namespace ir;

namespace screens {

namespace {

// Runs the controls page around m_waiting, the index of the action awaiting a press, or -1.
// ChooseAction starts a capture on the input system, update polls for the press, and bindPressed
// cancels, binds it, or starts another capture when the press is turned down. Labels, the action
// table and m_waiting share one index, so their order must agree, and showBindings has to follow a
// change for the labels to show it.
std::string actionText(const std::string& action) { return translations().text("controls." + action); }

const std::vector<BindingAction>& actionsOf(World& world) { return ir::input(world).bindings().actions(); }

}  // namespace

void SettingsPanel::showBindings() {
    const auto& actions = actionsOf(world());
    for (size_t i = 0; i < bindingLabels.size(); ++i) {
        // A missing label is skipped, and a label past the end of the table keeps the text it had.
        auto* text = bindingLabels[i] ? bindingLabels[i]->getComponent<Text>() : nullptr;
        if (!text) continue;
        if (int(i) == m_waiting) text->setKey("controls.waiting");
        else if (i < actions.size())
            text->setKey("controls.pair", {inputText(InputDevice::Key, actions[i].key),
                                           inputText(InputDevice::Controller, actions[i].controller)});
    }
}

void SettingsPanel::say(const std::string& key, std::vector<std::string> args) {
    auto* text = controlsMessage ? controlsMessage->getComponent<Text>() : nullptr;
    if (!text) return;
    if (key.empty()) {
        text->key.clear();
        text->text.clear();
    } else {
        text->setKey(key, std::move(args));
    }
}

void SettingsPanel::ChooseAction(int index) {
    // Indexes outside the table stop here, which is what lets bindPressed index the table with
    // m_waiting directly.
    if (index < 0 || index >= int(actionsOf(world()).size())) return;
    m_waiting = index;
    ir::input(world()).capturePress();
    say("controls.hint", {actionText(actionsOf(world())[size_t(index)].name)});
    showBindings();
}

void SettingsPanel::stopWaiting() {
    // Callers such as Close and ResetBindings come here whether or not a wait is on, so the
    // capture is cancelled only when there is one.
    if (m_waiting >= 0) ir::input(world()).cancelCapture();
    m_waiting = -1;
}

void SettingsPanel::ResetBindings() {
    // Ending the wait first keeps a press meant for it from changing the table just reset.
    stopWaiting();
    resetBindings(world());
    say("controls.resetDone");
    showBindings();
}

void SettingsPanel::update() {
    if (m_waiting < 0) return;
    if (auto press = ir::input(world()).takePress()) bindPressed(press->device, press->name);
}

// Escape or the controller's Back cancels; a key or button that cannot be had says why and
// the wait goes on for another.
void SettingsPanel::bindPressed(InputDevice device, const std::string& name) {
    const bool cancel = device == InputDevice::Key ? name == "escape" : name == "back";
    // A copy, not a reference: rebindAction may change the table, and the messages below still
    // need the action as it was, including the input it had.
    const BindingAction action = actionsOf(world())[size_t(m_waiting)];
    if (cancel) {
        stopWaiting();
        say("");
        return showBindings();
    }
    const std::string shown = inputText(device, name), old = inputText(device, action.input(device));
    const Rebinding r = rebindAction(world(), action.name, device, name);
    switch (r.outcome) {
        case Rebinding::Outcome::Bound:
            say("controls.bound", {actionText(action.name), shown});
            stopWaiting();
            break;
        case Rebinding::Outcome::Swapped:
            say("controls.swapped", {shown, actionText(r.other), old});
            stopWaiting();
            break;
        case Rebinding::Outcome::Refused: {
            // If r.other names an action in the table, the message says which one holds the input;
            // otherwise it only says the input is kept.
            const bool byAction = ir::input(world()).bindings().action(r.other) != nullptr;
            byAction ? say("controls.taken", {shown, actionText(r.other)}) : say("controls.kept", {shown});
            // m_waiting is unchanged, so a fresh capture is all the wait needs to go on.
            ir::input(world()).capturePress();
            break;
        }
        case Rebinding::Outcome::Unknown:
            // An action that takes this device was given an input that is not known; one that does
            // not is told it has no key or no button.
            say(action.takes(device) ? "controls.unknown" : device == InputDevice::Key ? "controls.noKey" : "controls.noButton",
                {shown});
            ir::input(world()).capturePress();
            break;
    }
    showBindings();
}

}  // namespace screens

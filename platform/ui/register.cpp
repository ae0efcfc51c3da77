// Registers the UI's component classes and installs the UI subsystem.
#include "platform/ui/register.h"

#include "platform/ui/key_navigation.h"
#include "platform/ui/ui_system.h"

namespace ir {

// Registers the component classes and puts one UiSystem into a world. installUi registers the
// classes on each call, even when the world already has the subsystem, and the world owns the
// object whose reference it returns.
void registerUiClasses() {
    registerClass<RectTransform>();
    registerClass<Canvas>();
    registerClass<SafeArea>();
    registerClass<Image>();
    registerClass<Text>();
    registerClass<Button>();
    registerClass<Slider>();
    registerClass<Toggle>();
    registerClass<Joystick>();
    registerClass<VirtualButton>();
    registerClass<TouchPad>();
    registerClass<KeyNavigation>();
}

UiSystem& installUi(World& world) {
    registerUiClasses();
    if (UiSystem* existing = world.subsystem<UiSystem>()) return *existing;
    return world.addSubsystem(std::make_unique<UiSystem>(world));
}

}  // namespace ir

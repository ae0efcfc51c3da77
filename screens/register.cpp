// Scene-nameable classes of the mission screens and the settings screen.
#include "screens/register.h"

#include "screens/settings_panel.h"
#include "screens/ui_manager.h"

void registerScreensClasses() {
    ir::registerClass<screens::UIManager>();
    ir::registerClass<screens::SettingsPanel>();
}

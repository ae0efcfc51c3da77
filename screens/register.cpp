// Scene-nameable classes of the mission screens.
#include "screens/register.h"

#include "screens/ui_manager.h"

void registerScreensClasses() { ir::registerClass<screens::UIManager>(); }

// Scene-nameable classes of the mission screens and the settings screen.
#include "screens/register.h"

#include "screens/controls.h"
#include "screens/hit_feedback.h"
#include "screens/hud_shape.h"
#include "screens/instruments.h"
#include "screens/minimap_icons.h"
#include "screens/objective_arrow.h"
#include "screens/parking_ring.h"
#include "screens/settings_panel.h"
#include "screens/slider_readout.h"
#include "screens/ui_manager.h"

// Hands the screen component classes to the engine's class registry, one call per type, keeping no
// state of its own. It has to run before a scene that names one of these classes is loaded, and a
// new screen component needs a line here too.
void registerScreensClasses() {
    ir::registerClass<screens::UIManager>();
    ir::registerClass<screens::HudShape>();
    ir::registerClass<screens::ParkingRing>();
    ir::registerClass<screens::ObjectiveArrow>();
    ir::registerClass<screens::MinimapIcons>();
    ir::registerClass<screens::Instruments>();
    ir::registerClass<screens::HitFeedback>();
    ir::registerClass<screens::SliderReadout>();
    ir::registerClass<screens::SettingsPanel>();
    ir::registerClass<screens::KeysHelp>();
}

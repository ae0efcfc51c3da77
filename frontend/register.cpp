// Registration of the front end's components.
#include "frontend/register.h"

#include "frontend/leader_board_script.h"
#include "frontend/main_menu.h"
#include "frontend/main_menu_transformation.h"
#include "frontend/startup_scenes.h"

// Registers the six front-end component classes with the object system, one call per class; a new
// component needs its own line here before scene content can use it.
void registerFrontendClasses() {
    ir::registerClass<frontend::MainMenu>();
    ir::registerClass<frontend::MainMenuTransformation>();
    ir::registerClass<frontend::StartNextScene>();
    ir::registerClass<frontend::ConsentScript>();
    ir::registerClass<frontend::NotificationScript>();
    ir::registerClass<frontend::LeaderBoardScript>();
}

// Registration of the front end's components.
#include "frontend/register.h"

#include "frontend/leader_board_script.h"
#include "frontend/main_menu.h"
#include "frontend/main_menu_transformation.h"
#include "frontend/startup_scenes.h"

void registerFrontendClasses() {
    ir::registerClass<MainMenu>();
    ir::registerClass<MainMenuTransformation>();
    ir::registerClass<StartNextScene>();
    ir::registerClass<ConsentScript>();
    ir::registerClass<NotificationScript>();
    ir::registerClass<LeaderBoardScript>();
}

// A probe for the layer check: a file of a library that sits on ir_core but calls the mission
// screens above it. The include compiles; the link refuses the call.
#include "core/game_manager.h"
#include "screens/ui_manager.h"

bool probeCoreCallsScreens(const core::GameManager& director) { return screens::UIManager::of(director); }

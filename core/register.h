// Registers the mission core's component classes so scene files can name them.
#pragma once

void registerCoreClasses();

namespace ir {
class World;
}
namespace core {
// Scene loads build only the level about to be played: the gameplay scene's level entries are
// built if their "level" choice is the saved level index (the others stay empty stand-ins).
void chooseLevelOnLoad(ir::World& world);
}

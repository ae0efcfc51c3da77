// Assembles the engine and the game: registers every component class so scene files can name
// them, and installs the subsystems in frame order.
#pragma once
#include "platform/loop/world.h"

namespace ironshift {

void registerAllClasses();

struct EngineSetup {
    bool headless = true;
};
// Installs (in this order) UI events, scenes, physics, navigation, animation, particles,
// audio, platform services and rendering. The input system is already there.
void installEngine(ir::World& world, const EngineSetup& setup);

// Calls the game's pause operation (window focus lost); nothing outside a mission.
void pauseGame(ir::World& world);

}  // namespace ironshift

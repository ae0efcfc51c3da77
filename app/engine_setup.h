// Assembles the engine and the game: registers every component class so scene files can name
// them, and installs the subsystems in frame order.
#pragma once
#include "platform/loop/world.h"

namespace ironshift {

void registerAllClasses();

struct EngineSetup {
    bool headless = true;
};
// Shown at the top of the screen for a session whose saved progress runs in memory.
inline constexpr std::string_view kUnsavedProgressNotice =
    "Progress cannot be saved: this session keeps it in memory only";

// Installs (in this order) UI events, scenes, physics, navigation, animation, particles,
// audio, platform services and rendering. The input system is already there. When the saved
// progress runs in memory, the renderer shows kUnsavedProgressNotice.
void installEngine(ir::World& world, const EngineSetup& setup);

// Calls the game's pause operation (window focus lost); nothing outside a mission.
void pauseGame(ir::World& world);

}  // namespace ironshift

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

// Clicks a UI button the way a finger would; false when the object has no button.
bool clickUiObject(ir::Object& object);
// Sets a UI slider the way a finger would; false when the object has no slider.
bool slideUiObject(ir::Object& object, float value);
// Moves the object's UI slider by `fraction` of its range (keys and controller inputs bound to
// it); false without an interactable slider.
bool nudgeUiObject(ir::Object& object, float fraction);

// Calls the game's pause operation (window focus lost); nothing outside a mission.
void pauseGame(ir::World& world);

}  // namespace ironshift

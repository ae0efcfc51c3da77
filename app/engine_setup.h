// Assembles the engine and the game: registers every component class so scene files can name
// them, and installs the subsystems in frame order.
#pragma once
#include <string>
#include <string_view>

#include "platform/loop/world.h"

namespace ironshift {

void registerAllClasses();

// The player's texts, in the content; a table that does not load is logged and leaves every
// keyed text showing its key.
inline constexpr const char* kTranslationFile = "text/strings.json";
void loadTranslations();

struct EngineSetup {
    bool headless = true;
};
// Shown at the bottom of the screen for a session whose saved progress runs in memory, and for
// the session after a crash ({0}: the crash report's file); the translation table's
// "notice.unsaved" and "notice.crashed" replace them once it is loaded.
inline constexpr std::string_view kUnsavedProgressNotice =
    "Progress cannot be saved: this session keeps it in memory only";
inline constexpr std::string_view kCrashNotice =
    "The game stopped unexpectedly last time. A report is in {0}";
// The notice for this session: the unsaved progress, then the previous run's crash report
// (empty: it did not crash).
std::string sessionNotice(const std::string& crashReportFile);

// Installs (in this order) UI events, scenes, physics, navigation, animation, particles,
// audio, platform services and rendering. The input system is already there. When the saved
// progress runs in memory, the renderer shows kUnsavedProgressNotice.
void installEngine(ir::World& world, const EngineSetup& setup);

// Calls the game's pause operation (window focus lost); nothing outside a mission.
void pauseGame(ir::World& world);
// The app leaves the screen (a phone's home button, a minimised window): the game pauses (its
// pause screen opens), falls silent and puts its progress on stable storage, since a phone may
// end a background app without a word.
void enterBackground(ir::World& world);
// Back on the screen: the sound returns; the pause screen waits for the player.
void enterForeground(ir::World& world);

}  // namespace ironshift

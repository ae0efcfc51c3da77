// Content rules the scene loader cannot see by itself: the gameplay scene's level data (a level
// root under the director's level container for every level index the saved progress can
// select, each with its record, objectives, vehicles and transporter) and the references that
// game components use without checking. Errors are located like the loader's:
// "<file>: <object path> (<Class>): <field>: <what>".
#pragma once
#include <string>
#include <vector>

#include "platform/object/object.h"
#include "platform/scene/scene.h"

namespace ir {
class InputBindings;
}

namespace ironshift {

// Level indices the saved progress can select (the menu and the next-level button keep it here).
inline constexpr int kCheckedLevels = 12;

// Builds every scene of the build list dormant in a scratch world of its own (no callback runs,
// the caller's world is left alone) and checks the scene named "GamePlay" for its levels, every
// scene for the menu's needs, and every scene and each template its components name for unset
// references. Files that do not
// load are left to SceneManager::check, which reports their load errors.
// Everything `ironshift --check` checks: each scene of the build list and every template file
// under templates/ loads (SceneManager::check), then checkGameContent. A sound or mesh the
// loaders complain about while any of it is built is an error, wherever it is named.
std::vector<std::string> checkContentFolder(ir::SceneManager& scenes);

// Every file the game would load is loaded the same way: sound clips that are missing or do not
// decode, and meshes that are neither a shape nor a readable model, are errors here (the game
// itself plays on with a stand-in or nothing).
std::vector<std::string> checkGameContent(const std::vector<ir::BuildEntry>& build);

// The build list: not empty, and no scene name twice.
std::vector<std::string> checkBuildList(const std::vector<ir::BuildEntry>& build);

// The level invariants on built objects: `roots` of the gameplay scene read from `file`.
std::vector<std::string> checkLevels(const std::vector<ir::Object*>& roots, const std::string& file);

// What the main menu's operations rely on under `roots`: at least 3 screens, 2 sounds, 4 pages,
// a button with 3 star children for each of the 12 levels, and showcase models that each have a
// delay and a trigger named like the model.
std::vector<std::string> checkFrontEnd(const std::vector<ir::Object*>& roots, const std::string& file);

// UI shortcuts under `roots` that name nothing in the binding table: a button's must name a
// virtual button, a slider's an axis or slider binding, or no key or controller ever reaches it.
std::vector<std::string> checkShortcuts(const std::vector<ir::Object*>& roots, const std::string& file,
                                        const ir::InputBindings& bindings);

// Unset references under `roots`, for the component classes that need theirs set.
std::vector<std::string> checkReferences(const std::vector<ir::Object*>& roots, const std::string& file);

}  // namespace ironshift

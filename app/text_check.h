// The content check of the player's texts: the translation table gives every key a text in
// each of its languages, and every Text in a scene or template that shows words names a key the
// table has (symbols, numbers and the game's name need none).
#pragma once
#include <filesystem>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/ui/translations.h"

namespace ironshift {

// Errors as "<file>: ..." for the table `tableFile` and the scenes and templates under
// `contentRoot`.
std::vector<std::string> checkTexts(const std::filesystem::path& contentRoot, const std::filesystem::path& tableFile);

// The keys the Text components of one scene or template file name.
std::vector<std::string> textKeysOf(const nlohmann::json& file);
// The texts with words that Text components of the file show without a key.
std::vector<std::string> untranslatedTextsOf(const nlohmann::json& file);

}  // namespace ironshift

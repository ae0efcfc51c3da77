// Reading JSON that comes from files (scenes, templates, models, animation assets, bindings) and
// quoting parts of it in messages. Content is limited in how deeply it nests, so that neither the
// readers that walk it nor the messages that quote it can run out of stack on a hostile file.
#pragma once
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace ir {

// Deeper than any content the game ships (its deepest file nests 18 levels; a scene's object
// tree is limited to 64 objects deep, two levels each).
inline constexpr int kMaxJsonDepth = 256;

// Parses `text` into `out`. False with a reason (nlohmann's message, or the byte where the
// nesting limit was passed) for text that is not JSON or nests deeper than kMaxJsonDepth.
bool parseJsonText(std::string_view text, nlohmann::json& out, std::string& error);

// At most `maxChars` characters of `value` as JSON text, "..." marking a cut. Its cost is bounded
// by maxChars however large or deep the value is.
std::string jsonPreview(const nlohmann::json& value, size_t maxChars);

}  // namespace ir

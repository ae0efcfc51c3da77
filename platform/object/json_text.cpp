// Bounded JSON reading and quoting; see json_text.h.
#include "platform/object/json_text.h"

namespace ir {

namespace {
// The byte offset at which `text` opens its (limit+1)-th nested array or object, or npos. Only
// strings need care: brackets inside them do not nest. Text that is not JSON is the parser's to
// refuse; this only has to count correctly for text the parser would accept.
size_t tooDeepAt(std::string_view text, int limit) {
    int depth = 0;
    bool inString = false;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (inString) {
            if (c == '\\') ++i;
            else if (c == '"') inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            if (++depth > limit) return i;
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    return std::string_view::npos;
}

void preview(const nlohmann::json& v, std::string& out, size_t maxChars) {
    if (out.size() >= maxChars) return;
    if (v.is_array() || v.is_object()) {
        out += v.is_array() ? '[' : '{';
        bool first = true;
        for (auto it = v.begin(); it != v.end() && out.size() < maxChars; ++it) {
            if (!first) out += ',';
            first = false;
            if (v.is_object()) out += nlohmann::json(it.key()).dump() + ':';
            preview(*it, out, maxChars);
        }
        out += v.is_array() ? ']' : '}';
    } else {
        out += v.dump();
    }
}
}  // namespace

bool parseJsonText(std::string_view text, nlohmann::json& out, std::string& error) {
    if (const size_t at = tooDeepAt(text, kMaxJsonDepth); at != std::string_view::npos) {
        error = "nested deeper than " + std::to_string(kMaxJsonDepth) + " levels at byte " + std::to_string(at);
        return false;
    }
    try {
        out = nlohmann::json::parse(text.begin(), text.end());
        return true;
    } catch (const nlohmann::json::exception& e) {
        error = e.what();
        return false;
    }
}

std::string jsonPreview(const nlohmann::json& value, size_t maxChars) {
    std::string out;
    // Each nesting level writes at least one character, so the walk goes at most maxChars deep.
    preview(value, out, maxChars);
    if (out.size() > maxChars) out = out.substr(0, maxChars > 3 ? maxChars - 3 : 0) + "...";
    return out;
}

}  // namespace ir

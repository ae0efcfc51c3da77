// Checks the translation table and the keys the content's texts name.
#include "app/text_check.h"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <nlohmann/json.hpp>

namespace ironshift {
namespace fs = std::filesystem;

namespace {
// Files nested deeper than the scene loader accepts are its to report; the walk stops there.
constexpr int kMaxDepth = 256;

// The game's name and the pause button's sign read the same in every language.
constexpr std::string_view kSameInEveryLanguage[] = {"IRONSHIFT", "II"};

// Words in some language: a Latin letter or a CJK character (symbols and numbers read alike).
bool hasWords(std::string_view s) {
    for (size_t i = 0; i < s.size(); ++i) {
        const auto c = static_cast<unsigned char>(s[i]);
        if (std::isalpha(c)) return true;
        if (c >= 0xE2 && c <= 0xEF && i + 1 < s.size() && (c > 0xE2 || static_cast<unsigned char>(s[i + 1]) >= 0xBA))
            return true;  // U+2E80 and on: CJK radicals, kana, ideographs, full-width forms
    }
    return false;
}

struct Found {
    std::vector<std::string> keys, literals;
};

void collect(const nlohmann::json& j, Found& out, int depth = 0) {
    if (depth > kMaxDepth) return;
    if (j.is_object()) {
        if (auto t = j.find("type"); t != j.end() && *t == "Text") {
            auto k = j.find("key");
            if (k != j.end() && k->is_string() && !k->get<std::string>().empty()) out.keys.push_back(k->get<std::string>());
            else if (auto s = j.find("text"); s != j.end() && s->is_string()) out.literals.push_back(s->get<std::string>());
        }
        for (const auto& [name, v] : j.items()) {
            // A template instance's override: "Label:Text/key".
            if (v.is_string() && name.size() > 9 && name.ends_with("Text/key")) out.keys.push_back(v.get<std::string>());
            collect(v, out, depth + 1);
        }
    } else if (j.is_array()) {
        for (const auto& v : j) collect(v, out, depth + 1);
    }
}
}  // namespace

std::vector<std::string> textKeysOf(const nlohmann::json& file) {
    Found found;
    collect(file, found);
    return found.keys;
}

std::vector<std::string> untranslatedTextsOf(const nlohmann::json& file) {
    Found found;
    collect(file, found);
    std::vector<std::string> out;
    for (const std::string& s : found.literals)
        if (hasWords(s) && std::find(std::begin(kSameInEveryLanguage), std::end(kSameInEveryLanguage), s) ==
                               std::end(kSameInEveryLanguage))
            out.push_back(s);
    return out;
}

std::vector<std::string> checkTexts(const fs::path& contentRoot, const fs::path& tableFile) {
    std::vector<std::string> out;
    ir::Translations table;
    std::string error;
    if (!table.load(tableFile, error)) return {error};
    const std::string tableName = tableFile.lexically_relative(contentRoot).generic_string();
    for (const std::string& m : table.missing()) out.push_back(tableName + ": " + m);
    std::error_code ec;
    for (const char* folder : {"scenes", "templates"})
        for (auto& f : fs::recursive_directory_iterator(contentRoot / folder, ec)) {
            if (f.path().extension() != ".json") continue;
            std::ifstream in(f.path());
            nlohmann::json j = nlohmann::json::parse(in, nullptr, false);
            if (j.is_discarded()) continue;  // the scene check reports files that do not parse
            const std::string file = f.path().lexically_relative(contentRoot).generic_string();
            for (const std::string& key : textKeysOf(j))
                if (!table.has(key)) out.push_back(file + ": text key '" + key + "' is not in " + tableName);
            for (const std::string& text : untranslatedTextsOf(j))
                out.push_back(file + ": text '" + text + "' has no key in " + tableName + " (shown in one language only)");
        }
    return out;
}

}  // namespace ironshift

// Checks the translation table and the keys the content's texts name.
#include "app/text_check.h"

#include <fstream>
#include <nlohmann/json.hpp>

namespace ironshift {
namespace fs = std::filesystem;

namespace {
// Files nested deeper than the scene loader accepts are its to report; the walk stops there.
constexpr int kMaxDepth = 256;

void collectKeys(const nlohmann::json& j, std::vector<std::string>& out, int depth = 0) {
    if (depth > kMaxDepth) return;
    if (j.is_object()) {
        if (auto t = j.find("type"); t != j.end() && *t == "Text")
            if (auto k = j.find("key"); k != j.end() && k->is_string() && !k->get<std::string>().empty())
                out.push_back(k->get<std::string>());
        for (const auto& [name, v] : j.items()) {
            // A template instance's override: "Label:Text/key".
            if (v.is_string() && name.size() > 9 && name.ends_with("Text/key")) out.push_back(v.get<std::string>());
            collectKeys(v, out, depth + 1);
        }
    } else if (j.is_array()) {
        for (const auto& v : j) collectKeys(v, out, depth + 1);
    }
}
}  // namespace

std::vector<std::string> textKeysOf(const nlohmann::json& file) {
    std::vector<std::string> keys;
    collectKeys(file, keys);
    return keys;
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
            for (const std::string& key : textKeysOf(j))
                if (!table.has(key))
                    out.push_back(f.path().lexically_relative(contentRoot).generic_string() + ": text key '" + key +
                                  "' is not in " + tableName);
        }
    return out;
}

}  // namespace ironshift

// The translation table: loading, the current language, look-up and the missing-text report.
#include "platform/ui/translations.h"

#include <algorithm>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "platform/log/log.h"
#include "platform/log/read_file.h"

namespace ir {

// Keeps the texts by key and language and looks them up in the current one. loadText builds a
// complete new table on the side and installs it only after the whole input has passed its checks;
// format() fills arguments into what text() finds. Loading a table or switching language raises
// the revision, by which users of the texts notice that theirs are out of date.
Translations& translations() {
    static Translations table;
    return table;
}

bool Translations::load(const std::filesystem::path& file, std::string& error) {
    std::string text;
    if (!readFile(file, text)) {
        error = "cannot read " + file.string();
        return false;
    }
    if (loadText(text, error)) return true;
    error = file.string() + ": " + error;
    return false;
}

bool Translations::loadText(std::string_view json, std::string& error) {
    // With exceptions turned off, malformed input yields a discarded value, which the next line
    // tests.
    nlohmann::json j = nlohmann::json::parse(json, nullptr, false);
    if (j.is_discarded() || !j.is_object()) return error = "not a JSON object", false;
    const auto& langs = j.find("languages");
    const auto& texts = j.find("texts");
    if (langs == j.end() || !langs->is_array() || langs->empty()) return error = "no \"languages\" list", false;
    if (texts == j.end() || !texts->is_object()) return error = "no \"texts\" object", false;
    std::vector<std::string> languages;
    for (const auto& l : *langs) {
        if (!l.is_string()) return error = "a language code that is not a string", false;
        languages.push_back(l.get<std::string>());
    }
    decltype(m_texts) table;
    for (const auto& [key, byLanguage] : texts->items()) {
        if (!byLanguage.is_object()) return error = "\"" + key + "\" is not an object of texts", false;
        for (const auto& [code, s] : byLanguage.items()) {
            if (!s.is_string()) return error = "\"" + key + "\"." + code + " is not a string", false;
            table[key][code] = s.get<std::string>();
        }
    }
    // The first write to the members: each failure above returns before it, so the old table
    // survives a bad load.
    m_languages = std::move(languages);
    m_texts = std::move(table);
    // The current language is kept if the new list has it; otherwise, as on a first load with none
    // chosen, the first listed one is taken.
    if (std::find(m_languages.begin(), m_languages.end(), m_language) == m_languages.end())
        m_language = m_languages.front();
    // A new table may lack other texts, so each key may warn again.
    m_warned.clear();
    ++m_revision;
    return true;
}

void Translations::setLanguage(std::string_view code) {
    if (code == m_language) return;
    // Before a table is loaded any code is accepted; loadText later checks it against the list.
    if (!m_languages.empty() && std::find(m_languages.begin(), m_languages.end(), code) == m_languages.end()) {
        logWarning("translations: no language '" + std::string(code) + "'");
        return;
    }
    m_language = std::string(code);
    ++m_revision;
}

// A text that is present but empty is returned empty, not replaced by the key. While no table is
// loaded the key comes back without a warning. Switching language does not reset the warnings.
std::string Translations::text(std::string_view key) const {
    if (auto it = m_texts.find(key); it != m_texts.end())
        if (auto t = it->second.find(m_language); t != it->second.end()) return t->second;
    if (!m_texts.empty() && !m_warned[std::string(key)]) {
        m_warned[std::string(key)] = true;
        logWarning("translations: no " + m_language + " text for '" + std::string(key) + "'");
    }
    return std::string(key);
}

std::string Translations::format(std::string_view key, const std::vector<std::string>& args) const {
    std::string s = text(key);
    // The search resumes after the inserted argument, so an argument that contains its own mark is
    // not expanded forever. "{0}/{1}" with 3 and 5 becomes "3/5"; a mark without an argument stays
    // in the text.
    for (size_t i = 0; i < args.size(); ++i) {
        std::string mark(1, '{');
        mark += std::to_string(i);
        mark += '}';
        for (size_t at = s.find(mark); at != std::string::npos; at = s.find(mark, at + args[i].size()))
            s.replace(at, mark.size(), args[i]);
    }
    return s;
}

// An empty text counts as missing here, although text() returns it.
std::vector<std::string> Translations::missing() const {
    std::vector<std::string> out;
    for (const auto& [key, byLanguage] : m_texts)
        for (const std::string& code : m_languages)
            if (auto t = byLanguage.find(code); t == byLanguage.end() || t->second.empty())
                out.push_back(key + ": no " + code + " text");
    return out;
}

}  // namespace ir

// The translation table: every text the player reads, under a key, in each of the game's
// languages (content/text/strings.json). One language is shown at a time; switching it changes
// every keyed Text on screen at the next layout. Texts the game reports to its host or logs
// never go through here, so they stay the same whatever the language.
//
// File: {"languages": ["zh", "en"], "texts": {"menu.play": {"zh": "开始游戏", "en": "PLAY"}, ...}}.
// "{0}", "{1}" in a text are replaced by format()'s arguments.
#pragma once
#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace ir {

class Translations {
public:
    // Replaces the table. False (the reason in `error`) when the file is unreadable or not in
    // the format above; the table is then left as it was.
    bool load(const std::filesystem::path& file, std::string& error);
    bool loadText(std::string_view json, std::string& error);

    // An unknown code is logged and changes nothing.
    void setLanguage(std::string_view code);
    const std::string& language() const { return m_language; }
    const std::vector<std::string>& languages() const { return m_languages; }

    bool has(std::string_view key) const { return m_texts.find(key) != m_texts.end(); }
    // The text under `key` in the current language; the key itself when there is none (a
    // visible fault that names what is missing, warned once per key).
    std::string text(std::string_view key) const;
    std::string format(std::string_view key, const std::vector<std::string>& args) const;
    // The text of `keyOrText` when the table has it as a key, else the string as it is (data that
    // may hold a key or a literal text, such as a level's briefing).
    std::string textOrSelf(std::string_view keyOrText) const {
        return has(keyOrText) ? text(keyOrText) : std::string(keyOrText);
    }
    // "key: no en text" for every key that lacks a language (the content check reports them).
    std::vector<std::string> missing() const;
    // Changes whenever the language or the table does; keyed texts compare it to refresh.
    uint64_t revision() const { return m_revision; }

private:
    std::vector<std::string> m_languages;
    std::string m_language;
    std::map<std::string, std::map<std::string, std::string>, std::less<>> m_texts;
    mutable std::map<std::string, bool, std::less<>> m_warned;
    uint64_t m_revision = 1;
};

// The process's table (loaded by the executable from the content).
Translations& translations();

}  // namespace ir

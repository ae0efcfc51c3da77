/*
 * Matches letters, digits and function keys by the shape of their code, then looks the remaining
 * keys up in a fixed table. The empty string for an unmatched code matters to onKey in
 * web_window.cpp, which then leaves the key to the browser. Adding a name here therefore also
 * takes that key from the page.
 */
#include "platform/window/browser_keys.h"

#include <cctype>
#include <map>

namespace ir {

std::string keyNameForCode(std::string_view code) {
    // The length is tested first so that code[3] exists: "KeyA" gives "a".
    if (code.size() == 4 && code.substr(0, 3) == "Key" && std::isupper(static_cast<unsigned char>(code[3])))
        return std::string(1, char(std::tolower(static_cast<unsigned char>(code[3]))));
    if (code.size() == 6 && code.substr(0, 5) == "Digit" && std::isdigit(static_cast<unsigned char>(code[5])))
        return std::string(1, code[5]);
    if (code.size() >= 2 && code.size() <= 3 && code[0] == 'F' && std::isdigit(static_cast<unsigned char>(code[1]))) {
        std::string n(code.substr(1));
        // Rejects a three-character code with a non-digit at its end; "F12" passes and gives
        // "f12".
        for (char c : n)
            if (!std::isdigit(static_cast<unsigned char>(c))) return "";
        return "f" + n;
    }
    // Built once, on the first call that gets this far; std::less<> lets find take the string_view
    // without making a std::string.
    static const std::map<std::string, std::string, std::less<>> names = {
        {"Space", "space"},           {"Enter", "return"},         {"NumpadEnter", "keypad enter"},
        {"Escape", "escape"},         {"Tab", "tab"},              {"Backspace", "backspace"},
        {"ArrowLeft", "left"},        {"ArrowRight", "right"},     {"ArrowUp", "up"},
        {"ArrowDown", "down"},        {"ShiftLeft", "left shift"}, {"ShiftRight", "right shift"},
        {"ControlLeft", "left ctrl"}, {"ControlRight", "right ctrl"}, {"AltLeft", "left alt"},
        {"AltRight", "right alt"},    {"Minus", "-"},              {"Equal", "="},
        {"Comma", ","},               {"Period", "."},             {"Slash", "/"},
        {"Semicolon", ";"},           {"Quote", "'"},              {"BracketLeft", "["},
        {"BracketRight", "]"},        {"Backslash", "\\"},         {"Backquote", "`"},
        {"Delete", "delete"},         {"Home", "home"},            {"End", "end"},
        {"PageUp", "pageup"},         {"PageDown", "pagedown"},
    };
    auto it = names.find(code);
    return it == names.end() ? std::string() : it->second;
}

}  // namespace ir

// The browser's key codes map onto the key names the bindings use (the desktop window's).
#include <gtest/gtest.h>

#include "platform/window/browser_keys.h"

namespace ir {
namespace {

TEST(BrowserKeys, CodesMapToBindingNames) {
    const std::pair<const char*, const char*> cases[] = {
        {"KeyA", "a"},           {"KeyW", "w"},           {"Digit7", "7"},      {"Space", "space"},
        {"ArrowLeft", "left"},   {"ArrowUp", "up"},       {"Enter", "return"},  {"Escape", "escape"},
        {"ControlLeft", "left ctrl"}, {"ShiftRight", "right shift"}, {"F11", "f11"}, {"F1", "f1"},
        {"Keya", ""},            {"Key", ""},             {"F1x", ""},          {"Unidentified", ""},
        {"", ""},
    };
    for (auto& [code, name] : cases) EXPECT_EQ(keyNameForCode(code), name) << code;
}

}  // namespace
}  // namespace ir

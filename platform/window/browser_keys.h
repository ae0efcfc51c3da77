// Browser key codes (KeyboardEvent.code: the key's place, whatever the layout) to the key names
// the bindings use, which are the desktop window's lower-case names ("a", "space", "left shift").
#pragma once
#include <string>
#include <string_view>

namespace ir {

// "" for keys the game has no name for.
std::string keyNameForCode(std::string_view code);

}  // namespace ir

// Small value types shared by reflection, method calls by name and the UI.
#pragma once
#include <cstdint>
#include <string>
#include <variant>

#include "platform/object/handle.h"

namespace ir {

class Object;

struct Color {
    float r = 1, g = 1, b = 1, a = 1;
    friend bool operator==(const Color&, const Color&) = default;
};

// The argument of a method called by name: none, int, float, bool, text or an object.
using Value = std::variant<std::monostate, int, float, bool, std::string, Handle<Object>>;

enum class ArgKind { None, Int, Float, Bool, Text, Object };
const char* argKindName(ArgKind kind);

}  // namespace ir

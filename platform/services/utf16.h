// UTF-8 <-> UTF-16 for the host bridge: Java strings are UTF-16, and JNI's "modified UTF-8"
// would mangle characters outside the basic plane, so the bridge converts itself. Malformed
// input becomes U+FFFD; nothing is dropped silently.
#pragma once
#include <string>
#include <string_view>

namespace ir::hosttext {

std::u16string utf8ToUtf16(std::string_view text);
std::string utf16ToUtf8(std::u16string_view text);

}  // namespace ir::hosttext

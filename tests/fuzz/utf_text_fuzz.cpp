// Text conversions between UTF-8 and UTF-16: the UI's (which keep lone surrogates in the
// generalized form) and the host bridge's (strict, malformed input becomes U+FFFD). The input
// is read both as UTF-8 bytes and as UTF-16 code units; the documented round trips must hold.
#include <cstring>

#include "platform/log/utf.h"
#include "tests/fuzz/fuzz_support.h"

namespace {
void check(bool ok) {
    if (!ok) __builtin_trap();
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view bytes = ir::fuzz::asText(data, size);
    std::u16string units(size / 2, u'\0');
    if (!units.empty()) std::memcpy(units.data(), data, units.size() * 2);

    // The UI: UTF-16 survives a trip through its UTF-8 form, and lengths count UTF-16 units.
    check(ir::utf8ToUtf16(ir::utf16ToUtf8(units)) == units);
    const std::u16string asUnits = ir::utf8ToUtf16(bytes);
    check(ir::utf16Length(bytes) == asUnits.size());
    const std::string clean = ir::sanitizeUtf8(bytes);
    check(ir::isValidUtf8(clean));
    check(ir::sanitizeUtf8(clean) == clean);
    check(ir::decodeUtf8ForDisplay(bytes).size() == ir::decodeUtf8(bytes).size());
    // The typewriter: a text typed one unit at a time is the text again.
    std::string typed;
    for (char16_t u : asUnits) ir::appendUtf16Unit(typed, u);
    check(ir::utf8ToUtf16(typed) == asUnits);
    const size_t n = asUnits.size();
    check(ir::utf8ToUtf16(ir::utf16Substr(bytes, n / 3, n / 2)) == asUnits.substr(std::min(n, n / 3), n / 2));
    for (char32_t cp : ir::decodeUtf8(bytes)) (void)ir::isWideChar(cp);

    // The host bridge: whatever it is given, it hands over well-formed text, and well-formed
    // text passes unchanged both ways.
    const std::string fromHost = ir::strictUtf16ToUtf8(units);
    check(ir::isValidUtf8(fromHost));
    check(ir::strictUtf16ToUtf8(ir::strictUtf8ToUtf16(fromHost)) == fromHost);
    const std::u16string toHost = ir::strictUtf8ToUtf16(bytes);
    check(ir::isValidUtf8(ir::strictUtf16ToUtf8(toHost)));
    if (ir::isValidUtf8(bytes)) {
        check(ir::strictUtf16ToUtf8(toHost) == bytes);
        check(toHost == asUnits);
    }
    return 0;
}

// UTF-8 and UTF-16; see the header.
#include "platform/log/utf.h"

namespace ir {

namespace {

bool isCont(unsigned char b) { return (b & 0xC0) == 0x80; }
bool isHighSurrogate(char32_t u) { return u >= 0xD800 && u <= 0xDBFF; }
bool isLowSurrogate(char32_t u) { return u >= 0xDC00 && u <= 0xDFFF; }
bool isSurrogate(char32_t u) { return u >= 0xD800 && u <= 0xDFFF; }

// Decodes one character at s[i] into `cp` and returns its length in bytes. A broken sequence
// gives U+FFFD and the length of its maximal part: the bytes that start a well-formed sequence
// (at least one). `ok` tells the two apart (a U+FFFD in the text is well formed). The generalized
// form of a lone surrogate (ED A0..BF xx) decodes to the surrogate.
size_t decodeOne(std::string_view s, size_t i, char32_t& cp, bool* ok = nullptr) {
    // The caller must pass i below s.size(); the bytes after the first are bounds-checked in the
    // loop.
    const auto b0 = static_cast<unsigned char>(s[i]);
    if (ok) *ok = true;
    if (b0 < 0x80) {
        cp = b0;
        return 1;
    }
    size_t trail;
    unsigned char lo = 0x80, hi = 0xBF;  // the second byte's range
    // C0 and C1 could only begin overlong forms, so two-byte leads start at C2. They fall through
    // to the last branch, as do stray continuation bytes and anything from F5 up.
    if (b0 >= 0xC2 && b0 <= 0xDF) {
        trail = 1, cp = b0 & 0x1F;
    } else if (b0 >= 0xE0 && b0 <= 0xEF) {
        trail = 2, cp = b0 & 0x0F;
        if (b0 == 0xE0) lo = 0xA0;  // shorter forms are overlong
    } else if (b0 >= 0xF0 && b0 <= 0xF4) {
        trail = 3, cp = b0 & 0x07;
        if (b0 == 0xF0) lo = 0x90;  // overlong
        if (b0 == 0xF4) hi = 0x8F;  // above U+10FFFF
    } else {
        trail = 0;
    }
    size_t k = 1;
    for (; trail && k <= trail && i + k < s.size(); ++k) {
        const auto b = static_cast<unsigned char>(s[i + k]);
        // A byte that does not fit is not consumed. For E4 41 the loop stops with k at 1, so E4
        // alone becomes U+FFFD and the next call reads 41 as the letter A.
        if (k == 1 ? (b < lo || b > hi) : !isCont(b)) break;
        cp = (cp << 6) | (b & 0x3F);
    }
    if (trail && k == trail + 1) return k;
    cp = kReplacementChar;
    if (ok) *ok = false;
    return k;
}

}  // namespace

std::u32string decodeUtf8(std::string_view utf8) {
    std::u32string out;
    // Each code point uses up at least one byte, so the byte count is always enough room.
    out.reserve(utf8.size());
    for (size_t i = 0; i < utf8.size();) {
        char32_t cp;
        i += decodeOne(utf8, i, cp);
        out.push_back(cp);
    }
    return out;
}

std::u32string decodeUtf8ForDisplay(std::string_view utf8) {
    std::u32string out = decodeUtf8(utf8);
    for (auto& cp : out)
        if (isSurrogate(cp)) cp = kReplacementChar;
    return out;
}

// Surrogates are not filtered: they take the three-byte branch, which yields the generalized form.
// U+20AC takes the same branch and gives E2 82 AC.
void appendCodePoint(std::string& out, char32_t cp) {
    if (cp > 0x10FFFF) cp = kReplacementChar;
    if (cp < 0x80) {
        out.push_back(char(cp));
    } else if (cp < 0x800) {
        out.push_back(char(0xC0 | (cp >> 6)));
        out.push_back(char(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        out.push_back(char(0xE0 | (cp >> 12)));
        out.push_back(char(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(char(0x80 | (cp & 0x3F)));
    } else {
        out.push_back(char(0xF0 | (cp >> 18)));
        out.push_back(char(0x80 | ((cp >> 12) & 0x3F)));
        out.push_back(char(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(char(0x80 | (cp & 0x3F)));
    }
}

std::string sanitizeUtf8(std::string_view utf8) {
    std::string out;
    out.reserve(utf8.size());
    for (char32_t cp : decodeUtf8ForDisplay(utf8)) appendCodePoint(out, cp);
    return out;
}

bool isValidUtf8(std::string_view utf8) {
    for (size_t i = 0; i < utf8.size();) {
        char32_t cp;
        bool ok;
        i += decodeOne(utf8, i, cp, &ok);
        // Both tests are needed, since decodeOne accepts a surrogate as well formed. A genuine
        // U+FFFD in the text passes.
        if (!ok || isSurrogate(cp)) return false;
    }
    return true;
}

std::u16string utf8ToUtf16(std::string_view utf8) {
    std::u16string out;
    out.reserve(utf8.size());
    for (char32_t cp : decodeUtf8(utf8)) {
        if (cp < 0x10000) {
            out.push_back(char16_t(cp));
        } else {
            // The remaining 20 bits are split in two halves of ten. U+1F600 leaves 0xF600, which
            // gives D83D and DE00.
            cp -= 0x10000;
            out.push_back(char16_t(0xD800 + (cp >> 10)));
            out.push_back(char16_t(0xDC00 + (cp & 0x3FF)));
        }
    }
    return out;
}

std::string utf16ToUtf8(std::u16string_view utf16) {
    std::string out;
    // One unit needs at most three bytes, and a pair needs four for its two units.
    out.reserve(utf16.size() * 3);
    for (size_t i = 0; i < utf16.size(); ++i) {
        char32_t u = utf16[i];
        if (isHighSurrogate(u) && i + 1 < utf16.size() && isLowSurrogate(utf16[i + 1])) {
            appendCodePoint(out, 0x10000 + ((u - 0xD800) << 10) + (utf16[i + 1] - 0xDC00));
            // The low half has been used up with the high one, so it must not be read again on its
            // own.
            ++i;
        } else {
            appendCodePoint(out, u);
        }
    }
    return out;
}

// Sanitizing has to come first: two halves encoded separately would otherwise meet in the UTF-16
// result and form a valid pair.
std::u16string strictUtf8ToUtf16(std::string_view utf8) { return utf8ToUtf16(sanitizeUtf8(utf8)); }

// Here the conversion comes first, so that proper pairs are joined and only the lone halves left
// over are replaced.
std::string strictUtf16ToUtf8(std::u16string_view utf16) { return sanitizeUtf8(utf16ToUtf8(utf16)); }

size_t utf16Length(std::string_view utf8) {
    size_t n = 0;
    // Uses the same boundary as utf8ToUtf16, so the result equals the size of its output without
    // building it.
    for (char32_t cp : decodeUtf8(utf8)) n += cp >= 0x10000 ? 2 : 1;
    return n;
}

void appendUtf16Unit(std::string& utf8, char16_t unit) {
    // A lone high half is stored in three bytes, so only the last three need checking. A text
    // ending in ED A0 BD that receives DE00 ends in F0 9F 98 80 instead, which is U+1F600.
    if (isLowSurrogate(unit) && utf8.size() >= 3) {
        size_t at = utf8.size() - 3;
        char32_t prev;
        if (decodeOne(utf8, at, prev) == 3 && isHighSurrogate(prev)) {
            utf8.resize(at);
            appendCodePoint(utf8, 0x10000 + ((prev - 0xD800) << 10) + (unit - 0xDC00));
            return;
        }
    }
    appendCodePoint(utf8, unit);
}

std::string utf16Substr(std::string_view utf8, size_t start, size_t count) {
    std::u16string units = utf8ToUtf16(utf8);
    // The view's substr throws for a start beyond the end, so that case is answered here; it
    // clamps the count itself. A cut inside a pair leaves a lone half, which the conversion keeps.
    if (start >= units.size()) return {};
    return utf16ToUtf8(std::u16string_view(units).substr(start, count));
}

bool isWideChar(char32_t cp) {
    // No range below starts before U+1100, so Latin text and the like skip the search.
    if (cp < 0x1100) return false;
    struct Range {
        char32_t lo, hi;
    };
    static constexpr Range kWide[] = {
        {0x1100, 0x115F},   {0x2E80, 0x303E},   {0x3041, 0x33FF},   {0x3400, 0x4DBF},
        {0x4E00, 0x9FFF},   {0xA000, 0xA4CF},   {0xAC00, 0xD7A3},   {0xF900, 0xFAFF},
        {0xFE30, 0xFE4F},   {0xFF00, 0xFF60},   {0xFFE0, 0xFFE6},   {0x1F300, 0x1F64F},
        {0x1F900, 0x1F9FF}, {0x20000, 0x2FFFD}, {0x30000, 0x3FFFD},
    };
    for (const auto& r : kWide)
        if (cp >= r.lo && cp <= r.hi) return true;
    return false;
}

}  // namespace ir

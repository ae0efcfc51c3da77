// UTF-8 and UTF-16, for every part of the engine that handles text: the UI (lengths, the
// typewriter), the renderer (glyphs), the host bridge (Java strings are UTF-16) and the checks on
// text that comes from outside.
//
// Texts are stored as UTF-8. Their length and the typewriter's steps count UTF-16 code units, so
// a character outside the basic plane is two steps. A text cut between the two halves of a
// surrogate pair keeps the lone half in the generalized form of UTF-8 (a three-byte sequence for
// the surrogate); appending the other half joins them into the proper four-byte character.
//
// Broken input never fails: each maximal part of a broken sequence (the longest start of a
// well-formed sequence, or else one byte) reads as one U+FFFD, as the Unicode Standard
// recommends: "\xE4\xBB" cut short is one, an overlong "\xC0\xAF" is two. Drawing and measuring
// show a lone surrogate half as one U+FFFD; the strict forms hand over no lone halves at all.
#pragma once
#include <string>
#include <string_view>

namespace ir {

constexpr char32_t kReplacementChar = 0xFFFD;

// Code points of a UTF-8 text. Lone surrogates (generalized form) come out as their surrogate
// value; broken sequences as U+FFFD.
std::u32string decodeUtf8(std::string_view utf8);
// The same, with every surrogate replaced by U+FFFD: what is drawn and measured.
std::u32string decodeUtf8ForDisplay(std::string_view utf8);
// Strict UTF-8: lone surrogates and broken sequences become U+FFFD.
std::string sanitizeUtf8(std::string_view utf8);
// Well-formed UTF-8: no broken sequence, no overlong form, no surrogate, nothing above U+10FFFF.
bool isValidUtf8(std::string_view utf8);

std::u16string utf8ToUtf16(std::string_view utf8);
// Lone surrogates are kept in the generalized form, so utf8ToUtf16(utf16ToUtf8(s)) == s.
std::string utf16ToUtf8(std::u16string_view utf16);
// The strict forms, for text handed to or taken from another program: lone surrogates and
// broken sequences become U+FFFD, so the result is always well formed.
std::u16string strictUtf8ToUtf16(std::string_view utf8);
std::string strictUtf16ToUtf8(std::u16string_view utf16);
void appendCodePoint(std::string& utf8, char32_t cp);

// Length in UTF-16 code units: "任务" is 2, a character outside the basic plane is 2.
size_t utf16Length(std::string_view utf8);
// Appends one UTF-16 code unit, joining a low surrogate with a high one that ends the text.
void appendUtf16Unit(std::string& utf8, char16_t unit);
// `count` code units from `start` (clamped to the text).
std::string utf16Substr(std::string_view utf8, size_t start, size_t count = std::u16string::npos);

// Wide characters (CJK ideographs, kana, hangul, full-width forms) take a full em in the
// monospace estimate; everything else half an em.
bool isWideChar(char32_t cp);

}  // namespace ir

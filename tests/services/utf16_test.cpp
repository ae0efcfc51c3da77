// The host bridge's text conversions: Chinese text and characters outside the basic plane make
// the round trip intact; malformed input becomes U+FFFD instead of being dropped or crashing.
#include <gtest/gtest.h>

#include "platform/log/utf.h"

namespace ir {
namespace {

TEST(Utf16, WellFormedTextRoundTrips) {
    for (const char* text : {"", "StartGame", "有参奖励发放!", "奖励😀🚓", "é\u0800\uFFFD", "\U0010FFFF"}) {
        SCOPED_TRACE(text);
        EXPECT_EQ(strictUtf16ToUtf8(strictUtf8ToUtf16(text)), text);
        EXPECT_TRUE(isValidUtf8(text));
    }
    EXPECT_EQ(strictUtf8ToUtf16("😀"), (std::u16string{char16_t(0xD83D), char16_t(0xDE00)}));
}

TEST(Utf16, MalformedInputBecomesReplacementCharacters) {
    struct Case {
        std::string utf8;
        std::u16string utf16;
    };
    const Case cases[] = {
        {"a\xff" "b", u"a\uFFFDb"},
        {"\xc0\xaf", u"\uFFFD\uFFFD"},      // overlong '/': no byte starts a character
        {"\xed\xa0\x80", u"\uFFFD"},        // an encoded surrogate
        {"\xf4\x90\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD"},  // above U+10FFFF
        {"\xe4\xbd", u"\uFFFD"},            // cut short
        {"\xe4\xbd" "x", u"\uFFFDx"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(strictUtf8ToUtf16(c.utf8), c.utf16);
        EXPECT_FALSE(isValidUtf8(c.utf8));
    }
    EXPECT_EQ(strictUtf16ToUtf8(std::u16string{char16_t(0xD800), u'x'}), "\xEF\xBF\xBDx");  // unpaired
    EXPECT_EQ(strictUtf16ToUtf8(std::u16string{char16_t(0xDC00)}), "\xEF\xBF\xBD");
}

}  // namespace
}  // namespace ir

// Overlay text: the code points drawn for UTF-8 that has bad bytes, the CJK font fontconfig finds,
// and the layout of lines (alignment, wrapping) in screen pixels.
#include <gtest/gtest.h>

#include "platform/log/utf.h"
#include "platform/render/font.h"

namespace ir {
namespace {

TEST(Utf8, DecodesAndReplacesBrokenSequences) {
    // Each maximal part of a broken sequence is one U+FFFD, and a lone surrogate half is one, as
    // the UI measures it.
    struct Case {
        std::string text;
        std::u32string expected;
    } cases[] = {
        {"A1", {'A', '1'}},
        {"任务 1", {0x4EFB, 0x52A1, ' ', '1'}},
        {"\xF0\x9F\x98\x80", {0x1F600}},
        {"\xE4\xBB", {0xFFFD}},                        // truncated
        {"\xE4\xBBx", {0xFFFD, 'x'}},
        {"\xED\xA0\x80x", {0xFFFD, 'x'}},             // an encoded lone surrogate
        {"\xC0\xAF", {0xFFFD, 0xFFFD}},                // overlong
        {"\xE0\x80\xAF", {0xFFFD, 0xFFFD, 0xFFFD}},    // overlong
        {"\xF4\x90\x80\x80", {0xFFFD, 0xFFFD, 0xFFFD, 0xFFFD}},  // above U+10FFFF
        {"\xFF", {0xFFFD}},
        {"", {}},
    };
    for (auto& c : cases) EXPECT_EQ(decodeUtf8ForDisplay(c.text), c.expected) << c.text;
}

class FontTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(font.load()) << "scripts/setup.sh installs fonts-wqy-microhei"; }
    OverlayItem text(std::string s) {
        OverlayItem it;
        it.kind = OverlayItem::Kind::Text;
        it.text = std::move(s);
        it.min = {100, 100};
        it.max = {500, 200};
        it.fontSize = 32;
        return it;
    }
    static glm::vec2 lo(const std::vector<OverlayVertex>& v) {
        glm::vec2 m(1e9f);
        for (auto& x : v) m = glm::min(m, x.position);
        return m;
    }
    static glm::vec2 hi(const std::vector<OverlayVertex>& v) {
        glm::vec2 m(-1e9f);
        for (auto& x : v) m = glm::max(m, x.position);
        return m;
    }
    FontAtlas font;
};

TEST_F(FontTest, TheSystemFontHasChineseAndLatinGlyphs) {
    for (uint32_t cp : {0x4EFBu, 0x52A1u, uint32_t('1'), uint32_t('A')}) EXPECT_TRUE(font.hasGlyph(cp)) << cp;
    std::vector<OverlayVertex> v;
    EXPECT_EQ(font.layout(text("任务 1"), v), 3);  // the space has no ink
    EXPECT_EQ(v.size(), 18u);
    // Chinese characters are about one em wide, digits about half.
    EXPECT_NEAR(font.advance(0x4EFB, 32), 32, 4);
    EXPECT_LT(font.advance('1', 32), 24);
    EXPECT_TRUE(font.takeDirty());
    EXPECT_FALSE(font.takeDirty());
    // The atlas holds the glyph coverage.
    int ink = 0;
    for (uint8_t p : font.pixels()) ink += p > 128;
    EXPECT_GT(ink, 100);
}

TEST_F(FontTest, AlignmentPlacesTheLineInsideItsRectangle) {
    struct Case {
        int ax, ay;
    } cases[] = {{-1, 1}, {0, 0}, {1, -1}};
    for (auto c : cases) {
        SCOPED_TRACE(std::to_string(c.ax) + "," + std::to_string(c.ay));
        OverlayItem it = text("Mission 任务");
        it.alignX = c.ax;
        it.alignY = c.ay;
        std::vector<OverlayVertex> v;
        ASSERT_GT(font.layout(it, v), 0);
        glm::vec2 a = lo(v), b = hi(v);
        EXPECT_GE(a.x, it.min.x - 2);
        EXPECT_LE(b.x, it.max.x + 2);
        EXPECT_GE(a.y, it.min.y - 2);
        EXPECT_LE(b.y, it.max.y + 2);
        if (c.ax < 0) {
            EXPECT_LT(a.x, it.min.x + 6);
        }
        if (c.ax > 0) {
            EXPECT_GT(b.x, it.max.x - 6);
        }
        if (c.ax == 0) {
            EXPECT_NEAR((a.x + b.x) / 2, 300, 8);
        }
        if (c.ay > 0) {
            EXPECT_GT(b.y, it.max.y - 12);
        }
        if (c.ay < 0) {
            EXPECT_LT(a.y, it.min.y + 14);
        }
    }
}

TEST_F(FontTest, WrappingBreaksAtSpacesAndBetweenChineseCharacters) {
    for (std::string s : {"one two three four five six seven", "一台新的警用机器人加入了城市巡逻队"}) {
        SCOPED_TRACE(s);
        OverlayItem it = text(s);
        it.max.x = it.min.x + 150;
        it.max.y = it.min.y + 400;
        it.wrap = true;
        it.alignX = -1;
        it.alignY = 1;
        std::vector<OverlayVertex> v;
        ASSERT_GT(font.layout(it, v), 0);
        EXPECT_LE(hi(v).x, it.max.x + 2);
        EXPECT_LT(lo(v).y, it.max.y - 3 * 32);  // at least four lines
    }
    // Without wrapping it stays one line and runs past the rectangle.
    OverlayItem it = text("一台新的警用机器人加入了城市巡逻队");
    it.max.x = it.min.x + 150;
    it.alignX = -1;
    std::vector<OverlayVertex> v;
    font.layout(it, v);
    EXPECT_GT(hi(v).x, it.max.x + 100);
    EXPECT_GT(lo(v).y, it.min.y);
}

}  // namespace
}  // namespace ir

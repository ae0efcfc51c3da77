// Texts: UTF-8 stored, measured and typed in UTF-16 code units; lone surrogates never break
// drawing; wrapping and alignment with the monospace estimate or a measurer the renderer installs.
#include "tests/ui/ui_fixture.h"

namespace ir::test {
namespace {

TEST(TextUnits, LengthCountsUtf16CodeUnits) {
    struct Case {
        const char* text;
        size_t units;
    };
    const Case cases[] = {
        {"", 0},
        {"abc", 3},
        {"任务", 2},
        {"\xF0\x9F\x9A\x80", 2},         // a rocket, outside the basic plane
        {"\xF0\xA0\x80\x80任", 3},       // an ideograph of the supplementary plane, then one of the basic
        {"é", 1},
        {"\xFF", 1},                     // a broken byte counts as one replacement character
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(utf16Length(c.text), c.units);
    }
}

TEST(TextUnits, TypingOneCodeUnitAtATimeRebuildsTheText) {
    for (std::string source : {"Mission 任务 \xF0\x9F\x9A\x80!", "\xF0\x9F\x98\x80\xF0\x9F\x98\x80"}) {
        SCOPED_TRACE(source);
        std::u16string units = utf8ToUtf16(source);
        std::string typed;
        std::vector<std::string> shown;
        for (char16_t u : units) {
            appendUtf16Unit(typed, u);
            shown.push_back(sanitizeUtf8(typed));
        }
        EXPECT_EQ(typed, source);
        EXPECT_EQ(shown.size(), utf16Length(source));
        // Half a pair is on screen as one replacement character, and the text stays valid.
        for (const std::string& s : shown) EXPECT_EQ(sanitizeUtf8(s), s);
    }
    std::string half;
    appendUtf16Unit(half, char16_t(0xD83D));
    EXPECT_EQ(utf16Length(half), 1u);
    EXPECT_EQ(sanitizeUtf8(half), "\xEF\xBF\xBD");
    EXPECT_EQ(utf16Substr("a任\xF0\x9F\x9A\x80z", 1, 3), "任\xF0\x9F\x9A\x80");
}

TEST_F(UiTest, TextComponentTypesAndMeasuresInCodeUnits) {
    Object& canvas = makeCanvas();
    auto& text = makeRect(canvas, "Box", {0, 0}, {400, 100}).addComponent<Text>();
    for (char16_t u : utf8ToUtf16("任务\xF0\x9F\x9A\x80")) text.appendUtf16(u);
    EXPECT_EQ(text.length(), 4u);
    EXPECT_EQ(text.text, "任务\xF0\x9F\x9A\x80");
}

TEST_F(UiTest, LoneSurrogateDrawsAsAReplacementCharacter) {
    Object& canvas = makeCanvas();
    auto& text = makeRect(canvas, "Box", {0, 0}, {400, 100}).addComponent<Text>();
    text.text = "ok";
    text.appendUtf16(char16_t(0xD83D));
    text.text += "\xC3";  // and a truncated sequence
    step();
    const auto& items = sys.drawList().canvases.at(0).items;
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0].text.text, "ok\xEF\xBF\xBD\xEF\xBF\xBD");
}

TEST(TextWrap, BreaksAtSpacesBetweenWideCharactersAndAtNewlines) {
    MonospaceMeasurer m;  // font size 20: narrow 10, wide 20
    struct Case {
        const char* text;
        float width;
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        {"hello world", 200, {"hello world"}},
        {"hello world", 60, {"hello", "world"}},
        {"hello big world", 90, {"hello big", "world"}},
        {"abcdefgh", 40, {"abcd", "efgh"}},  // no space: the word is cut
        {"任务任务任务", 60, {"任务任", "务任务"}},
        {"go 任务", 50, {"go 任", "务"}},
        {"one\ntwo", 500, {"one", "two"}},
        {"", 100, {""}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(wrapText(m, c.text, 20, {}, c.width, true), c.lines);
    }
    EXPECT_EQ(wrapText(m, "hello world", 20, {}, 60, false), (std::vector<std::string>{"hello world"}));
}

TEST(TextFit, AWordTooWideForItsBoxShrinksTheTextRatherThanBeingCut) {
    MonospaceMeasurer m;  // font size 20: narrow 10, wide 20
    struct Case {
        const char* text;
        float width;
        float size;
    };
    const Case cases[] = {
        {"Handbrake", 100, 20},     // fits: unchanged
        {"Handbrake", 72, 16},      // 90 wide at 20: shrinks to fit (72/90 of 20)
        {"go Handbrake", 72, 16},   // the longest word decides, spaces break
        {"Handbrake", 30, 20},      // would need 6.7, too small to read: kept, and the word is cut
        {"任务任务", 30, 20},        // CJK breaks anywhere: one character always fits
        {"one\ntwo", 30, 20},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_NEAR(fitWordsFontSize(m, c.text, 20, {}, c.width, true), c.size, 0.05f);
    }
    EXPECT_EQ(fitWordsFontSize(m, "Handbrake", 20, {}, 30, false), 20);  // no wrapping: overflows as asked
    // Shrunk, the word lays out on one line.
    EXPECT_EQ(wrapText(m, "Handbrake", fitWordsFontSize(m, "Handbrake", 20, {}, 72, true), {}, 72, true),
              (std::vector<std::string>{"Handbrake"}));
}

TEST_F(UiTest, AlignmentPlacesLinesInTheRectangle) {
    struct Case {
        Text::Anchor anchor;
        glm::vec2 firstOrigin;
    };
    // Box (100, 100)-(300, 200); font 20: line height 24; "abcd" is 40 wide; two lines.
    const Case cases[] = {
        {Text::Anchor::UpperLeft, {100, 200}},
        {Text::Anchor::UpperRight, {260, 200}},
        {Text::Anchor::MiddleCenter, {180, 174}},
        {Text::Anchor::LowerLeft, {100, 148}},
    };
    Object& canvas = makeCanvas();
    auto& text = makeRect(canvas, "Box", {100, 100}, {200, 100}).addComponent<Text>();
    text.text = "abcd\nabcd";
    text.fontSize = 20;
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.anchor));
        text.alignment = c.anchor;
        sys.rebuildDrawList();
        const auto& items = sys.drawList().canvases.at(0).items;
        ASSERT_EQ(items.size(), 2u);
        EXPECT_EQ(items[0].text.origin, c.firstOrigin);
        EXPECT_EQ(items[1].text.origin, c.firstOrigin - glm::vec2(0, 24));
        EXPECT_FLOAT_EQ(items[0].text.width, 40);
        EXPECT_FLOAT_EQ(items[0].text.fontSize, 20);
    }
}

// A renderer's font: every character 7 pixels wide, lines 30 high.
struct FixedMeasurer : TextMeasurer {
    float advance(char32_t, float, std::string_view) const override { return 7; }
    float lineHeight(float, std::string_view) const override { return 30; }
};

TEST_F(UiTest, InstalledMeasurerDrivesWrappingAndAFontSizeFollowsTheCanvasScale) {
    Object& o = world.createObject("Canvas");
    o.addComponent<Canvas>().referenceResolution = {640, 360};  // scale 2 on 1280 x 720
    Object& box = world.createObject("Box", &o.transform());
    auto& rt = box.addComponent<RectTransform>();
    rt.sizeDelta = {50, 100};  // 100 pixels wide on screen
    auto& text = box.addComponent<Text>();
    text.text = "aaaaaaaaaaaaaaaaaaaa";  // 20 characters
    text.fontSize = 10;
    sys.rebuildDrawList();
    // Monospace: 10 units = 20 px font, 10 px per letter: 10 letters per 100 px line.
    EXPECT_EQ(sys.drawList().canvases.at(0).items.size(), 2u);
    EXPECT_FLOAT_EQ(sys.drawList().canvases.at(0).items[0].text.fontSize, 20);
    sys.setTextMeasurer(std::make_shared<FixedMeasurer>());
    sys.rebuildDrawList();
    EXPECT_EQ(sys.drawList().canvases.at(0).items.size(), 2u);  // 14 + 6 letters
    EXPECT_EQ(sys.drawList().canvases.at(0).items[1].text.text, "aaaaaa");
    EXPECT_FLOAT_EQ(text.preferredWidth(), 140);
    sys.setTextMeasurer(nullptr);
    EXPECT_FLOAT_EQ(text.preferredWidth(), 100);
}

}  // namespace
}  // namespace ir::test

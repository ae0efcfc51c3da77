// Images and texts: what they put in the draw list, and text wrapping and alignment.
#include <algorithm>

#include "platform/ui/ui_system.h"
#include "platform/log/utf.h"
#include "platform/ui/translations.h"
#include "platform/ui/widgets.h"

namespace ir {

namespace {

// The fallback is static because a reference to it is returned. It serves worlds that have no
// UiSystem, so layout can still be measured there.
const TextMeasurer& measurerOf(World& world) {
    static MonospaceMeasurer fallback;
    UiSystem* u = ui(world);
    return u ? u->textMeasurer() : fallback;
}

// Says whether a line may end just before s[i]. In "ab cd" only index 3 qualifies, so the space
// stays with the left-hand line, where it can be trimmed. Wide characters allow a break on either
// side without a space. Both ends of the string are refused, so a break never yields an empty
// piece.
bool breakBefore(const std::u32string& s, size_t i) {
    if (i == 0 || i >= s.size()) return false;
    return s[i - 1] == U' ' || isWideChar(s[i]) || isWideChar(s[i - 1]);
}

std::string encode(std::u32string_view cps) {
    std::string out;
    for (char32_t cp : cps) appendCodePoint(out, cp);
    return out;
}

// Removes only the plain space U+0020; tabs and other blank characters stay.
void trimSpaces(std::u32string& s, bool leading) {
    if (leading) {
        size_t n = 0;
        while (n < s.size() && s[n] == U' ') ++n;
        s.erase(0, n);
    } else {
        while (!s.empty() && s.back() == U' ') s.pop_back();
    }
}

}  // namespace

void Graphic::reflect(Reflector<Graphic>& r) {
    r.field("color", &Graphic::color).field("raycastTarget", &Graphic::raycastTarget);
}

UiRect Graphic::screenRect() const { return screenRectOf(object()); }

// The base graphic adds nothing to the batch; Image and Text override this to add their items.
void Graphic::populate(UiCanvasBatch&, const UiRect&, float, const TextMeasurer&) const {}

void Image::reflect(Reflector<Image>& r) {
    r.base<Graphic>()
        .field("sprite", &Image::sprite)
        .field("type", &Image::type)
        .field("fillMethod", &Image::fillMethod)
        .field("fillOrigin", &Image::fillOrigin)
        .field("fillAmount", &Image::fillAmount);
}

void Image::populate(UiCanvasBatch& batch, const UiRect& r, float, const TextMeasurer&) const {
    UiDrawItem item;
    item.kind = UiDrawItem::Kind::Quad;
    UiQuad& q = item.quad;
    q.rect = r;
    q.color = drawColor();
    q.texture = sprite;
    // Other image types keep the whole rectangle and the default uv square. A filled one has
    // rectangle and uv cut by the same share, so the sprite is cropped and not squeezed. At 200
    // wide with fillAmount 0.25, filling from the left keeps the first 50 units and u 0 to 0.25;
    // from the right it keeps the last 50 and u 0.75 to 1.
    if (type == Type::Filled) {
        float a = std::clamp(fillAmount, 0.0f, 1.0f);
        if (a <= 0) return;
        // The axis indexes x or y of the rectangle and also the uv vector, laid out as u0, v0, u1,
        // v1: uv[axis] is the lower edge and uv[axis + 2] the upper.
        int axis = fillMethod == FillMethod::Horizontal ? 0 : 1;
        float len = r.size()[axis] * a;
        if (fillOrigin == FillOrigin::LeftOrBottom) {
            q.rect.max[axis] = r.min[axis] + len;
            q.uv[axis + 2] = a;
        } else {
            q.rect.min[axis] = r.max[axis] - len;
            q.uv[axis] = 1 - a;
        }
    }
    batch.items.push_back(std::move(item));
}

std::vector<std::string> wrapText(const TextMeasurer& m, std::string_view utf8, float fontSize,
                                  std::string_view font, float maxWidth, bool wrap) {
    return wrapText(m, decodeUtf8ForDisplay(utf8), fontSize, font, maxWidth, wrap);
}

// Splits at newlines first, then fills each paragraph one character at a time up to maxWidth. The
// result has at least one line: empty text gives one empty line, and "a\n" gives "a" and an empty
// line, so blank lines keep their height.
std::vector<std::string> wrapText(const TextMeasurer& m, const std::u32string& all, float fontSize,
                                  std::string_view font, float maxWidth, bool wrap) {
    std::vector<std::string> lines;
    size_t start = 0;
    while (true) {
        size_t nl = all.find(U'\n', start);
        std::u32string para = all.substr(start, nl == std::u32string::npos ? nl : nl - start);
        // Text with CR LF line ends would otherwise carry the CR into the drawn line.
        if (!para.empty() && para.back() == U'\r') para.pop_back();
        if (!wrap || maxWidth <= 0) {
            lines.push_back(encode(para));
        } else {
            std::u32string cur;
            float width = 0;
            for (char32_t cp : para) {
                // The small tolerance in the test below keeps rounding in the summed advances from
                // breaking a line that fits exactly.
                float a = m.advance(cp, fontSize, font);
                // Spaces may hang past the edge; anything else that does not fit breaks.
                if (!cur.empty() && cp != U' ' && width + a > maxWidth + 1e-3f) {
                    cur.push_back(cp);
                    // Searches backwards for the last permitted break. With advances of 1 and
                    // maxWidth 5, "aaa bbb" overflows at the second b: cur is "aaa bb", the break
                    // falls at index 4, "aaa" is emitted and "bb" carries on.
                    size_t at = cur.size() - 1;  // break before the new character if allowed
                    while (at > 0 && !breakBefore(cur, at)) --at;
                    // cur held at least one character before the new one was added, so the cut
                    // piece is never empty and the loop always advances.
                    if (at == 0) at = cur.size() - 1;  // no break point: cut the word
                    std::u32string line = cur.substr(0, at);
                    cur.erase(0, at);
                    trimSpaces(line, false);
                    trimSpaces(cur, true);
                    lines.push_back(encode(line));
                    // The carried-over tail starts the next line, so its width is summed afresh.
                    // It already contains the new character, hence the continue, which avoids
                    // adding it twice.
                    width = 0;
                    for (char32_t c : cur) width += m.advance(c, fontSize, font);
                    continue;
                }
                cur.push_back(cp);
                width += a;
            }
            // Also reached with an empty cur, which keeps a blank paragraph as a line. Trailing
            // spaces on this last line are not trimmed.
            lines.push_back(encode(cur));
        }
        if (nl == std::u32string::npos) break;
        start = nl + 1;
    }
    return lines;
}

float fitWordsFontSize(const TextMeasurer& m, std::string_view utf8, float fontSize, std::string_view font,
                       float maxWidth, bool wrap) {
    // The same test as in the overload below, made here first to avoid decoding text that will not
    // be resized.
    if (!wrap || maxWidth <= 0 || fontSize <= 0) return fontSize;
    return fitWordsFontSize(m, decodeUtf8ForDisplay(utf8), fontSize, font, maxWidth, wrap);
}

// Finds the widest run that wrapText could not break and returns a font size at which it fits.
// With maxWidth 90 and a widest run of 100, size 20 becomes about 17.98. At a widest run of 200
// the ratio is about 0.45, below the 0.6 limit, so the size stays 20 and wrapText cuts the word
// instead.
float fitWordsFontSize(const TextMeasurer& m, const std::u32string& all, float fontSize, std::string_view font,
                       float maxWidth, bool wrap) {
    if (!wrap || maxWidth <= 0 || fontSize <= 0) return fontSize;
    float widest = 0, word = 0;
    for (size_t i = 0; i < all.size(); ++i) {
        // Uses the same break rule as wrapText, so a run measured here is one that wrapping would
        // keep together.
        if (all[i] == U'\n' || breakBefore(all, i)) word = 0;
        if (all[i] == U' ' || all[i] == U'\n' || all[i] == U'\r') continue;
        word += m.advance(all[i], fontSize, font);
        widest = std::max(widest, word);
    }
    // Advances grow with the size, so the ratio fits the word; a hair less keeps rounding inside.
    const float ratio = maxWidth / widest * 0.999f;
    return widest <= maxWidth + 1e-3f || ratio < 0.6f ? fontSize : fontSize * ratio;
}

void Text::reflect(Reflector<Text>& r) {
    r.base<Graphic>()
        .field("text", &Text::text)
        .field("key", &Text::key)
        .field("keyArgs", &Text::keyArgs)
        .field("font", &Text::font)
        .field("fontSize", &Text::fontSize)
        .field("alignment", &Text::alignment)
        .field("wrap", &Text::wrap)
        .field("clipVertical", &Text::clipVertical)
        .field("lineSpacing", &Text::lineSpacing);
}

void Text::setKey(std::string k, std::vector<std::string> args) {
    key = std::move(k);
    keyArgs = std::move(args);
    // Without this reset translate() could return early, because the translation table itself has
    // not changed, and the previous key's text would stay.
    m_translated = 0;
    translate();
}

// Remembers the table revision it last used, so repeated calls cost little until the translations
// change. With an empty key the text is left as it was set; with a key, the next lookup overwrites
// any direct edit of the text.
void Text::translate() {
    if (key.empty() || m_translated == translations().revision()) return;
    m_translated = translations().revision();
    text = keyArgs.empty() ? translations().text(key) : translations().format(key, keyArgs);
}

void Text::onEnable() {
    if (m_translated) m_translated = 0;  // the key may have been set by a copy or a scene edit
    translate();
    if (UiSystem* u = world().subsystem<UiSystem>()) u->track(*this, true);
}

void Text::onDisable() {
    if (UiSystem* u = world().subsystem<UiSystem>()) u->track(*this, false);
}

size_t Text::length() const { return utf16Length(text); }

void Text::appendUtf16(char16_t unit) { appendUtf16Unit(text, unit); }

// Works at the unscaled font size against the canvas rectangle. It shrinks for long words before
// wrapping, as populate() does; leaving that step out would give other line breaks than those
// drawn.
std::vector<std::string> Text::layoutLines() const {
    const float width = canvasRectOf(object()).size().x;
    const TextMeasurer& m = measurerOf(world());
    const std::u32string decoded = decodeUtf8ForDisplay(text);
    return wrapText(m, decoded, fitWordsFontSize(m, decoded, float(fontSize), font, width, wrap), font, width, wrap);
}

// The size in canvas units, before populate() applies the canvas scale.
float Text::drawnFontSize() const {
    return fitWordsFontSize(measurerOf(world()), text, float(fontSize), font, canvasRectOf(object()).size().x, wrap);
}

// The width needed without wrapping: only newlines split the text, the widest line counts, and
// long words do not shrink the font.
float Text::preferredWidth() const {
    float w = 0;
    for (const auto& line : wrapText(measurerOf(world()), text, float(fontSize), font, 0, false))
        w = std::max(w, measureLine(measurerOf(world()), line, float(fontSize), font));
    return w;
}

void Text::populate(UiCanvasBatch& batch, const UiRect& r, float scale,
                    const TextMeasurer& m) const {
    if (text.empty() || fontSize <= 0) return;
    const std::u32string decoded = decodeUtf8ForDisplay(text);
    // The size is scaled before fitting because r is in the scaled units too; fitting and wrapping
    // must use the same px.
    float px = fitWordsFontSize(m, decoded, float(fontSize) * scale, font, r.size().x, wrap);
    std::vector<std::string> lines = wrapText(m, decoded, px, font, r.size().x, wrap);
    float lineH = m.lineHeight(px, font) * lineSpacing;
    float total = lineH * float(lines.size());
    // The alignment value counts row by row through a three by three grid: 5 gives row 1, column
    // 2, which is middle right.
    int a = int(alignment);
    int row = std::clamp(a / 3, 0, 2), col = std::clamp(a % 3, 0, 2);
    // y points up, so lines run downwards from here. A centred block 60 high starts 30 above the
    // centre, and one taller than the rectangle spills over both edges.
    float top = row == 0 ? r.max.y : row == 1 ? r.center().y + total * 0.5f : r.min.y + total;
    for (size_t i = 0; i < lines.size(); ++i) {
        float lineTop = top - lineH * float(i);
        // Drops this line and those after it once a line's bottom is more than half a unit below
        // the rectangle. Lines reaching above the top edge are not clipped.
        if (clipVertical && lineTop - lineH < r.min.y - 0.5f) break;
        // An empty line adds no item but still takes up its height, since positions come from i.
        if (lines[i].empty()) continue;
        UiDrawItem item;
        item.kind = UiDrawItem::Kind::Text;
        UiTextRun& run = item.text;
        run.text = lines[i];
        run.width = measureLine(m, lines[i], px, font);
        run.lineHeight = lineH;
        run.fontSize = px;
        run.color = drawColor();
        run.font = font;
        float x = col == 0 ? r.min.x : col == 1 ? r.center().x - run.width * 0.5f : r.max.x - run.width;
        run.origin = {x, lineTop};
        batch.items.push_back(std::move(item));
    }
}

}  // namespace ir

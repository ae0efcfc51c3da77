// Font lookup through fontconfig (else the font bundled in the content), glyph rasterisation
// with stb_truetype, and text layout.
#include "platform/render/font.h"

#if IR_HAVE_FONTCONFIG
#include <fontconfig/fontconfig.h>
#endif
#include <stb/stb_truetype.h>

#include <cmath>
#include <fstream>
#include <sstream>

#include "platform/log/log.h"
#include "platform/log/read_file.h"
#include "platform/log/utf.h"
#include "platform/scene/scene.h"

namespace ir {

// Finds and loads one font, rasterises its glyphs on demand into a single atlas, and turns text
// into quads that sample it. load() fills m_font, which glyph() uses without a check, so layout()
// returns early when there is none. Glyphs are cached by size and code point, and place() finds
// room for each new bitmap. When room runs out, m_full is set and the atlas stays as it is until
// beginFrame() clears it, since quads already laid out refer to its texels. Changes to the pixels
// raise m_dirty, which takeDirty() reports once.
struct FontAtlas::FontInfo {
    stbtt_fontinfo info;
    float ascent = 0, descent = 0, lineGap = 0;  // font units
};

std::filesystem::path findCjkFont(int& faceIndex) {
    faceIndex = 0;
    std::filesystem::path result;
#if IR_HAVE_FONTCONFIG
    if (!FcInit()) return result;
    FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>("sans-serif:lang=zh-cn"));
    if (!pattern) return result;
    // FcFontMatch expects a pattern already completed by the configuration's rules and the
    // defaults, so both substitutions come first.
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult res;
    if (FcPattern* match = FcFontMatch(nullptr, pattern, &res)) {
        FcChar8* file = nullptr;
        int index = 0;
        if (FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch) {
            // The string belongs to `match`, so it is copied before the pattern is destroyed.
            result = reinterpret_cast<const char*>(file);
            if (FcPatternGetInteger(match, FC_INDEX, 0, &index) == FcResultMatch) faceIndex = index;
        }
        FcPatternDestroy(match);
    }
    FcPatternDestroy(pattern);
#endif
    return result;
}

std::filesystem::path bundledFont() { return contentRoot() / IR_CONTENT_FONT; }

FontAtlas::FontAtlas() : m_pixels(size_t(kSize) * kSize, 0) { reset(); }
FontAtlas::~FontAtlas() = default;

void FontAtlas::reset() {
    std::fill(m_pixels.begin(), m_pixels.end(), 0);
    // A white 4x4 corner for solid rectangles. whiteUv() points at the centre of texel (1, 1),
    // whose neighbours are white too, so linear filtering cannot pick up glyph texels.
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) m_pixels[size_t(y) * kSize + size_t(x)] = 255;
    // Every Glyph pointer handed out earlier dies here.
    m_glyphs.clear();
    m_shelfX = 4;
    m_shelfY = 0;
    m_shelfH = 4;
    m_dirty = true;
    m_full = false;
}

bool FontAtlas::load(const std::filesystem::path& file, int faceIndex) {
    // Set here too, so that ensureLoaded() does not replace a font loaded explicitly.
    m_tried = true;
    std::filesystem::path path = file;
    if (path.empty()) path = findCjkFont(faceIndex);
    std::error_code ec;
    // Only the automatic choice falls back to the bundled font; a file named by the caller fails
    // instead. The face index belonged to the other file, so it returns to 0.
    if (file.empty() && (path.empty() || !std::filesystem::is_regular_file(path, ec))) {
        path = bundledFont();
        faceIndex = 0;
    }
    if (path.empty() || !readFile(path, m_data)) {
        logWarning("no font for Chinese text (none through fontconfig, none at " + bundledFont().string() +
                   "); UI text is not drawn");
        return false;
    }
    // stb_truetype keeps this pointer and does not copy the font, so later glyph calls read from
    // m_data.
    auto* bytes = reinterpret_cast<const unsigned char*>(m_data.data());
    // Finds the face inside a font collection; negative when there is no face with that index.
    int offset = stbtt_GetFontOffsetForIndex(bytes, faceIndex);
    auto font = std::make_unique<FontInfo>();
    if (offset < 0 || !stbtt_InitFont(&font->info, bytes, offset)) {
        logWarning("font " + path.string() + " cannot be read; UI text is not drawn");
        return false;
    }
    int a, d, g;
    stbtt_GetFontVMetrics(&font->info, &a, &d, &g);
    font->ascent = float(a);
    font->descent = float(d);
    font->lineGap = float(g);
    m_font = std::move(font);
    if (!hasGlyph('A')) logWarning("font " + path.string() + " has no Latin letters");
    return true;
}

bool FontAtlas::ensureLoaded() {
    if (!m_tried) {
        m_tried = true;
        load();
    }
    return loaded();
}

namespace {
// Measuring and drawing both round through here, so their widths agree: 15.6 becomes 16, and 300
// becomes 256.
int pixelSize(float fontSize) { return std::clamp(int(std::lround(fontSize)), 4, 256); }
}  // namespace

float FontAtlas::advance(uint32_t cp, float fontSize) const {
    // Without a font, rough proportions keep UI measurements above zero: 12 pixels at size 24.
    if (!m_font) return fontSize * 0.5f;
    int adv, lsb;
    stbtt_GetCodepointHMetrics(&m_font->info, int(cp), &adv, &lsb);
    return float(adv) * stbtt_ScaleForMappingEmToPixels(&m_font->info, float(pixelSize(fontSize)));
}

float FontAtlas::lineHeight(float fontSize) const {
    if (!m_font) return fontSize * 1.2f;
    float scale = stbtt_ScaleForMappingEmToPixels(&m_font->info, float(pixelSize(fontSize)));
    // Descent is negative below the baseline, so subtracting it adds height: 1000, -200 and a gap
    // of 0 make 1200 units, or 24 pixels at size 20 with 1000 units per em.
    return (m_font->ascent - m_font->descent + m_font->lineGap) * scale;
}

bool FontAtlas::hasGlyph(uint32_t cp) const {
    return m_font && stbtt_FindGlyphIndex(&m_font->info, int(cp)) != 0;
}

bool FontAtlas::takeDirty() {
    bool d = m_dirty;
    m_dirty = false;
    return d;
}

void FontAtlas::beginFrame() {
    if (m_full) reset();
}

bool FontAtlas::place(int w, int h, int& x, int& y) {
    // One spare texel on each axis keeps neighbours from bleeding into each other. A glyph larger
    // than the atlas is refused without setting m_full, since clearing would not make it fit.
    if (w + 1 > kSize || h + 1 > kSize) return false;
    // Glyphs fill shelves from left to right. At x 1000, a glyph 30 wide would need 1031 of 1024
    // texels, so a new shelf opens below the tallest glyph of this one.
    if (m_shelfX + w + 1 > kSize) {
        m_shelfY += m_shelfH + 1;
        m_shelfX = 0;
        m_shelfH = 0;
    }
    if (m_shelfY + h + 1 > kSize) {
        m_full = true;
        return false;
    }
    x = m_shelfX;
    y = m_shelfY;
    m_shelfX += w + 1;
    m_shelfH = std::max(m_shelfH, h);
    return true;
}

const FontAtlas::Glyph* FontAtlas::glyph(uint32_t cp, int px) {
    // Size in the high half, code point in the low half: each pixel size has its own bitmap.
    uint64_t key = (uint64_t(px) << 32) | cp;
    if (auto it = m_glyphs.find(key); it != m_glyphs.end()) return &it->second;
    const stbtt_fontinfo* f = &m_font->info;
    float scale = stbtt_ScaleForMappingEmToPixels(f, float(px));
    int index = stbtt_FindGlyphIndex(f, int(cp));
    Glyph g;
    int adv, lsb;
    stbtt_GetGlyphHMetrics(f, index, &adv, &lsb);
    g.advance = float(adv) * scale;
    int x0, y0, x1, y1;
    stbtt_GetGlyphBitmapBox(f, index, scale, scale, &x0, &y0, &x1, &y1);
    int w = x1 - x0, h = y1 - y0;
    // A space has no bitmap, but is still cached for its advance.
    if (w > 0 && h > 0) {
        int ax, ay;
        // The failure is not cached, so the glyph is tried again after the atlas is cleared.
        if (!place(w, h, ax, ay)) return nullptr;
        stbtt_MakeGlyphBitmap(f, &m_pixels[size_t(ay) * kSize + size_t(ax)], w, h, kSize, scale, scale, index);
        g.ink = true;
        g.uvMin = {float(ax) / kSize, float(ay) / kSize};
        g.uvMax = {float(ax + w) / kSize, float(ay + h) / kSize};
        // stb_truetype measures y downwards, so the limits swap as they flip: y0 -12 and y1 3
        // become -3 to 12.
        g.boxMin = {float(x0), float(-y1)};
        g.boxMax = {float(x1), float(-y0)};
        m_dirty = true;
    }
    // Map elements stay put as others are added, so the pointer holds until reset().
    return &m_glyphs.emplace(key, g).first->second;
}

int FontAtlas::layout(const OverlayItem& item, std::vector<OverlayVertex>& out) {
    if (!m_font) return 0;
    int px = pixelSize(item.fontSize);
    float scale = stbtt_ScaleForMappingEmToPixels(&m_font->info, float(px));
    float ascent = m_font->ascent * scale;
    float lineAdvance = (m_font->ascent - m_font->descent + m_font->lineGap) * scale;
    float width = item.max.x - item.min.x;

    // Break into lines: at newlines, and (when wrapping) at the last space or before the
    // character that would overflow, so Chinese text without spaces wraps too.
    std::vector<std::vector<uint32_t>> lines(1);
    std::vector<float> widths(1, 0);
    int lastSpace = -1;
    for (uint32_t cp : decodeUtf8ForDisplay(item.text)) {
        if (cp == '\n') {
            lines.emplace_back();
            widths.push_back(0);
            lastSpace = -1;
            continue;
        }
        if (cp == '\r') continue;
        const Glyph* g = glyph(cp, px);
        float adv = g ? g->advance : 0;
        auto& line = lines.back();
        // An empty line takes any character, so one wider than the box still gets a line of its
        // own.
        if (item.wrap && !line.empty() && widths.back() + adv > width) {
            std::vector<uint32_t> carry;
            // If "e" overflows after "ab cd", lastSpace is 2: the line is cut to "ab", "cd" is
            // carried over, and "e" joins it. With no space to break at, the line stays whole and
            // the character starts the next one.
            if (cp != ' ' && lastSpace >= 0) {
                carry.assign(line.begin() + lastSpace + 1, line.end());
                line.resize(size_t(lastSpace));
            }
            auto measure = [&](const std::vector<uint32_t>& l) {
                float w = 0;
                for (uint32_t c : l) if (const Glyph* x = glyph(c, px)) w += x->advance;
                return w;
            };
            // Measured again because the break removed the space and the carried characters from
            // the running width.
            widths.back() = measure(line);
            lines.push_back(carry);
            widths.push_back(measure(carry));
            lastSpace = -1;
            // A space that overflows is swallowed by the break, so the next line does not start
            // indented.
            if (cp == ' ') continue;
        }
        if (cp == ' ') lastSpace = int(lines.back().size());
        lines.back().push_back(cp);
        widths.back() += adv;
    }

    float total = lineAdvance * float(lines.size());
    // y points up, so `top` is the upper edge of the text block. A block 40 high centred in 0..100
    // starts at 70 and ends at 30.
    float top = item.alignY > 0 ? item.max.y
              : item.alignY < 0 ? item.min.y + total
                                : (item.min.y + item.max.y + total) * 0.5f;
    glm::vec4 colour{item.colour.r, item.colour.g, item.colour.b, item.colour.a};
    int inked = 0;
    for (size_t l = 0; l < lines.size(); ++l) {
        // Whole-pixel positions keep the bitmap's texels aligned with screen pixels.
        float baseline = std::round(top - ascent - lineAdvance * float(l));
        float x = item.alignX < 0 ? item.min.x
                : item.alignX > 0 ? item.max.x - widths[l]
                                  : (item.min.x + item.max.x - widths[l]) * 0.5f;
        x = std::round(x);
        for (uint32_t cp : lines[l]) {
            const Glyph* g = glyph(cp, px);
            if (!g) continue;
            if (g->ink) {
                glm::vec2 a = glm::vec2(x, baseline) + g->boxMin, b = glm::vec2(x, baseline) + g->boxMax;
                // The atlas stores a glyph's top row first, so the quad's lower edge takes
                // uvMax.y.
                OverlayVertex v[4] = {{{a.x, a.y}, {g->uvMin.x, g->uvMax.y}, colour},
                                      {{b.x, a.y}, {g->uvMax.x, g->uvMax.y}, colour},
                                      {{b.x, b.y}, {g->uvMax.x, g->uvMin.y}, colour},
                                      {{a.x, b.y}, {g->uvMin.x, g->uvMin.y}, colour}};
                out.insert(out.end(), {v[0], v[1], v[2], v[0], v[2], v[3]});
                ++inked;
            }
            x += g->advance;
        }
    }
    if (m_full && !m_warned) {
        logWarning("font atlas full: some glyphs are drawn next frame");
        m_warned = true;
    }
    return inked;
}

}  // namespace ir

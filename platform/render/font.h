// Text for the overlay: the CJK-capable system font found through fontconfig, rasterised on
// demand with stb_truetype into one 8-bit atlas, and laid out (lines, wrapping, alignment) into
// textured quads in screen pixels, origin bottom-left.
#pragma once
#include <cstdint>
#include <filesystem>
#include <glm/glm.hpp>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/render/render.h"

namespace ir {

struct OverlayVertex {
    glm::vec2 position;
    glm::vec2 uv;
    glm::vec4 colour;
    float depth = 0;  // -1..1, used by depth-tested items only
};

// The font file fontconfig picks for Simplified Chinese sans-serif text, with its face index.
// Empty when fontconfig finds nothing.
std::filesystem::path findCjkFont(int& faceIndex);

class FontAtlas {
public:
    static constexpr int kSize = 1024;
    FontAtlas();
    ~FontAtlas();

    // Loads the fontconfig font (or `file`); false, logged once, when none can be read.
    bool load(const std::filesystem::path& file = {}, int faceIndex = 0);
    bool loaded() const { return m_font != nullptr; }
    // Whether the font has a real glyph (not the missing-glyph box) for the code point.
    bool hasGlyph(uint32_t codepoint) const;

    // Metrics in pixels for a font size in pixels (the UI measures its layout with these).
    float advance(uint32_t codepoint, float fontSize) const;
    float lineHeight(float fontSize) const;
    // Loads the system font the first time it is asked; later calls return the result.
    bool ensureLoaded();

    // Appends the quads of one text item. Returns the number of glyph quads with ink.
    int layout(const OverlayItem& item, std::vector<OverlayVertex>& out);
    // Texture coordinates of a white texel, for solid rectangles drawn from the same atlas.
    glm::vec2 whiteUv() const { return {1.5f / kSize, 1.5f / kSize}; }

    const std::vector<uint8_t>& pixels() const { return m_pixels; }
    // True once after glyphs were added (the backend re-uploads the atlas).
    bool takeDirty();
    // Starts a fresh atlas when the last frame filled it (called between frames).
    void beginFrame();

private:
    struct Glyph {
        bool ink = false;
        glm::vec2 uvMin{0}, uvMax{0};
        glm::vec2 boxMin{0}, boxMax{0};  // pixels from the pen on the baseline, y up
        float advance = 0;
    };
    const Glyph* glyph(uint32_t codepoint, int pixelHeight);
    bool place(int w, int h, int& x, int& y);
    void reset();

    struct FontInfo;
    std::unique_ptr<FontInfo> m_font;
    std::string m_data;
    std::vector<uint8_t> m_pixels;
    std::unordered_map<uint64_t, Glyph> m_glyphs;
    int m_shelfX = 4, m_shelfY = 0, m_shelfH = 4;
    bool m_dirty = true, m_full = false, m_warned = false, m_tried = false;
};

}  // namespace ir

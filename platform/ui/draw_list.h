// What the UI hands the renderer each frame: a flat list of coloured, optionally textured quads
// and laid-out text runs per canvas, in draw order, so the renderer draws the UI without knowing
// any widget. Also the text measuring hook: the renderer installs one backed by its font, and
// until then (headless runs, tests) a monospace estimate keeps layout and hit testing working.
#pragma once
#include <array>
#include <glm/glm.hpp>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/object/value.h"

namespace ir {

// An axis-aligned rectangle; screen pixels with the origin bottom-left and y up, or canvas
// units for a world-space canvas.
struct UiRect {
    glm::vec2 min{0};
    glm::vec2 max{0};

    glm::vec2 size() const { return max - min; }
    glm::vec2 center() const { return (min + max) * 0.5f; }
    bool contains(glm::vec2 p) const {
        return p.x >= min.x && p.x <= max.x && p.y >= min.y && p.y <= max.y;
    }
    friend bool operator==(const UiRect&, const UiRect&) = default;
};

Color operator*(const Color& a, const Color& b);

struct UiQuad {
    UiRect rect;
    Color color;
    std::string texture;          // content path of the sprite; empty: plain colour
    glm::vec4 uv{0, 0, 1, 1};     // u0, v0 (bottom-left), u1, v1 (top-right)
    // A turned or pointed shape (a HUD arrow, a segment of a ring): drawn as the convex
    // quadrilateral through these corners (bottom-left, bottom-right, top-right, top-left of
    // the uv square; two equal corners make a triangle) instead of `rect`, which then only
    // bounds it.
    bool cornered = false;
    std::array<glm::vec2, 4> corners{};
};

// One laid-out line of text. `text` is strict UTF-8 (broken bytes and lone surrogates already
// shown as U+FFFD). The renderer places glyphs from `origin` with the same advances its measurer
// reports, so what it draws matches the layout used for wrapping and alignment.
struct UiTextRun {
    std::string text;
    glm::vec2 origin{0};  // top-left corner of the line box
    float width = 0;      // measured advance of the whole line
    float lineHeight = 0;
    float fontSize = 14;  // pixels on screen (canvas scale applied); canvas units in world space
    Color color;
    std::string font;     // content path of a font; empty: the default (CJK-capable) font
};

struct UiDrawItem {
    enum class Kind { Quad, Text } kind = Kind::Quad;
    UiQuad quad;     // when kind == Quad
    UiTextRun text;  // when kind == Text
};

struct UiCanvasBatch {
    bool worldSpace = false;
    // World-space canvases: canvas units (x right, y up, origin at the canvas object) to world.
    glm::mat4 worldMatrix{1};
    int sortingOrder = 0;
    std::vector<UiDrawItem> items;  // back to front
};

// Screen-space batches are in ascending sorting order (ties in hierarchy order); draw
// world-space batches with the 3D scene and screen-space ones last, in list order.
struct UiDrawList {
    glm::vec2 screenSize{0};
    std::vector<UiCanvasBatch> canvases;
    size_t itemCount() const;
};

// Font metrics, in pixels, for a font size in pixels. `font` is the Text's font path (may be
// empty for the default font).
class TextMeasurer {
public:
    virtual ~TextMeasurer() = default;
    virtual float advance(char32_t cp, float fontSize, std::string_view font) const = 0;
    virtual float lineHeight(float fontSize, std::string_view font) const = 0;
};

// The headless estimate: wide characters one em, others half an em; lines 1.2 em.
class MonospaceMeasurer final : public TextMeasurer {
public:
    float advance(char32_t cp, float fontSize, std::string_view font) const override;
    float lineHeight(float fontSize, std::string_view font) const override;
};

// Width of one line of UTF-8 text (lone surrogates measured as U+FFFD).
float measureLine(const TextMeasurer& m, std::string_view utf8, float fontSize,
                  std::string_view font = {});

}  // namespace ir

// HUD symbols as turned quadrilaterals in the UI draw list.
#include "screens/hud_shape.h"

#include <algorithm>
#include <cmath>

#include "core/rig.h"

using namespace ir;

namespace screens {

namespace {
// Builds flat symbols out of four-cornered pieces and adds them to the canvas's draw list. The
// shape's corners are laid out round the rectangle's middle, turned, and then pushed one piece at
// a time, the rim before the body so that it lies behind. Rings differ: they are made of many
// segments, and the fill decides how many get the lit colour. The turning function is shared with
// other HUD components for placing things round a point.
constexpr float kRingStep = 9;  // degrees per ring segment: smooth at HUD sizes
}

// The signs are those of a clockwise turn with y up: (0, 1) turned by 90 degrees becomes (1, 0).
glm::vec2 turnClockwise(glm::vec2 p, float degrees) {
    const float a = glm::radians(degrees);
    const float c = std::cos(a), s = std::sin(a);
    return {p.x * c + p.y * s, -p.x * s + p.y * c};
}

void showLine(Object& textObject, const std::string& line) {
    if (core::rig::text(textObject) != line) core::rig::setText(textObject, line);
}

void HudShape::reflect(Reflector<HudShape>& r) {
    r.base<Graphic>()
        .field("shape", &HudShape::shape)
        .field("rotation", &HudShape::rotation)
        .field("fill", &HudShape::fill)
        .field("thickness", &HudShape::thickness)
        .field("unlitColor", &HudShape::unlitColor)
        .field("outline", &HudShape::outline)
        .field("outlineColor", &HudShape::outlineColor);
}

std::vector<std::array<glm::vec2, 4>> HudShape::quads(const UiRect& r) const {
    const glm::vec2 mid = r.center();
    const glm::vec2 h = r.size() * 0.5f;
    auto place = [&](std::array<glm::vec2, 4> local) {
        for (glm::vec2& p : local) p = mid + turnClockwise(p, rotation);
        return local;
    };
    switch (shape) {
    // A triangle is a quad whose last two corners coincide at the top.
    case Shape::Triangle: return {place({glm::vec2(-h.x, -h.y), {h.x, -h.y}, {0, h.y}, {0, h.y}})};
    case Shape::Diamond: return {place({glm::vec2(0, -h.y), {h.x, 0}, {0, h.y}, {-h.x, 0}})};
    case Shape::Bar: return {place({glm::vec2(-h.x, -h.y), {h.x, -h.y}, {h.x, h.y}, {-h.x, h.y}})};
    case Shape::Ring: break;
    }
    // Ring segments from the top, clockwise; the caller colours the first `fill` of them.
    const float outer = std::min(h.x, h.y), inner = outer * (1 - std::clamp(thickness, 0.02f, 1.0f));
    std::vector<std::array<glm::vec2, 4>> out;
    // 360 / 9 gives 40 segments; a step that does not divide 360 would leave a gap at the end.
    const int n = int(360 / kRingStep);
    for (int i = 0; i < n; ++i) {
        const glm::vec2 a = turnClockwise({0, 1}, kRingStep * float(i) + rotation);
        const glm::vec2 b = turnClockwise({0, 1}, kRingStep * float(i + 1) + rotation);
        out.push_back({mid + a * inner, mid + a * outer, mid + b * outer, mid + b * inner});
    }
    return out;
}

void HudShape::populate(UiCanvasBatch& batch, const UiRect& r, float scale, const TextMeasurer&) const {
    if (outline > 0 && shape != Shape::Ring && outlineColor.a > 0) {
        // The rim is the same shape in a larger rectangle. `outline` is in canvas units, so 2 at a
        // scale of 1.5 adds 3 pixels on each side.
        const glm::vec2 grow(outline * scale);
        for (const auto& q : quads({r.min - grow, r.max + grow})) push(batch, q, outlineColor);
    }
    const auto shapes = quads(r);
    // Rounded to whole segments: a fill of 0.5 lights 20 of 40, and 0.01 lights none. The other
    // shapes are lit entirely, whatever `fill` says.
    const size_t lit = shape == Shape::Ring
        ? size_t(std::lround(std::clamp(fill, 0.0f, 1.0f) * float(shapes.size()))) : shapes.size();
    for (size_t i = 0; i < shapes.size(); ++i) push(batch, shapes[i], i < lit ? drawColor() : unlitColor);
}

void HudShape::push(UiCanvasBatch& batch, const std::array<glm::vec2, 4>& corners, const Color& colour) const {
    if (colour.a <= 0) return;
    UiDrawItem item;
    item.kind = UiDrawItem::Kind::Quad;
    item.quad.color = colour;
    item.quad.cornered = true;
    item.quad.corners = corners;
    // The item's rectangle is the box round the corners, since a turned shape can reach outside
    // the one it was laid out in.
    glm::vec2 lo(1e9f), hi(-1e9f);
    for (glm::vec2 p : corners) {
        lo = glm::min(lo, p);
        hi = glm::max(hi, p);
    }
    item.quad.rect = {lo, hi};
    batch.items.push_back(std::move(item));
}

}  // namespace screens

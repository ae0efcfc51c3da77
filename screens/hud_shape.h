// A plain-coloured HUD symbol drawn in its UI rectangle: a triangle pointing up (an arrow's
// head), a diamond, a bar, or a ring filled clockwise from the top (a progress count). Turned
// clockwise by `rotation` degrees about the rectangle's middle, so one symbol points anywhere.
// A dark rim keeps a symbol readable on any background. The HUD components set `rotation` and
// `fill` every frame; nothing here catches pointers.
#pragma once
#include <string>
#include <vector>

#include "platform/ui/widgets.h"

namespace screens {

class HudShape : public ir::Graphic {
    IR_COMPONENT(HudShape)
public:
    enum class Shape { Triangle = 0, Diamond = 1, Bar = 2, Ring = 3 };

    Shape shape = Shape::Triangle;
    float rotation = 0;        // degrees, clockwise on screen
    float fill = 1;            // Ring: the lit share, 0..1
    float thickness = 0.22f;   // Ring: width of the band as a share of its radius
    ir::Color unlitColor{0, 0, 0, 0.35f};  // Ring: the part not yet lit
    float outline = 0;         // canvas units of a dark rim round the shape (not the ring)
    ir::Color outlineColor{0, 0, 0, 0.85f};

    HudShape() { raycastTarget = false; }
    static void reflect(ir::Reflector<HudShape>& r);
    void populate(ir::UiCanvasBatch& batch, const ir::UiRect& r, float scale,
                  const ir::TextMeasurer& measurer) const override;

    // The shape's corners on screen for rectangle `r` (each quad four corners, clockwise from
    // the bottom left), for tests and for the draw list.
    std::vector<std::array<glm::vec2, 4>> quads(const ir::UiRect& r) const;

private:
    void push(ir::UiCanvasBatch& batch, const std::array<glm::vec2, 4>& corners, const ir::Color& colour) const;
};

// Turns `p` clockwise by `degrees` on a screen whose y points up.
glm::vec2 turnClockwise(glm::vec2 p, float degrees);
// Sets a HUD text that changes every frame only when it changed (a new text lays out again).
void showLine(ir::Object& textObject, const std::string& line);

}  // namespace screens

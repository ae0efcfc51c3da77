// UI layout: canvases and the rectangles of the objects under them. A rectangle is placed in
// its parent's rectangle by anchors (fractions of the parent), a pivot (fraction of its own
// size), a size offset and a position offset from the anchors, all in canvas units; the
// transform's local scale (x, y) scales it about its pivot. A screen-space canvas covers the
// (virtual) screen; with ScaleWithScreenSize one canvas unit is `scaleFactor()` pixels, chosen
// so the reference resolution fills the screen (matchWidthOrHeight 0 follows the width, 1 the
// height, log-blended between), or more where the screen's DPI asks for a physical minimum
// size (minimumMillimetresPerUnit). Rotation of UI objects is not applied to layout.
#pragma once
#include <glm/glm.hpp>

#include "platform/object/reflect.h"
#include "platform/ui/draw_list.h"

namespace ir {

class Canvas;

class RectTransform : public Component {
    IR_COMPONENT(RectTransform)
public:
    glm::vec2 anchorMin{0.5f, 0.5f};
    glm::vec2 anchorMax{0.5f, 0.5f};
    glm::vec2 pivot{0.5f, 0.5f};
    glm::vec2 anchoredPosition{0, 0};
    glm::vec2 sizeDelta{100, 100};

    static void reflect(Reflector<RectTransform>& r);

    // Stretches over the whole parent rectangle (anchors 0..1, no offsets).
    void stretchToParent();
    // The rectangle in canvas units, relative to the canvas origin (bottom-left of a
    // screen-space canvas; the canvas object's position for a world-space one).
    UiRect canvasRect() const;
    // On screen, in pixels (screen-space canvases; canvas units for world space).
    UiRect screenRect() const;
    // The size in canvas units, as the anchors and sizeDelta give it (before scale).
    glm::vec2 rectSize() const;
};

// A screen-space or world-space canvas: the root of a tree of UI objects.
// A canvas inside another canvas is laid out and drawn as part of the outer one.
class Canvas : public Behaviour {
    IR_COMPONENT(Canvas)
public:
    enum class RenderMode { ScreenSpaceOverlay = 0, WorldSpace = 1 };
    enum class ScaleMode { ConstantPixelSize = 0, ScaleWithScreenSize = 1 };

    RenderMode renderMode = RenderMode::ScreenSpaceOverlay;
    int sortingOrder = 0;
    ScaleMode uiScaleMode = ScaleMode::ScaleWithScreenSize;
    glm::vec2 referenceResolution{1280, 720};
    float matchWidthOrHeight = 0.5f;
    float constantScaleFactor = 1;  // pixels per canvas unit with ConstantPixelSize
    // With ScaleWithScreenSize: at least this many millimetres per canvas unit on a screen whose
    // DPI is known, so touch controls keep their physical size on small dense screens. 0: none.
    float minimumMillimetresPerUnit = 0;

    static void reflect(Reflector<Canvas>& r);
    void onEnable() override;
    void onDisable() override;

    // Pixels per canvas unit on the current screen (1 for world space).
    float scaleFactor() const;
    // The canvas rectangle in canvas units (origin bottom-left for screen space; for world
    // space the canvas object's RectTransform size about its pivot).
    UiRect rootRect() const;
    bool isScreenSpace() const { return renderMode == RenderMode::ScreenSpaceOverlay; }
};

// Fits its object's rectangle to the screen's safe area (notches, rounded corners) each frame.
// On a screen-space canvas's own object it makes the canvas's root rectangle the safe area, so
// every object on the canvas stays inside it (their paths unchanged).
class SafeArea : public Behaviour {
    IR_COMPONENT(SafeArea)
public:
    static void reflect(Reflector<SafeArea>&) {}
    void apply();
    void onEnable() override;
    void onDisable() override;
};

// A placed rectangle in canvas units, with the local scale accumulated down the tree; the UI
// walks a canvas top-down with these so each rectangle is computed once per pass.
struct UiPlacement {
    UiRect rect;
    glm::vec2 scale{1, 1};
};
UiPlacement rootPlacement(const Canvas& canvas);
UiPlacement placeRect(const UiPlacement& parent, const RectTransform& rt);

// The canvas an object is drawn on: the outermost Canvas among its ancestors, or nullptr.
Canvas* canvasOf(const Object& o);
// The rectangle of any object under a canvas, in canvas units and on screen. An object without
// a RectTransform covers its parent's rectangle; one under no canvas is placed on the screen.
UiRect canvasRectOf(const Object& o);
UiRect screenRectOf(const Object& o);

}  // namespace ir

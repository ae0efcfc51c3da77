// Rectangle layout under canvases, canvas scaling and the safe-area fitter.
#include "platform/ui/layout.h"

#include <algorithm>
#include <cmath>

#include "platform/ui/ui_system.h"

namespace ir {

namespace {

// Used as the screen size when the world has no UiSystem.
constexpr glm::vec2 kDefaultScreen{1280, 720};

glm::vec2 screenSizeOf(World& world) {
    UiSystem* u = ui(world);
    return u ? u->screenSize() : kDefaultScreen;
}

using Placed = UiPlacement;

Placed place(const Object& o);

// Anchors pick a reference box as fractions of the parent; sizeDelta grows it and anchoredPosition
// shifts the pivot. In an unscaled 800 by 600 parent at the origin, with anchors and pivot at 0.5,
// sizeDelta (100, 40) and anchoredPosition (10, 0), the rectangle runs from (360, 280) to (460,
// 320).
Placed placeIn(const Placed& parent, const RectTransform& rt) {
    const UiRect& p = parent.rect;
    glm::vec2 refMin = p.min + p.size() * rt.anchorMin;
    glm::vec2 refMax = p.min + p.size() * rt.anchorMax;
    glm::vec2 size = (refMax - refMin) + rt.sizeDelta * parent.scale;
    glm::vec2 pivotPos = refMin + (refMax - refMin) * rt.pivot + rt.anchoredPosition * parent.scale;
    glm::vec2 own{rt.transform().localScale()};
    // The object's own scale is applied after the pivot position is known, so it grows or shrinks
    // around the pivot.
    size *= own;
    Placed out;
    out.rect.min = pivotPos - size * rt.pivot;
    out.rect.max = out.rect.min + size;
    // Scales accumulate because a child's sizeDelta and anchoredPosition are in unscaled units;
    // its anchors already follow the scaled rectangle.
    out.scale = parent.scale * own;
    return out;
}

// Climbs to the outermost canvas and applies placeIn() on the way back down. A canvas nested in
// another is therefore placed like an ordinary child.
Placed place(const Object& o) {
    if (auto* c = o.getComponent<Canvas>(); c && canvasOf(o) == c) return {c->rootRect(), {1, 1}};
    Placed parent;
    if (Object* po = o.parentObject()) {
        parent = place(*po);
    } else {
        // Not under a canvas: place it on the screen as a default canvas would.
        parent.rect = {{0, 0}, screenSizeOf(o.world())};
    }
    auto* rt = o.getComponent<RectTransform>();
    // An object without a RectTransform passes its parent's placement on unchanged.
    return rt ? placeIn(parent, *rt) : parent;
}

float canvasScale(const Object& o) {
    Canvas* c = canvasOf(o);
    return c ? c->scaleFactor() : 1.0f;
}

UiRect scaled(UiRect r, float s) {
    r.min *= s;
    r.max *= s;
    return r;
}

}  // namespace

UiPlacement rootPlacement(const Canvas& canvas) { return {canvas.rootRect(), {1, 1}}; }

// The same step place() takes per level, so a caller walking down from rootPlacement() can hand
// each placement on without climbing to the root again.
UiPlacement placeRect(const UiPlacement& parent, const RectTransform& rt) { return placeIn(parent, rt); }

void RectTransform::reflect(Reflector<RectTransform>& r) {
    r.field("anchorMin", &RectTransform::anchorMin)
        .field("anchorMax", &RectTransform::anchorMax)
        .field("pivot", &RectTransform::pivot)
        .field("anchoredPosition", &RectTransform::anchoredPosition)
        .field("sizeDelta", &RectTransform::sizeDelta);
}

// The pivot can stay as it is: with no offset and no extra size it does not affect an unscaled
// rectangle.
void RectTransform::stretchToParent() {
    anchorMin = {0, 0};
    anchorMax = {1, 1};
    anchoredPosition = {0, 0};
    sizeDelta = {0, 0};
}

UiRect RectTransform::canvasRect() const { return canvasRectOf(object()); }
UiRect RectTransform::screenRect() const { return screenRectOf(object()); }

// The size in the object's own units, before scaling. A parent 400 wide at accumulated scale 2
// counts as 200, so full-width anchors with a sizeDelta of -20 give 180. The lower bound avoids
// dividing by a zero scale.
glm::vec2 RectTransform::rectSize() const {
    Placed parent;
    if (Object* po = object().parentObject()) parent = place(*po);
    else parent.rect = {{0, 0}, screenSizeOf(world())};
    glm::vec2 parentLocal = parent.rect.size() / glm::max(glm::abs(parent.scale), glm::vec2(1e-6f));
    return parentLocal * (anchorMax - anchorMin) + sizeDelta;
}

void Canvas::reflect(Reflector<Canvas>& r) {
    r.field("renderMode", &Canvas::renderMode)
        .field("sortingOrder", &Canvas::sortingOrder)
        .field("uiScaleMode", &Canvas::uiScaleMode)
        .field("referenceResolution", &Canvas::referenceResolution)
        .field("matchWidthOrHeight", &Canvas::matchWidthOrHeight)
        .field("constantScaleFactor", &Canvas::constantScaleFactor)
        .field("minimumMillimetresPerUnit", &Canvas::minimumMillimetresPerUnit);
}

void Canvas::onEnable() {
    if (UiSystem* u = world().subsystem<UiSystem>()) u->track(*this, true);
}

void Canvas::onDisable() {
    if (UiSystem* u = world().subsystem<UiSystem>()) u->track(*this, false);
}

void SafeArea::onEnable() {
    if (UiSystem* u = world().subsystem<UiSystem>()) u->track(*this, true);
}

void SafeArea::onDisable() {
    if (UiSystem* u = world().subsystem<UiSystem>()) u->track(*this, false);
}

float Canvas::scaleFactor() const {
    if (!isScreenSpace()) return 1;
    if (uiScaleMode == ScaleMode::ConstantPixelSize)
        return constantScaleFactor > 0 ? constantScaleFactor : 1.0f;
    glm::vec2 screen = screenSizeOf(world());
    if (referenceResolution.x <= 0 || referenceResolution.y <= 0 || screen.x <= 0 || screen.y <= 0)
        return 1;
    // Blending logarithms weighs the two ratios as factors: with width at 2 times the reference,
    // height at 1 times and a match of 0.5, the scale is about 1.41, not 1.5.
    float logW = std::log2(screen.x / referenceResolution.x);
    float logH = std::log2(screen.y / referenceResolution.y);
    float t = std::clamp(matchWidthOrHeight, 0.0f, 1.0f);
    const float fit = std::exp2(logW + (logH - logW) * t);
    const UiSystem* u = ui(world());
    const float dpi = u ? u->screenDpi() : 0;
    if (dpi <= 0 || !(minimumMillimetresPerUnit > 0)) return fit;
    // 25.4 millimetres make an inch, so this is the scale at which one unit reaches the minimum
    // physical size. At 254 dpi and 0.1 mm it is 1. It can only enlarge the fitted scale.
    return std::max(fit, dpi * minimumMillimetresPerUnit / 25.4f);
}

UiRect Canvas::rootRect() const {
    if (isScreenSpace()) {
        // A SafeArea on the canvas itself keeps everything on it inside the safe area.
        const UiSystem* u = ui(world());
        const auto* safe = getComponent<SafeArea>();
        UiRect r = safe && safe->enabled() && u ? u->safeArea() : UiRect{{0, 0}, screenSizeOf(world())};
        // Dividing by the scale turns pixels into canvas units; screenRectOf() multiplies them
        // back.
        return {r.min / scaleFactor(), r.max / scaleFactor()};
    }
    glm::vec2 size{100, 100}, pivot{0.5f, 0.5f};
    if (auto* rt = getComponent<RectTransform>()) {
        size = rt->sizeDelta;
        pivot = rt->pivot;
    }
    // Puts the pivot at the canvas object's origin; the default runs from (-50, -50) to (50, 50).
    return {-pivot * size, (glm::vec2(1) - pivot) * size};
}

void SafeArea::apply() {
    auto* rt = getComponent<RectTransform>();
    UiSystem* u = ui(world());
    // Insetting here as well would apply the margins twice, since rootRect() already starts from
    // the safe area.
    if (!rt || !u || getComponent<Canvas>()) return;  // a canvas lays itself out in the safe area
    glm::vec2 screen = u->screenSize();
    if (screen.x <= 0 || screen.y <= 0) return;
    UiRect safe = u->safeArea();
    // Anchors are fractions of the parent, so this fits when the parent covers the whole screen: a
    // safe area from y 100 to 1900 on a 2000 high screen gives 0.05 and 0.95.
    rt->anchorMin = safe.min / screen;
    rt->anchorMax = safe.max / screen;
    rt->anchoredPosition = {0, 0};
    rt->sizeDelta = {0, 0};
}

// Keeps overwriting the result while climbing, so the outermost canvas wins and its scale applies
// to everything beneath. Null when there is none.
Canvas* canvasOf(const Object& o) {
    Canvas* found = nullptr;
    for (const Transform* t = &o.transform(); t; t = t->parent())
        if (auto* c = t->object().getComponent<Canvas>()) found = c;
    return found;
}

UiRect canvasRectOf(const Object& o) { return place(o).rect; }

// A world-space canvas has scale factor 1, so there the result stays in canvas units.
UiRect screenRectOf(const Object& o) { return scaled(place(o).rect, canvasScale(o)); }

}  // namespace ir

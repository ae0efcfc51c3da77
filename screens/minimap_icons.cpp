// Minimap symbols over the map's picture.
#include "screens/minimap_icons.h"

#include <algorithm>
#include <cmath>

#include "core/game_manager.h"
#include "platform/ui/layout.h"
#include "platform/ui/ui_system.h"
#include "platform/vehicles/minimap.h"
#include "screens/hud_shape.h"

using namespace ir;

namespace screens {

// Lays a fixed pool of HUD shapes over the minimap, one for each marker the map reports as
// visible. Every late update the markers are ordered, each takes the next pool child and restyles
// it by its role, and the children left over are switched off. Positions go from the map's own
// coordinates to screen pixels and then to canvas units. No symbol belongs to a particular marker,
// so whatever one use sets must be set again by the next.
void MinimapIcons::reflect(Reflector<MinimapIcons>& r) {
    r.referencesRequired()
        .field("minimap", &MinimapIcons::minimap)
        .field("icons", &MinimapIcons::icons)
        .field("iconSize", &MinimapIcons::iconSize)
        .field("objectiveSize", &MinimapIcons::objectiveSize)
        .field("playerSize", &MinimapIcons::playerSize);
}

// The map's position and size are fractions of the screen: 0.75 across a screen 1920 pixels wide
// is 1440. Without a map or a UI system the rectangle is empty.
UiRect MinimapIcons::mapRect() const {
    const auto* map = minimap->getComponent<Minimap>();
    UiSystem* u = ui(world());
    if (!map || !u) return {};
    const glm::vec2 screen = u->screenSize();
    const glm::vec2 lo = map->screenPosition * screen;
    return {lo, lo + map->screenSize * screen};
}

void MinimapIcons::lateUpdate() {
    const auto* map = minimap->getComponent<Minimap>();
    const core::GameManager* gm = core::GameManager::instance.get();
    const Object* objective = gm ? gm->activeObjective.get() : nullptr;
    const Object* player = map ? map->target.get() : nullptr;
    const UiRect rect = mapRect();
    const Canvas* canvas = canvasOf(icons.require());
    UiSystem* u = ui(world());
    // The lower limit keeps the division by `scale` further down from dividing by zero.
    const float scale = canvas ? std::max(canvas->scaleFactor(), 1e-3f) : 1.0f;
    std::vector<MinimapBlip> blips;
    // When the map is hidden the list stays empty, and the last loop then switches off every
    // symbol.
    if (map && minimap->activeInHierarchy() && u) blips = map->visibleMarkers();
    // Drawn in order: the player's arrow last, over everything else.
    std::stable_partition(blips.begin(), blips.end(),
                          [&](const MinimapBlip& b) { return &b.marker->object() != player; });

    const auto& pool = icons->transform().children();
    size_t used = 0;
    for (const MinimapBlip& b : blips) {
        if (used >= pool.size()) break;
        Object& o = pool[used]->object();
        auto* shape = o.getComponent<HudShape>();
        auto* rt = o.getComponent<RectTransform>();
        const MinimapMarker& m = *b.marker;
        if (!shape || !rt) continue;
        ++used;
        const Object& at = m.object();
        const bool isPlayer = &at == player;
        // A marker on a descendant of the objective counts too, so the parts of a grouped
        // objective get its symbol.
        const bool isObjective = objective && (&at == objective || at.transform().isChildOf(objective->transform()));
        float size = iconSize * m.size;
        shape->color = m.color;
        // Rim and rotation are reset first, because this child may have been a turned arrow for
        // another marker a frame ago.
        shape->outline = 2;
        shape->rotation = 0;
        if (isPlayer) {
            shape->shape = HudShape::Shape::Triangle;
            shape->color = {1, 1, 1, 1};
            shape->rotation = b.heading;
            size = playerSize;
        } else if (isObjective || m.icon == "star" || m.icon == "ring") {
            // Beyond the map's edge the objective becomes an arrow pointing out towards it.
            shape->shape = b.clamped ? HudShape::Shape::Triangle : HudShape::Shape::Diamond;
            // The arguments are x, then y, so the angle runs clockwise from the top: a position of
            // (1, 0) gives 90, pointing right.
            shape->rotation = b.clamped ? glm::degrees(std::atan2(b.position.x, b.position.y)) : 0;
            size = objectiveSize * (b.clamped ? 0.8f : 1.0f);
        } else if (m.icon == "arrow") {
            shape->shape = HudShape::Shape::Triangle;
            shape->rotation = b.heading;
        } else {
            shape->shape = HudShape::Shape::Diamond;
        }
        o.setActive(true);
        // Positions run from -1 to 1 across the map. Taking off half the symbol keeps it inside
        // the edge: on a map 200 pixels wide at scale 1, an objective arrow of 20.8 at x = 1 sits
        // 100 - 10.4 = 89.6 right of the middle. The zero limit stops a map smaller than the
        // symbol from mirroring positions.
        const glm::vec2 pixel = rect.center() + b.position * glm::max(rect.size() * 0.5f - size * scale * 0.5f, glm::vec2(0));
        rt->anchorMin = rt->anchorMax = {0, 0};
        // With both anchors at the parent's bottom left corner, the offset is the screen pixel in
        // canvas units: 300 pixels at a scale of 1.5 are 200. This needs a parent that starts at
        // the screen's corner.
        rt->anchoredPosition = pixel / scale;
        // Arrows are made a fifth taller than wide, so that the tip can be told from the other
        // corners.
        rt->sizeDelta = glm::vec2(size, isPlayer || shape->shape == HudShape::Shape::Triangle ? size * 1.2f : size);
    }
    for (size_t i = used; i < pool.size(); ++i) pool[i]->object().setActive(false);
}

}  // namespace screens

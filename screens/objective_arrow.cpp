// The objective's edge arrow and on-screen marker.
#include "screens/objective_arrow.h"

#include <cmath>
#include <cstdio>

#include "core/game_manager.h"
#include "core/objective_point.h"
#include "platform/render/render.h"
#include "platform/ui/layout.h"
#include "platform/ui/translations.h"
#include "platform/ui/ui_system.h"
#include "screens/hud_shape.h"

using namespace ir;

namespace screens {

EdgePointer pointTowards(const Camera& camera, glm::ivec2 screen, const UiRect& safe, const glm::vec3& target,
                         float margin) {
    const glm::vec2 size(screen), middle = size * 0.5f;
    const glm::vec4 clip = camera.projectionMatrix(screen) * camera.viewMatrix() * glm::vec4(target, 1);
    EdgePointer p;
    glm::vec2 dir;
    if (clip.w > 1e-3f) {
        const glm::vec2 ndc = glm::vec2(clip) / clip.w;
        const glm::vec2 pixel = (ndc * 0.5f + 0.5f) * size;
        // Under a notch or a rounded corner the player cannot see it: the arrow shows the way.
        if (std::abs(ndc.x) <= 1 && std::abs(ndc.y) <= 1 && safe.contains(pixel)) {
            p.onScreen = true;
            p.position = pixel;
            return p;
        }
        dir = pixel - middle;
    } else {
        // Behind the camera: point down (turn round), leaning to the side it lies on.
        const glm::vec3 local = glm::inverse(camera.transform().rotation()) * (target - camera.transform().position());
        dir = {local.x, -std::abs(local.z)};
    }
    if (glm::length(dir) < 1e-4f) dir = {0, -1};
    // The ray from the screen's middle stops at the safe area shrunk by the margin; insets wider
    // than the margin on one side only move that side in.
    const glm::vec2 lo = glm::min(safe.min + margin, middle), hi = glm::max(safe.max - margin, middle);
    auto reach = [](float d, float toLow, float toHigh) {
        return d > 1e-6f ? toHigh / d : d < -1e-6f ? toLow / -d : 1e9f;
    };
    const float t = std::min(reach(dir.x, middle.x - lo.x, hi.x - middle.x), reach(dir.y, middle.y - lo.y, hi.y - middle.y));
    p.position = glm::clamp(middle + dir * t, glm::min(safe.min + margin, safe.center()),
                            glm::max(safe.max - margin, safe.center()));
    p.rotation = glm::degrees(std::atan2(dir.x, dir.y));
    return p;
}

std::string distanceText(float metres) {
    if (metres < 1000) return translations().format("hud.metres", {std::to_string(std::lround(metres))});
    char km[32];
    std::snprintf(km, sizeof km, "%.1f", double(metres) / 1000.0);
    return translations().format("hud.kilometres", {km});
}

void ObjectiveArrow::reflect(Reflector<ObjectiveArrow>& r) {
    r.referencesRequired()
        .field("arrow", &ObjectiveArrow::arrow)
        .field("marker", &ObjectiveArrow::marker)
        .field("distance", &ObjectiveArrow::distance)
        .field("margin", &ObjectiveArrow::margin)
        .field("markerHeight", &ObjectiveArrow::markerHeight);
}

// The objective's point while there is one to lead to and the player is playing.
bool ObjectiveArrow::target(glm::vec3& out) {
    core::GameManager* gm = core::GameManager::instance.get();
    if (!gm || gm->gameOver || !gm->playerInControl() || !gm->activePlayer) return false;
    if (gm->hud.parking.inBay) return false;  // there already: the parking ring takes over
    Object* marker = gm->activeObjective.get();
    if (!marker || !marker->activeInHierarchy()) return false;
    if (gm->objCount != m_objective) {
        m_objective = gm->objCount;
        m_group = core::isObjectiveGroup(*marker);
    }
    return core::objectivePoint(*marker, m_group, out);
}

void ObjectiveArrow::lateUpdate() {
    glm::vec3 goal;
    RenderSystem* rs = renderer(world());
    Camera* camera = rs ? rs->mainCamera() : nullptr;
    UiSystem* u = ui(world());
    if (!camera || !u || !target(goal)) return hide();
    const glm::ivec2 screen(u->screenSize());
    const glm::vec3 from = core::GameManager::instance->activePlayer->transform().position();
    m_shown = pointTowards(*camera, screen, u->safeArea(), goal + glm::vec3(0, markerHeight, 0), margin);
    m_showing = true;
    arrow->setActive(!m_shown.onScreen);
    marker->setActive(m_shown.onScreen);
    distance->setActive(true);
    Object& symbol = m_shown.onScreen ? *marker : *arrow;
    place(symbol, m_shown.position);
    if (auto* shape = arrow->getComponent<HudShape>()) shape->rotation = m_shown.rotation;
    // The distance sits beside the symbol, towards the middle of the screen.
    const glm::vec2 inward = m_shown.onScreen ? glm::vec2(0, 34)
                                              : -turnClockwise({0, 1}, m_shown.rotation) * 88.0f;
    place(*distance, m_shown.position + inward);
    const std::string line = distanceText(glm::distance(from, goal));
    showLine(*distance, line);
}

void ObjectiveArrow::hide() {
    m_showing = false;
    arrow->setActive(false);
    marker->setActive(false);
    distance->setActive(false);
}

// Puts a HUD object's middle on a screen pixel (its anchors at the middle of a screen-wide parent).
void ObjectiveArrow::place(Object& o, glm::vec2 pixel) {
    auto* rt = o.getComponent<RectTransform>();
    const Canvas* canvas = canvasOf(o);
    UiSystem* u = ui(world());
    if (!rt || !canvas || !u) return;
    const float scale = std::max(canvas->scaleFactor(), 1e-3f);
    rt->anchoredPosition = (pixel - u->screenSize() * 0.5f) / scale;
}

}  // namespace screens

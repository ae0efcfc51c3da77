// Hit flash, direction marker and view shake.
#include "screens/hit_feedback.h"

#include <algorithm>
#include <cmath>

#include "core/game_manager.h"
#include "platform/render/render.h"
#include "platform/ui/layout.h"
#include "platform/ui/widgets.h"
#include "screens/hud_shape.h"

using namespace ir;

namespace screens {

namespace {
// Turns the last hit recorded by the game manager into a red flash, a direction marker and a
// camera wobble, once per late update. The time since the hit gives each of the first two a level
// from 1 down to 0, and at 0 the object is switched off. The flash scales alphas remembered at
// start, matched by position, so the flash object's graphics must keep their number and order
// afterwards. The wobble depends on its own strength and is undone when the camera changes or the
// component is disabled.
std::vector<Graphic*> flashGraphics(Object& flash) {
    std::vector<Graphic*> out;
    for (Transform* child : flash.transform().children())
        if (auto* g = child->object().getComponent<Graphic>()) out.push_back(g);
    return out;
}
}  // namespace

// Turning the offset into the camera's axes leaves x to the right and z ahead: (1, 0, 0) gives 90
// and (0, 0, -1) gives 180. A source straight above or below has no direction and counts as in
// front.
float hitBearing(const Camera& camera, const glm::vec3& at, const glm::vec3& from) {
    const glm::vec3 local = glm::inverse(camera.transform().rotation()) * (from - at);
    if (std::abs(local.x) + std::abs(local.z) < 1e-5f) return 0;
    return glm::degrees(std::atan2(local.x, local.z));
}

// The weights 0.6 and 0.4 add up to 1, so neither axis moves further than `strength`. The
// differing frequencies keep the two axes from moving in step.
glm::vec3 shakeOffset(double now, float strength) {
    const double t = now * 40.0;
    return glm::vec3(float(std::sin(t * 1.3) * 0.6 + std::sin(t * 2.9) * 0.4),
                     float(std::sin(t * 1.7 + 1.1) * 0.6 + std::sin(t * 3.3 + 0.4) * 0.4), 0) * strength;
}

void HitFeedback::reflect(Reflector<HitFeedback>& r) {
    r.referencesRequired()
        .field("flash", &HitFeedback::flash)
        .field("marker", &HitFeedback::marker)
        .field("flashTime", &HitFeedback::flashTime)
        .field("markerTime", &HitFeedback::markerTime)
        .field("markerRadius", &HitFeedback::markerRadius);
}

void HitFeedback::start() {
    for (Graphic* g : flashGraphics(*flash)) m_baseAlpha.push_back(g->color.a);
}

void HitFeedback::lateUpdate() {
    const core::GameManager* gm = core::GameManager::instance.get();
    RenderSystem* rs = renderer(world());
    Camera* camera = rs ? rs->mainCamera() : nullptr;
    const double now = world().time().time;
    const core::PlayerHit hit = gm ? gm->hud.lastHit : core::PlayerHit{};
    // Before the first hit the huge age brings both levels to 0. With a flashTime of 0.45, a hit
    // 0.09 seconds old gives 1 - 0.2 = 0.8.
    const float since = hit.count > 0 ? float(now - hit.time) : 1e9f;
    showFlash(std::clamp(1 - since / std::max(flashTime, 0.01f), 0.0f, 1.0f));
    showMarker(std::clamp(1 - since / std::max(markerTime, 0.01f), 0.0f, 1.0f), camera);
    shake(camera);
}

void HitFeedback::showFlash(float level) {
    m_flash = level;
    flash->setActive(level > 0);
    size_t i = 0;
    for (Graphic* g : flashGraphics(*flash)) {
        // Scales from the remembered alpha, not the current one, which would shrink further every
        // frame.
        if (i < m_baseAlpha.size()) g->color.a = m_baseAlpha[i] * level;
        ++i;
    }
}

void HitFeedback::showMarker(float level, const Camera* camera) {
    const core::GameManager* gm = core::GameManager::instance.get();
    const Object* player = gm ? gm->activePlayer.get() : nullptr;
    if (level <= 0 || !camera || !player) return marker->setActive(false);
    // Worked out anew each frame from the player's present position and the camera's view, so the
    // marker keeps pointing at the source while either turns or moves.
    m_bearing = hitBearing(*camera, player->transform().position(), gm->hud.lastHit.from);
    marker->setActive(true);
    if (auto* shape = marker->getComponent<HudShape>()) {
        shape->rotation = m_bearing;
        shape->color.a = level;
        shape->outlineColor.a = 0.8f * level;
    }
    // With a radius of 170, a bearing of 90 puts it at (170, 0) and 180 at (0, -170).
    if (auto* rt = marker->getComponent<RectTransform>()) rt->anchoredPosition = turnClockwise({0, markerRadius}, m_bearing);
}

// Moves only the drawing of the main camera; a camera that stops being the main one gets its
// own view back.
void HitFeedback::shake(Camera* camera) {
    const core::GameManager* gm = core::GameManager::instance.get();
    if (Camera* before = m_shaken.get(); before && before != camera) before->viewOffset = glm::vec3(0);
    // Remembered before the null check, so that without a main camera the old one, already reset
    // above, is let go.
    m_shaken = camera;
    if (!camera) return;
    const double now = world().time().time;
    camera->viewOffset = gm ? shakeOffset(now, gm->hud.shake.at(now)) : glm::vec3(0);
}

void HitFeedback::onDisable() {
    if (Camera* c = m_shaken.get()) c->viewOffset = glm::vec3(0);
}

}  // namespace screens

// Fading the objective column by the camera's distance from its side.
#include "core/beacon_fade.h"

#include <algorithm>

#include "platform/render/render.h"

using namespace ir;

namespace core {

void BeaconFade::reflect(Reflector<BeaconFade>& r) {
    r.field("clear", &BeaconFade::clear).field("full", &BeaconFade::full);
}

// Kept once, because lateUpdate overwrites the material's alpha on each frame.
void BeaconFade::start() {
    if (auto* r = getComponent<MeshRenderer>()) m_alpha = r->colour.a;
}

void BeaconFade::lateUpdate() {
    auto* drawn = getComponent<MeshRenderer>();
    RenderSystem* rs = renderer(world());
    Camera* cam = rs ? rs->mainCamera() : nullptr;
    if (!drawn || !cam) return;
    const glm::vec3 eye = cam->transform().position(), axis = transform().position();
    const float radius = 0.5f * std::max(transform().lossyScale().x, transform().lossyScale().z);
    // Height is ignored, and the value is negative inside the column.
    const float side = glm::length(glm::vec2(eye.x - axis.x, eye.z - axis.z)) - radius;
    // With clear 2 and full 12, a camera 7 from the side gives 0.5. The lower limit of 0.01 avoids
    // dividing by zero when both distances are equal.
    const float k = std::clamp((side - clear) / std::max(full - clear, 0.01f), 0.0f, 1.0f);
    drawn->colour.a = m_alpha * k;
    drawn->setEnabled(k > 0);
}

}  // namespace core

// The minimap's view and its markers.
#include "platform/vehicles/minimap.h"

#include "platform/loop/world.h"
#include "platform/vehicles/vehicle_util.h"

namespace ir {

using namespace vehicle_detail;

void MinimapMarker::reflect(Reflector<MinimapMarker>& r) {
    r.field("color", &MinimapMarker::color)
        .field("icon", &MinimapMarker::icon)
        .field("size", &MinimapMarker::size)
        .field("hidden", &MinimapMarker::hidden)
        .method("Hide", &MinimapMarker::Hide)
        .method("Show", &MinimapMarker::Show);
}

void Minimap::reflect(Reflector<Minimap>& r) {
    r.field("target", &Minimap::target)
        .field("viewSize", &Minimap::viewSize)
        .field("viewHeight", &Minimap::viewHeight)
        .field("rotateWithTarget", &Minimap::rotateWithTarget)
        .field("clampToEdge", &Minimap::clampToEdge)
        .field("screenPosition", &Minimap::screenPosition)
        .field("screenSize", &Minimap::screenSize)
        .method("SetTarget", &Minimap::SetTarget);
}

glm::vec3 Minimap::viewCenter() const {
    Object* t = target.get();
    return t ? t->transform().position() : transform().position();
}

float Minimap::viewHeading() const {
    Object* t = target.get();
    if (!t || !rotateWithTarget) return 0;
    return yawOf(flat(t->transform().forward()));
}

void Minimap::lateUpdate() {
    if (!target.get()) return;
    // Pitch 90 looks straight down; the camera's up is then the heading direction.
    transform().setPosition(viewCenter() + glm::vec3(0, viewHeight, 0));
    transform().setEulerAngles({90, viewHeading(), 0});
}

// Each shown marker's place on the map: relative to the target, turned so the map's up is the
// view heading, scaled to -1..1 across viewSize.
std::vector<MinimapBlip> Minimap::visibleMarkers() const {
    std::vector<MinimapBlip> out;
    if (!target.get() || !(viewSize > 0)) return out;
    const glm::vec3 c = viewCenter();
    const float heading = viewHeading();
    const float rad = glm::radians(heading);
    const float cs = std::cos(rad), sn = std::sin(rad);
    const float half = viewSize * 0.5f;
    for (MinimapMarker* m : world().findObjectsOfType<MinimapMarker>()) {
        if (m->hidden || !m->isActiveAndEnabled()) continue;
        const Transform& mt = m->transform();
        glm::vec3 d = mt.position() - c;
        // Into the map's frame: x right, y up (= the heading).
        glm::vec2 p{d.x * cs - d.z * sn, d.x * sn + d.z * cs};
        p /= half;
        MinimapBlip b;
        b.marker = m;
        float edge = std::max(std::abs(p.x), std::abs(p.y));
        if (edge > 1) {
            if (!clampToEdge) continue;
            p /= edge;
            b.clamped = true;
        }
        b.position = p;
        b.heading = deltaAngle(heading, yawOf(flat(mt.forward())));
        out.push_back(b);
    }
    return out;
}

}  // namespace ir

// The renderer's default inputs from the other platform modules: the UI system's draw list as
// the overlay, and the living particles of every ParticleSystem as billboards.
#include <algorithm>

#include "platform/render/backend.h"
#include "platform/ui/ui_system.h"
#if IR_RENDER_PARTICLES
#include "platform/particles/particles.h"
#endif

namespace ir {

namespace {

OverlayItem fromUi(const UiDrawItem& d) {
    OverlayItem it;
    if (d.kind == UiDrawItem::Kind::Quad) {
        it.kind = d.quad.texture.empty() ? OverlayItem::Kind::Rect : OverlayItem::Kind::Image;
        it.min = d.quad.rect.min;
        it.max = d.quad.rect.max;
        it.colour = d.quad.color;
        it.image = d.quad.texture;
        it.uv = d.quad.uv;
        it.cornered = d.quad.cornered;
        it.corners = d.quad.corners;
    } else {
        // A laid-out line: placed from its top-left corner, as the UI measured it.
        const UiTextRun& t = d.text;
        it.kind = OverlayItem::Kind::Text;
        it.min = {t.origin.x, t.origin.y - t.lineHeight};
        it.max = {t.origin.x + t.width + 1, t.origin.y};
        it.text = t.text;
        it.fontSize = t.fontSize;
        it.colour = t.color;
        it.alignX = -1;
        it.alignY = 1;
    }
    return it;
}

// A world-space canvas item (health bars over enemies) as the screen rectangle around its
// projected corners, its text scaled with it, at its depth in the view. Items behind the camera
// are dropped.
bool projectItem(OverlayItem& it, const glm::mat4& canvasToClip, glm::ivec2 target) {
    auto toScreen = [&](glm::vec2 c) {
        glm::vec4 q = canvasToClip * glm::vec4(c, 0, 1);
        return (glm::vec2(q) / std::max(q.w, 1e-4f) * 0.5f + 0.5f) * glm::vec2(target);
    };
    if (it.cornered)
        for (glm::vec2& c : it.corners) c = toScreen(c);
    glm::vec2 lo(1e9f), hi(-1e9f);
    for (glm::vec2 c : {it.min, it.max, glm::vec2(it.min.x, it.max.y), glm::vec2(it.max.x, it.min.y)}) {
        glm::vec4 q = canvasToClip * glm::vec4(c, 0, 1);
        if (q.w <= 1e-4f) return false;
        glm::vec2 p = (glm::vec2(q) / q.w * 0.5f + 0.5f) * glm::vec2(target);
        lo = glm::min(lo, p);
        hi = glm::max(hi, p);
    }
    float height = it.max.y - it.min.y;
    if (height > 0) it.fontSize *= (hi.y - lo.y) / height;
    // The depth of the item's centre, a hair towards the camera so the canvas never loses
    // against what it is drawn on.
    glm::vec4 centre = canvasToClip * glm::vec4((it.min + it.max) * 0.5f, 0, 1);
    it.depth = std::clamp(centre.z / centre.w - 1e-4f, -1.0f, 1.0f);
    it.min = lo;
    it.max = hi;
    return it.fontSize >= 2 || it.kind != OverlayItem::Kind::Text;
}

}  // namespace

void appendNotice(OverlayList& out, const std::string& text, glm::ivec2 target) {
    // Bottom centre, between the on-screen controls at the sides; sized for the text (about
    // half an em per character), never wider than the screen.
    const float size = std::max(14.0f, float(target.y) / 40.0f);
    const float width = std::min(float(target.x), (float(text.size()) * 0.5f + 2) * size);
    const float left = (float(target.x) - width) * 0.5f;
    const glm::vec2 min{left, size * 0.5f}, max{left + width, size * 2.1f};
    OverlayItem strip;
    strip.min = min;
    strip.max = max;
    strip.colour = {0, 0, 0, 0.7f};
    out.push_back(strip);
    OverlayItem line;
    line.kind = OverlayItem::Kind::Text;
    line.min = min;
    line.max = max;
    line.colour = {1.0f, 0.85f, 0.3f, 1};
    line.text = text;
    line.fontSize = size;
    out.push_back(line);
}

void overlayFromUi(World& world, OverlayList& out, const Camera* camera, glm::ivec2 target) {
    UiSystem* u = ui(world);
    if (!u) return;
    const auto& canvases = u->drawList().canvases;
    if (camera) {
        glm::mat4 viewProj = camera->projectionMatrix(target) * camera->viewMatrix();
        for (const UiCanvasBatch& canvas : canvases) {
            if (!canvas.worldSpace) continue;
            glm::mat4 toClip = viewProj * canvas.worldMatrix;
            for (const UiDrawItem& d : canvas.items) {
                OverlayItem it = fromUi(d);
                if (projectItem(it, toClip, target)) out.push_back(std::move(it));
            }
        }
    }
    for (const UiCanvasBatch& canvas : canvases) {
        if (canvas.worldSpace) continue;
        for (const UiDrawItem& d : canvas.items) out.push_back(fromUi(d));
    }
}

void billboardsFromParticles(World& world, std::vector<Billboard>& out) {
#if IR_RENDER_PARTICLES
    world.forEachActive([&](Object& o) {
        for (auto* s : o.getComponents<ParticleSystem>()) {
            if (!s->enabled()) continue;
            for (const Particle& p : s->particles())
                out.push_back({s->worldPosition(p), s->currentSize(p), s->currentColor(p)});
        }
    });
#else
    (void)world;
    (void)out;
#endif
}

}  // namespace ir

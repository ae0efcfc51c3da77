// The renderer's default inputs from the other platform modules: the UI system's draw list as
// the overlay, and the living particles of every ParticleSystem as billboards.
#include "platform/render/backend.h"
#include "platform/ui/ui_system.h"
#if IR_RENDER_PARTICLES
#include "platform/particles/particles.h"
#endif

namespace ir {

void overlayFromUi(OverlayList& out) {
    UiSystem* u = ui();
    if (!u) return;
    for (const UiCanvasBatch& canvas : u->drawList().canvases) {
        if (canvas.worldSpace) continue;  // no world-space canvases in the game's scenes yet
        for (const UiDrawItem& d : canvas.items) {
            OverlayItem it;
            if (d.kind == UiDrawItem::Kind::Quad) {
                it.kind = d.quad.texture.empty() ? OverlayItem::Kind::Rect : OverlayItem::Kind::Image;
                it.min = d.quad.rect.min;
                it.max = d.quad.rect.max;
                it.colour = d.quad.color;
                it.image = d.quad.texture;
                it.uv = d.quad.uv;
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
            out.push_back(std::move(it));
        }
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

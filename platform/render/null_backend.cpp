// The null backend: executes a frame plan without a device, counting the draw calls the GL
// backend would make for it (headless runs, tests and benchmarks read these figures).
#include "platform/render/backend.h"

namespace ir {

bool sharesOverlayRun(const OverlayItem& prev, const OverlayItem& it) {
    bool image = it.kind == OverlayItem::Kind::Image;
    return (prev.kind == OverlayItem::Kind::Image) == image && (!image || prev.image == it.image) &&
           prev.clipMin == it.clipMin && prev.clipMax == it.clipMax && prev.depthTested() == it.depthTested();
}

int overlayDrawCalls(const OverlayList& overlay) {
    int calls = 0;
    for (size_t i = 0; i < overlay.size(); ++i)
        if (i == 0 || !sharesOverlayRun(overlay[i - 1], overlay[i])) ++calls;
    return calls;
}

namespace {

class NullBackend : public RenderBackend {
public:
    bool isNull() const override { return true; }
    void execute(const FramePlan& plan, MeshLibrary&, RenderStats& stats) override {
        for (auto& b : plan.shadow.casters) {
            ++stats.drawCalls;
            stats.shadowCasters += int(b.instances.size());
        }
        for (auto& v : plan.views) {
            ++stats.views;
            if (v.clear == CameraClear::Sky) stats.drawCalls += v.sunInView ? 2 : 1;
            for (auto& b : v.batches) {
                ++stats.drawCalls;
                stats.instances += int(b.instances.size());
            }
            stats.drawCalls += int(v.water.size());
            if (v.drawParticles && !plan.billboards.empty()) ++stats.drawCalls;
        }
        if (plan.scaled()) ++stats.drawCalls;  // the scene picture stretched over the target
        stats.drawCalls += overlayDrawCalls(plan.overlay);
        stats.overlayItems = int(plan.overlay.size());
        stats.billboards = int(plan.billboards.size());
    }
};

}  // namespace

std::unique_ptr<RenderBackend> makeNullBackend() { return std::make_unique<NullBackend>(); }

}  // namespace ir

// Registration of the render classes and installation of the render system.
#include "platform/render/register.h"

#include "platform/log/log.h"
#include "platform/render/backend.h"
#include "platform/render/decals.h"
#include "platform/render/render.h"

namespace ir {

void registerRenderClasses() {
    registerClass<Camera>();
    registerClass<MeshFilter>();
    registerClass<MeshRenderer>();
    registerClass<Light>();
    registerClass<RenderSettings>();
    registerClass<WaterSurface>();
}

namespace {
bool g_contextReady = false;
}  // namespace

void installRender(World& world, bool headless) {
    registerRenderClasses();
    if (world.subsystem<RenderSystem>()) return;  // one per world
    world.addSubsystem(std::make_unique<Decals>(world));
    auto& system = world.addSubsystem(std::make_unique<RenderSystem>(world, makeNullBackend()));
    if (!headless) system.wantGl(g_contextReady);
}

// The GL context belongs to the process: every live renderer hears of it.
void glContextReady() {
    g_contextReady = true;
    for (RenderSystem* r : RenderSystem::liveRenderers()) r->contextReady();
}

void glContextLost() {
    g_contextReady = false;
    for (RenderSystem* r : RenderSystem::liveRenderers()) r->contextLost();
}

}  // namespace ir

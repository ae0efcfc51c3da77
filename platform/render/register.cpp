// Registration of the render classes and installation of the render system.
#include "platform/render/register.h"

#include "platform/log/log.h"
#include "platform/render/backend.h"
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

void installRender(World& world, bool headless) {
    registerRenderClasses();
    if (world.subsystem<RenderSystem>()) return;  // one per world
    std::unique_ptr<RenderBackend> backend;
    if (!headless) {
        backend = makeGlBackend();
        if (!backend) logWarning("no usable OpenGL context: drawing nothing (null renderer)");
    }
    if (!backend) backend = makeNullBackend();
    world.addSubsystem(std::make_unique<RenderSystem>(world, std::move(backend)));
}

}  // namespace ir

// Registration of the render components for scene files, and the render subsystem install.
#pragma once
#include "platform/loop/world.h"

namespace ir {

// Camera, MeshFilter, MeshRenderer, Light, RenderSettings, WaterSurface.
void registerRenderClasses();

// Adds the RenderSystem (and the decal pools, decals.h) to the world. headless: the null backend (no device; draw calls are
// still planned and counted). Otherwise the GL backend, as soon as a window's GL context is
// current: installing before or after Window::open both work. Without a usable GL 3.3 /
// GLES 3.0 context it logs a warning and keeps the null backend, so the game still runs.
void installRender(World& world, bool headless);

// The window reports its GL context: current (every live renderer switches to the GL backend)
// or about to go away (they switch back to the null backend).
void glContextReady();
void glContextLost();

}  // namespace ir

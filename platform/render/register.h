// Registration of the render components for scene files, and the render subsystem install.
#pragma once
#include "platform/loop/world.h"

namespace ir {

// Camera, MeshFilter, MeshRenderer, Light, RenderSettings, WaterSurface.
void registerRenderClasses();

// Adds the RenderSystem to the world. headless: the null backend (no device; draw calls are
// still planned and counted). Otherwise a GL context must be current (Window::open makes one);
// when no usable GL 3.3 / GLES 3.0 functions are found it logs a warning and falls back to the
// null backend, so the game still runs.
void installRender(World& world, bool headless);

}  // namespace ir

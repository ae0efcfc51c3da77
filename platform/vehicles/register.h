// Registers the ready-made vehicle, character, camera, minimap and look-input components so
// scene files can name them.
#pragma once

namespace ir {
void registerVehiclesClasses();
}  // namespace ir

// The game's random numbers: one seeded generator for the whole run, so a headless run with the
// same --seed plays out the same way. Main thread only.
#pragma once
#include <cstdint>

namespace ir::Random {

void seed(uint64_t seed);
// A float in [min, max] (both ends possible).
float range(float min, float max);
// An int in [min, max) (max excluded); min when max <= min.
int range(int min, int max);
// A float in [0, 1].
float value();

}  // namespace ir::Random

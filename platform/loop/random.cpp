// One 64-bit generator (splitmix64), small and identical on every platform and compiler.
#include "platform/loop/random.h"

namespace ir::Random {
namespace {
uint64_t g_state = 0x9E3779B97F4A7C15ull;
uint64_t next() {
    uint64_t z = (g_state += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}
}  // namespace

void seed(uint64_t s) { g_state = s * 0x2545F4914F6CDD1Dull + 1; }

float value() { return float(next() >> 40) / float((1u << 24) - 1); }

float range(float min, float max) { return min + (max - min) * value(); }

int range(int min, int max) {
    if (max <= min) return min;
    uint64_t span = uint64_t(int64_t(max) - int64_t(min));
    return int(int64_t(min) + int64_t(next() % span));
}

}  // namespace ir::Random

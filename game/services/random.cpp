#include "game/services/random.h"

namespace {
constexpr uint64_t kWideMultiplier = (uint64_t{0x15A} << 32) | 0x4E35u;
constexpr uint32_t kNarrowMultiplier = 0x015A4E35u;
}  // namespace

// The program starts as if seeded with 1 (one narrow step from 1), constant so that no static
// initialiser can draw before it is set.
uint64_t g_randomState = uint64_t{1} * kNarrowMultiplier + 1;

void RandomSeed(uint32_t seed) {
    g_randomState = seed;
    RandomNarrow();
}

int32_t RandomWide() {
    g_randomState = g_randomState * kWideMultiplier + 1;
    return static_cast<int32_t>((g_randomState >> 32) & 0x7FFFFFFFu);
}

int32_t RandomBelow(int32_t n) {
    if (n < 1) return 0;
    return RandomWide() % n;
}

int32_t RandomNarrow() {
    uint32_t low = static_cast<uint32_t>(g_randomState) * kNarrowMultiplier + 1;
    g_randomState = (g_randomState & 0xFFFFFFFF00000000ull) | low;
    return static_cast<int32_t>((low >> 16) & 0x7FFFu);
}

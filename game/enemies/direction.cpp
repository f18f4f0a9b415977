#include "game/enemies/direction.h"

#include "game/enemies/direction_internal.h"

// A constant table: computing it in double precision gives 999 at k = 32.
const int32_t g_tanTable[64] = {
    0,    24,   49,   73,   98,   123,  148,  173,  198,  224,  250,  276,  303,   330,   357,   385,
    414,  443,  472,  503,  534,  566,  599,  633,  668,  704,  741,  780,  820,   862,   906,   952,
    1000, 1050, 1103, 1159, 1218, 1281, 1348, 1419, 1496, 1579, 1668, 1765, 1870,  1986,  2114,  2255,
    2414, 2592, 2794, 3027, 3296, 3613, 3992, 4453, 5027, 5763, 6741, 8107, 10153, 13556, 20355, 40735,
};

namespace {
// The step within a quadrant for a tangent ratio r (x 1000): the first entry above r, so that a
// ratio on an entry takes the next step.
int32_t QuadrantStep(int64_t r) {
    for (int32_t k = 1; k < 64; ++k) {
        if (r < g_tanTable[k]) return k;
    }
    return 64;
}
}  // namespace

int32_t Direction(int32_t dx, int32_t dy) {
    if (dx == 0) return dy < 0 ? 192 : 64;
    if (dy == 0) return dx < 0 ? 128 : 0;
    // 64-bit: the products of far-off differences must not wrap.
    const int64_t ax = dx < 0 ? -int64_t{dx} : int64_t{dx};
    const int64_t ay = dy < 0 ? -int64_t{dy} : int64_t{dy};
    if (dx > 0 && dy > 0) return 0 + QuadrantStep(1000 * ay / ax);
    if (dx < 0 && dy > 0) return 64 + QuadrantStep(1000 * ax / ay);
    if (dx < 0 && dy < 0) return 128 + QuadrantStep(1000 * ay / ax);
    return 192 + QuadrantStep(1000 * ax / ay);
}

// The constant tables against their formulas, and the rounding multiply-divide.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>

#include "orlix/tables.h"
#include "orlix/tables_internal.h"

namespace {

// The sine table runs a quarter turn past its 256 steps, so a cosine can be read at i + 64 without
// wrapping: i = 255 reads entry 319.
TEST(Tables, EachTableFollowsItsFormula) {
    for (int i = 0; i < 320; ++i) {
        const double s = std::sin(2 * M_PI * (i & 255) / 256);
        EXPECT_EQ(g_sinTable[i], static_cast<int>(std::lround(256 * s))) << i;
    }
    for (int i = 256; i < 320; ++i) EXPECT_EQ(g_sinTable[i], g_sinTable[i - 256]);
    EXPECT_EQ(g_sinTable[64], 256);  // entry i + 64 is the cosine
    for (int i = 0; i < 256; ++i) {
        int v = static_cast<int>(std::trunc(128 * std::sin(2 * M_PI * i / 256)));
        // The clamp keeps the full amplitude of 128 inside a signed byte, so entry 64 is 127.
        v = v > 127 ? 127 : (v < -127 ? -127 : v);
        EXPECT_EQ(g_orlixSin8[i], v) << i;
    }
    EXPECT_EQ(g_orlixSin8[64], 127);
    EXPECT_EQ(g_orlixSin8[192], -127);
    for (int i = 0; i <= 64; ++i) {
        // Adding 1 to twice the value and then halving rounds to the nearest: for i = 64, (524288
        // + 1) / 2 gives 262144.
        const long long f = static_cast<long long>(std::floor(524288 * std::sin(2 * M_PI * i / 256) + 1));
        EXPECT_EQ(g_orlixQuarterSin[i], f / 2) << i;
    }
    EXPECT_EQ(g_orlixQuarterSin[0], 0);
    EXPECT_EQ(g_orlixQuarterSin[64], 262144);
}

TEST(Tables, MulDivRoundsHalvesAwayFromZeroAndFailsAsMinusOne) {
    struct Case {
        int32_t m, n, d, want;
    };
    // The product needs more than 32 bits, as INT32_MAX * 2 / 2 shows, and 7 / -2 = -3.5 goes to
    // -4. A zero divisor or a result that does not fit gives -1.
    const Case cases[] = {
        {10, 10, 3, 33},
        {5, 1, 2, 3},
        {-5, 1, 2, -3},
        {5, -1, 2, -3},
        {-5, -1, 2, 3},
        {7, 1, -2, -4},
        {1, 1, 3, 0},
        {2, 1, 3, 1},
        {INT32_MAX, 2, 2, INT32_MAX},
        {65536, 65536, 1, -1},
        {1, 1, 0, -1},
        {INT32_MIN, 1, 1, INT32_MIN},
        {INT32_MIN, -1, 1, -1},
        {262144, 1024, 262144, 1024},
        {-262144, 300, 1024, -76800},
    };
    for (const Case& c : cases) EXPECT_EQ(MulDiv(c.m, c.n, c.d), c.want) << c.m << " " << c.n << " " << c.d;
}

TEST(Tables, MmxQueryAnswers) {
#if defined(__x86_64__)
    EXPECT_TRUE(CpuHasMmx());  // every 64-bit x86 processor has it
#else
    (void)CpuHasMmx();
#endif
}

}  // namespace

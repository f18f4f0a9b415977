#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>

#include "game/enemies/direction.h"
#include "game/enemies/direction_internal.h"
#include "game/services/random.h"

namespace {

// Reference model of the state, stepped with plain arithmetic.
struct Model {
    uint64_t s;
    int32_t Wide() {
        s = s * 0x0000015A00004E35ull + 1;
        return static_cast<int32_t>((s >> 32) & 0x7FFFFFFF);
    }
};

TEST(Random, SeedMakesOneNarrowStepFromTheSeed) {
    RandomSeed(12345);
    EXPECT_EQ(g_randomState, uint64_t{12345u * 0x015A4E35u + 1u});
    RandomSeed(0);
    EXPECT_EQ(g_randomState, 1u);
}

TEST(Random, FirstDrawsAfterSeeding) {
    // Seed 1: L = 0x015A4E36 after the seeding step, high word 0.
    RandomSeed(1);
    EXPECT_EQ(g_randomState, 0x015A4E36u);
    const int32_t narrow[] = {RandomNarrow(), RandomNarrow(), RandomNarrow(), RandomNarrow()};
    // L = L * 0x015A4E35 + 1 (mod 2^32), (L >> 16) & 0x7FFF.
    uint32_t l = 0x015A4E36u;
    for (int32_t got : narrow) {
        l = l * 0x015A4E35u + 1;
        EXPECT_EQ(got, static_cast<int32_t>((l >> 16) & 0x7FFF));
    }
    EXPECT_EQ(narrow[0], 0x82);

    RandomSeed(1);
    Model m{0x015A4E36u};
    for (int i = 0; i < 8; ++i) EXPECT_EQ(RandomWide(), m.Wide()) << i;
    RandomSeed(1);
    EXPECT_EQ(RandomWide(), 0x540DB565);
}

TEST(Random, NarrowLeavesTheHighWordAndWideUsesIt) {
    g_randomState = 0x1234567800000010ull;
    RandomNarrow();
    EXPECT_EQ(g_randomState >> 32, 0x12345678u);
    Model m{g_randomState};
    EXPECT_EQ(RandomWide(), m.Wide());
    EXPECT_EQ(g_randomState, m.s);
}

TEST(Random, BelowIsTheWideDrawModuloN) {
    RandomSeed(777);
    Model m{g_randomState};
    for (int32_t n : {1, 2, 3, 7, 256, 1000, 0x7FFFFFFF}) EXPECT_EQ(RandomBelow(n), m.Wide() % n) << n;
    const uint64_t before = g_randomState;
    EXPECT_EQ(RandomBelow(0), 0);
    EXPECT_EQ(g_randomState, before);  // no draw for an empty range
}

TEST(TanTable, MatchesHigherPrecisionValues) {
    for (int k = 0; k < 64; ++k) {
        const long double v =
            1000.0L * std::tan(static_cast<long double>(k) * 3.14159265358979323846264338327950288L / 128.0L);
        // The entry is the integer part; the exact values at k = 0 and 32 sit on an integer and may
        // come out a hair below it even in extended precision.
        EXPECT_LE(static_cast<long double>(g_tanTable[k]) - 1e-9L, v) << k;
        EXPECT_GT(static_cast<long double>(g_tanTable[k]) + 1.0L, v) << k;
    }
    EXPECT_EQ(g_tanTable[32], 1000);
    EXPECT_EQ(g_tanTable[63], 40735);
}

TEST(DirectionTest, Cases) {
    struct Case {
        int32_t dx, dy, want;
    };
    const Case cases[] = {
        {0, 0, 64},         {1, 0, 0},         {-1, 0, 128},         {0, -1, 192},        {0, 5, 64},
        {1000, 1000, 33},   {100000, -1, 256}, {1000, 1, 1},         {-1000, 1000, 97},   {-1000, -1000, 161},
        {1000, -1000, 225}, {1, 100000, 64},   {-100000, 1, 128},    {-1, -100000, 192},  {-100000, -1, 129},
        {1000, 24, 2},      {1000, 23, 1},     {30000, -30000, 225}, {-30000, 30000, 97},
    };
    for (const Case& c : cases) EXPECT_EQ(Direction(c.dx, c.dy), c.want) << c.dx << "," << c.dy;
}

TEST(DirectionTest, WholeCircleAgreesWithTheAngleAndIsMonotone) {
    // Points on a large circle: the result is the far side of the table step that holds the true
    // angle, so it lies within about one step above it, and never decreases as the angle grows.
    int32_t last = -1;
    for (int i = 0; i < 4096; ++i) {
        const double a = (i + 0.5) * 2.0 * M_PI / 4096.0;
        const int32_t dx = static_cast<int32_t>(std::lround(20000.0 * std::cos(a)));
        const int32_t dy = static_cast<int32_t>(std::lround(20000.0 * std::sin(a)));
        const int32_t d = Direction(dx, dy);
        ASSERT_GE(d, 0);
        ASSERT_LE(d, 256);
        const double steps = a * 128.0 / M_PI;
        EXPECT_GE(d, steps - 0.01) << i;
        EXPECT_LE(d, steps + 1.05) << i;  // integer table entries move a boundary by a hair
        EXPECT_GE(d, last) << i;
        last = d;
    }
}

TEST(DirectionTest, FarDifferencesDoNotOverflow) {
    EXPECT_EQ(Direction(1, 2000000000), 64);
    EXPECT_EQ(Direction(-2000000000, -1), 129);
    EXPECT_EQ(Direction(2000000000, 2000000000), 33);
}

}  // namespace

// Boss 1050's wing forms: the wings as they unfold, the muzzles of their tips, the spinning rings.
#include <gtest/gtest.h>

#include "game/enemies/direction.h"
#include "game/enemies/enemy_steps.h"
#include "tests/enemies/final_boss_fixture.h"

namespace {

using enemy::Cos;
using enemy::Sin;

class FinalBossWings : public FinalBossTest {
protected:
    // The wing draws of the frame, in the order they were queued.
    std::vector<RecordedDraw> Wings() const { return draw.WithPattern(1441); }
};

struct WingDraw {
    int32_t x, y, rop, angle, depth;
};

void ExpectWing(const RecordedDraw& d, const WingDraw& w, const std::string& where) {
    EXPECT_EQ(d.op, "PutRotateDepthRop") << where;
    EXPECT_EQ(d[0], w.x) << where;
    EXPECT_EQ(d[1], w.y) << where;
    EXPECT_EQ(d[3], w.rop) << where;
    EXPECT_EQ(d[4], w.angle) << where;
    EXPECT_EQ(d[5], w.depth) << where;
}

TEST_F(FinalBossWings, NoWingsUntilTheyStartToUnfold) {
    At(8041);
    Frame();
    EXPECT_TRUE(Wings().empty());
}

// Each product is formed in full before the division: at s 1 and 3 the fractions would otherwise
// vanish (3 s / 4, i² s / 32) and the wings would sit elsewhere.
TEST_F(FinalBossWings, WingsAtEarlyUnfoldSteps) {
    struct Case {
        int32_t counter;
        int32_t segment;
        WingDraw wing[4];
    };
    const Case cases[] = {
        {8042,
         0,
         {{106, 84, 9, 64, 251}, {134, 84, 9, 64, 251}, {120, 100, 9, 64, 250}, {120, 100, 9, 64, 250}}},
        {8042,
         6,
         {{106, 84, 9, 63, 251}, {134, 84, 9, 65, 251}, {120, 100, 9, 63, 250}, {120, 100, 9, 65, 250}}},
        {8044,
         0,
         {{108, 82, 9, 63, 251}, {132, 82, 9, 65, 251}, {121, 100, 9, 63, 250}, {119, 100, 9, 65, 250}}},
        {8044,
         4,
         {{108, 82, 9, 62, 251}, {132, 82, 9, 66, 251}, {121, 100, 9, 62, 250}, {119, 100, 9, 66, 250}}},
        {8044,
         6,
         {{108, 82, 9, 60, 251}, {132, 82, 9, 68, 251}, {121, 100, 9, 60, 250}, {119, 100, 9, 68, 250}}},
    };
    for (const Case& c : cases) {
        At(c.counter);
        Frame();
        const auto wings = Wings();
        ASSERT_EQ(wings.size(), 28u);
        for (int32_t w = 0; w < 4; ++w) {
            ExpectWing(wings[4 * c.segment + w], c.wing[w],
                       "C " + std::to_string(c.counter) + " wing " + std::to_string(w) + " segment " +
                           std::to_string(c.segment));
        }
    }
}

TEST_F(FinalBossWings, FullyUnfoldedWingsFromC8073) {
    for (int32_t counter : {8073, 9000}) {
        At(counter);
        Frame();
        const auto wings = Wings();
        ASSERT_EQ(wings.size(), 28u);
        for (int32_t i = 0; i < 7; ++i) {
            const std::string where = "C " + std::to_string(counter) + " segment " + std::to_string(i);
            const int32_t x2 = 120 + 12 + 1024 * i / 140;
            const int32_t y2 = 100 - 6 - 1024 * i / 164;
            ExpectWing(wings[4 * i + 0], {120 + 8 * i + 17, 100 - 8 * i - 40, 17, 48 - i * i, 251}, where);
            ExpectWing(wings[4 * i + 1], {120 - 8 * i - 17, 100 - 8 * i - 40, 17, 80 + i * i, 251}, where);
            ExpectWing(wings[4 * i + 2], {x2, y2, 14, 48 - i * i, 250}, where);
            ExpectWing(wings[4 * i + 3], {240 - x2, y2, 14, 80 + i * i, 250}, where);
        }
    }
}

TEST_F(FinalBossWings, LaterFormsKeepFourThenTwoSegments) {
    struct Case {
        int32_t counter;
        size_t draws;
    };
    for (const Case& c : {Case{17000, 16}, Case{29999, 16}, Case{30002, 8}, Case{39999, 8}}) {
        At(c.counter, 400);
        Frame();
        EXPECT_EQ(Wings().size(), c.draws) << c.counter;
    }
}

// The origin of a shot that took its first step in the frame it was fired.
struct Shot {
    int32_t x, y, angle;
};
Shot Origin(const EnemyRecord& b) {
    return {b.x - b.vx, b.y - b.vy, b.angle};
}

TEST_F(FinalBossWings, TheFirstAimedTipShot) {
    struct Case {
        int32_t difficulty;
        int32_t counter;
        int32_t mx, my;  // the muzzle
    };
    // Hard: c 80, segment 40 % 28 = 12, wing 1 segment 5, tip 9. Easy: c 81, segment 27, wing 3
    // segment 6, whose tip is 10 in this pattern.
    const Case cases[] = {
        {2, 8121, 12000 - 4000 - 1700 + 9 * Cos(105), 10000 - 4000 - 4000 + 9 * Sin(105)},
        {1, 8122, 12000 - 100 * (12 + 6144 / 140) + 10 * Cos(116),
         10000 - 100 * (6 + 6144 / 164) + 10 * Sin(116)},
    };
    const int32_t playerX = 3000, playerY = 21000;
    for (const Case& c : cases) {
        g_config.difficult = c.difficulty;
        At(c.counter - 1);
        Frame(playerX, playerY);
        EXPECT_TRUE(New(256).empty()) << c.difficulty;
        Frame(playerX, playerY);
        const auto shots = New(256);
        ASSERT_EQ(shots.size(), 1u) << c.difficulty;
        const Shot s = Origin(shots[0]);
        EXPECT_EQ(s.x, c.mx) << c.difficulty;
        EXPECT_EQ(s.y, c.my) << c.difficulty;
        EXPECT_EQ(s.angle, Direction(playerX - c.mx, playerY - c.my)) << c.difficulty;
        EXPECT_EQ(shots[0].param, 1050);
    }
}

TEST_F(FinalBossWings, SecondFormPatternsByDifficulty) {
    struct Case {
        int32_t difficulty;
        int32_t c;  // C - 8041
        int32_t tips, body;
    };
    const Case cases[] = {
        {2, 80, 1, 16},  {2, 81, 0, 0},    {2, 90, 1, 16},  {1, 90, 1, 8},    {1, 84, 1, 0},
        {2, 500, 0, 0},  {2, 520, 3, 0},   {1, 521, 0, 0},  {1, 522, 3, 0},   {2, 1250, 0, 0},
        {1, 1280, 2, 9}, {2, 1280, 4, 15}, {2, 1283, 4, 0}, {2, 1287, 0, 15}, {2, 2100, 0, 0},
    };
    for (const Case& c : cases) {
        g_config.difficult = c.difficulty;
        At(8041 + c.c);
        Frame();
        EXPECT_EQ(static_cast<int32_t>(New(256).size()), c.tips) << c.difficulty << " at c " << c.c;
        EXPECT_EQ(static_cast<int32_t>(New(259).size()), c.body) << c.difficulty << " at c " << c.c;
    }
    At(8041 + 2160);
    Frame();
    EXPECT_EQ(Boss().counter, 8121);
}

TEST_F(FinalBossWings, TheSecondFormOpensByClearingAndMovesAboveTheCentre) {
    At(8001);
    for (int32_t k = 0; k < 3; ++k) {
        EnemyRecord b{};
        b.type = 256;
        b.x = 2000 + 1000 * k;
        b.y = 20000;
        b.z = 25600;
        pool.AddRecord(b);
    }
    Boss().x = 3000;
    Boss().y = 20000;
    Frame();
    EXPECT_EQ(CountType(256), 0);
    for (int32_t c = 8002; c <= 8020; ++c) Frame();
    EXPECT_EQ(Boss().x, 12000);
    EXPECT_EQ(Boss().y, 10000);
}

// The third form's rings: the spin grows by one a volley until C % 1024 reaches 256, shrinks until
// 768 (it goes negative: the ring turns back), then grows again.
TEST_F(FinalBossWings, TheThirdFormSpinCycles) {
    At(16199);
    Boss().angle = 100;
    std::vector<std::pair<int32_t, int32_t>> spins;  // (C, state) at each volley
    for (int32_t c = 16199; c <= 17344; ++c) {
        Frame();
        const auto ring = New(256);
        if (!ring.empty()) {
            ASSERT_EQ(ring.size(), 8u) << c;
            spins.emplace_back(c, Boss().state);
            for (int32_t i = 1; i < pool.Capacity(); ++i) pool.Remove(i);
        }
    }
    ASSERT_FALSE(spins.empty());
    EXPECT_EQ(spins.front(), std::make_pair(16200, 1));
    auto at = [&](int32_t c) {
        for (const auto& s : spins)
            if (s.first == c) return s.second;
        return -999;
    };
    EXPECT_EQ(at(16620), 22);
    EXPECT_EQ(at(16640), 21);
    EXPECT_EQ(at(17140), -4);
    EXPECT_EQ(at(17160), -3);
    EXPECT_EQ(at(17340), 6);
    // The charge is not repeated: the form loops back to its beams.
    EXPECT_EQ(Boss().counter, 16320);
    g_config.difficult = 1;
    At(16224);
    Frame();
    EXPECT_EQ(New(256).size(), 4u);
}

}  // namespace

// Boss 1050: its frame, its first form, the form thresholds, the touch and its death sequence.
#include <gtest/gtest.h>

#include <algorithm>

#include "game/enemies/direction.h"
#include "game/enemies/enemy_steps.h"
#include "tests/enemies/final_boss_fixture.h"

namespace {

using enemy::Cos;
using enemy::Sin;

class FinalBoss : public FinalBossTest {};

TEST_F(FinalBoss, TheClockStandsWhileItLivesAndRunsInItsDeath) {
    for (int32_t f = 0; f < 450; ++f) ASSERT_EQ(Frame().timeDelta, 0) << f;
    pool.Damage(0, 0, 30000, 1);
    ASSERT_EQ(Boss().type, 1150);
    EXPECT_EQ(Frame().timeDelta, -25);
}

TEST_F(FinalBoss, NoCircleNorCountBeforeAge400ButTheGaugeFromTheFirstFrame) {
    struct Case {
        int32_t age;
        int32_t circles;
        int32_t pressure;
        int32_t bodyRop;  // -1: drawn plain
    };
    const Case cases[] = {{0, 0, 0, 9}, {50, 0, 0, 10}, {399, 0, 0, 16}, {400, 1, 1, -1}};
    for (const Case& c : cases) {
        Boss().age = c.age;
        Boss().counter = 0;
        const FrameResult f = Frame();
        EXPECT_EQ(hits.enemyList->count, c.circles) << c.age;
        EXPECT_EQ(f.pressure, c.pressure) << c.age;
        EXPECT_EQ(f.multiplier, c.pressure) << c.age;
        const int32_t frame = 1433 + (c.age / 4) % 8;
        const auto body = draw.WithPattern(frame);
        ASSERT_EQ(body.size(), 1u) << c.age;
        if (c.bodyRop < 0) {
            EXPECT_EQ(body[0].op, "PutCentered");
            EXPECT_EQ(body[0][3], 252);
        } else {
            EXPECT_EQ(body[0].op, "PutCenteredRop");
            EXPECT_EQ(body[0][3], c.bodyRop);
            EXPECT_EQ(body[0][4], 252);
        }
        EXPECT_EQ(draw.WithPattern(766).size(), 201u) << c.age;
        EXPECT_EQ(draw.WithPattern(772).size(), 1u) << c.age;
    }
    EXPECT_EQ(hits.enemyList->radius[0], 1600);
}

TEST_F(FinalBoss, BannerLinesComeInAndFade) {
    struct Case {
        int32_t counter;
        std::vector<int32_t> rops;  // line i's ROP
    };
    const Case cases[] = {
        {0, {9}},
        {15, {16}},
        {17, {17, 9}},
        {79, {17, 17, 17, 17, 16}},
        {80, {17, 17, 17, 17, 17}},
        {365, {16, 16, 16, 16, 16}},
        {399, {9, 9, 9, 9, 9}},
    };
    for (const Case& c : cases) {
        Boss().counter = c.counter;
        Frame();
        std::vector<int32_t> rops;
        for (size_t i = 0; i < 5; ++i) {
            for (const auto& d : draw.WithPattern(1442 + static_cast<int32_t>(i))) {
                EXPECT_EQ(d[1], 140 + 10 * static_cast<int32_t>(i));
                rops.push_back(d[3]);
            }
        }
        EXPECT_EQ(rops, c.rops) << c.counter;
    }
}

// The boss runs round the centre; a true modulo 256 decides whether it trails the ship's direction.
TEST_F(FinalBoss, CirclingStepsTwiceWhenItTrailsByUnderAQuarterTurn) {
    struct Case {
        int32_t angle;
        int32_t after;
    };
    // The ship straight below the centre: its direction is 64.
    const Case cases[] = {
        {540, 532},  // 54 - 64 is -10, 246 modulo 256: two steps (a remainder of -10 would give one)
        {740, 736},  // 10 ahead: one step
        {0, 2556},   // -64 is 192, not above: one step, and the angle wraps
        {10, 2},     // -63 is 193: two steps
        {19, 11},
    };
    for (const Case& c : cases) {
        At(420);
        Boss().angle = c.angle;
        Frame(12000, 22000);
        EXPECT_EQ(Boss().angle, c.after) << c.angle;
        // At C 420 the radius is 24 steps of 256.
        EXPECT_EQ(Boss().x, Cos(c.after / 10) * 24 + 12000) << c.angle;
        EXPECT_EQ(Boss().y, Sin(c.after / 10) * 24 + 12000) << c.angle;
    }
}

// The frame that stops the beams' sounds between the two circling phases circles too.
TEST_F(FinalBoss, TheCircleRunsOnBetweenTheBeamsAndTheOrbRings) {
    At(1419);
    Boss().angle = 1000;
    for (int32_t step = 1; step <= 3; ++step) {
        Frame(12000, 22000);
        EXPECT_EQ(Boss().angle, 1000 - 4 * step) << "at C " << 1418 + step;
    }
}

TEST_F(FinalBoss, FirstFormStreamsByDifficulty) {
    struct Case {
        int32_t difficulty;
        int32_t counter;
        int32_t bullets;
    };
    // c = C - 420; the three streams fire every 3, 5, 7 frames on hard and every 5, 7, 11 on easy.
    const Case cases[] = {{2, 420, 3}, {2, 423, 1}, {2, 425, 1}, {2, 426, 1}, {2, 427, 1},
                          {2, 435, 2}, {2, 441, 2}, {2, 424, 0}, {1, 420, 3}, {1, 425, 1},
                          {1, 427, 1}, {1, 431, 1}, {1, 455, 2}, {1, 423, 0}};
    for (const Case& c : cases) {
        g_config.difficult = c.difficulty;
        At(c.counter);
        Frame();
        EXPECT_EQ(static_cast<int32_t>(New(259).size()), c.bullets) << c.difficulty << " at " << c.counter;
    }
}

TEST_F(FinalBoss, FiveOrbRingsALoopAndTheLoopReturnsTo400) {
    std::vector<int32_t> ringAt;
    At(1421);
    for (int32_t c = 1421; c < 2240; ++c) {
        Frame();
        const auto orbs = New(1051);
        if (!orbs.empty()) {
            ringAt.push_back(c);
            ASSERT_EQ(orbs.size(), 8u);
        }
        for (int32_t i = 1; i < pool.Capacity(); ++i) pool.Remove(i);
    }
    EXPECT_EQ(ringAt, (std::vector<int32_t>{1500, 1650, 1800, 1950, 2100}));
    At(3060);
    Frame();
    EXPECT_EQ(Boss().counter, 401);
}

TEST_F(FinalBoss, AnOrbRingDriftsTowardsTheCentre) {
    At(1500);
    Boss().angle = 0;
    Frame();
    const EnemyRecord& b = Boss();
    std::vector<int32_t> places;
    for (const EnemyRecord& o : OfType(1051)) {
        places.push_back(o.state);
        EXPECT_EQ(o.vx, b.x);
        EXPECT_EQ(o.vy, b.y);
        EXPECT_EQ(o.hp, 100);
        EXPECT_EQ(o.maxHp, 100);
        EXPECT_EQ(o.z, 25600);
        const int32_t d = Direction(12000 - b.x, 12000 - b.y);
        EXPECT_EQ(o.ax, Cos(d) / 2);
        EXPECT_EQ(o.ay, Sin(d) / 2);
    }
    EXPECT_EQ(places, (std::vector<int32_t>{0, 32, 64, 96, 128, 160, 192, 224}));
}

TEST_F(FinalBoss, SinkingLaunchesGunnersAndTheApproachEndsExactly) {
    At(2240);
    Boss().x = 3000;
    Boss().y = 20000;
    for (int32_t c = 2240; c <= 2280; ++c) Frame();
    EXPECT_EQ(Boss().x, 12000);
    EXPECT_EQ(Boss().y, 2000);
    At(2496);  // a multiple of 12, c 15
    Boss().y = 2000;
    Frame();
    EXPECT_EQ(Boss().y, 2036);
    const auto gunners = OfType(1052);
    ASSERT_EQ(gunners.size(), 1u);
    EXPECT_EQ(gunners[0].ay, 2036);
    EXPECT_GE(gunners[0].ax, 2000);
    EXPECT_LT(gunners[0].ax, 22000);
    At(2497);
    Frame();
    EXPECT_EQ(CountType(1052), 0);
}

TEST_F(FinalBoss, FormThresholds) {
    struct Case {
        int32_t counter;
        int32_t hp;
        int32_t after;  // the counter once the frame has counted
    };
    const Case cases[] = {
        {500, 20001, 501},    {500, 20000, 8001},  {1420, 20000, 8001}, {1600, 20000, 8001},
        {2500, 20000, 8001},  {2300, 20000, 2301}, {8010, 10000, 8011}, {8030, 10001, 8031},
        {9000, 10000, 16001}, {17000, 469, 17001}, {17000, 468, 30001}, {16100, 468, 30001},
        {35000, 1, 35001},
    };
    for (const Case& c : cases) {
        At(c.counter, c.hp);
        Frame();
        EXPECT_EQ(Boss().counter, c.after) << c.counter << " with " << c.hp;
    }
}

// The wing forms break off the outer segments: twelve when the third form starts, eight at every
// pass through the start of the fourth, whose loop comes back there every 10000 frames.
TEST_F(FinalBoss, BrokenSegmentsTwelveThenEightOnEveryPass) {
    At(16001);
    Frame();
    const auto twelve = New(1053);
    ASSERT_EQ(twelve.size(), 12u);
    const EnemyRecord& b = Boss();
    struct Expect {
        int32_t x, y, z, angle, state;
    };
    // The first four, segment 4 of the wings 0 to 3, where they were before their first fall.
    const Expect first[] = {
        {b.x + 4900, b.y - 7200, 25100, 3200, 8},
        {b.x - 4900, b.y - 7200, 25100, 9600, 8},
        {b.x + 409600 / 140 + 1280, b.y - 640 - 409600 / 164, 25000, 3200, 5},
        {b.x - 1280 - 409600 / 140, b.y - 640 - 409600 / 164, 25000, 9600, 5},
    };
    for (size_t k = 0; k < 4; ++k) {
        const EnemyRecord& s = twelve[k];
        EXPECT_EQ(s.x - s.vx, first[k].x) << k;
        EXPECT_EQ(s.y - s.vy, first[k].y) << k;
        EXPECT_EQ(s.z, first[k].z) << k;
        EXPECT_EQ(s.angle, first[k].angle) << k;
        EXPECT_EQ(s.state, first[k].state) << k;
        EXPECT_GE(s.ay, 2);
        EXPECT_LE(s.ay, 5);
        EXPECT_EQ(s.ax, k % 2 == 0 ? std::max(s.ax, 0) : std::min(s.ax, 0)) << k;
        EXPECT_LE(std::abs(s.ax), 1);
    }
    EXPECT_EQ(twelve[11].angle, 8000 + 3600);

    At(30001, 400);
    Frame();
    EXPECT_EQ(New(1053).size(), 8u);
    EXPECT_EQ(New(1053)[0].angle, 4800 - 400);
    for (int32_t pass = 0; pass < 2; ++pass) {
        Boss().counter = 40000;
        Frame();
        EXPECT_EQ(Boss().counter, 30001);
        Frame();
        EXPECT_EQ(New(1053).size(), 8u) << pass;
    }
}

TEST_F(FinalBoss, TheLastFormRingsAndDebris) {
    At(30080, 400);
    Frame();
    EXPECT_EQ(New(256).size(), 48u);
    At(30048, 400);
    const int32_t before = pool.ActiveCount();
    Frame();
    EXPECT_EQ(New(256).size(), 0u);
    EXPECT_GT(pool.ActiveCount(), before + 60);
}

TEST_F(FinalBoss, TheTouchInTheLastForm) {
    struct Case {
        int32_t counter;
        int32_t dx, dy;  // the ship from the boss
        bool touched;
    };
    const Case cases[] = {
        {30001, 3200, 0, true},
        {30001, 0, -3200, true},
        {30001, 3201, 0, false},
        {30001, 2262, 2262, true},
        {30001, 2263, 2263, false},
        {35000, 0, 0, true},
        {30000, 0, 0, false},
        {20000, 0, 0, false},
        {9000, 0, 0, false},
        {1000, 0, 0, false},
        // The clock the frame opens with decides: at 40000 the script turns it back to 30000 first.
        {40000, 0, 0, true},
        // Squares past 2^31 are no touch.
        {35000, 40000, 40000, false},
    };
    for (const Case& c : cases) {
        At(c.counter, 400);
        const FrameResult f = Frame(Boss().x + c.dx, Boss().y + c.dy);
        EXPECT_EQ(f.pressure, c.touched ? -1500 : 1) << c.counter << " " << c.dx << "," << c.dy;
        if (c.touched) {
            EXPECT_EQ(Boss().counter, 41001) << c.counter;
        }
        EXPECT_EQ(Boss().type, 1050);
    }
}

TEST_F(FinalBoss, AfterTheTouchTheScreenWhitensAndTheBossIsNoTarget) {
    At(35000, 400);
    Frame(Boss().x, Boss().y);
    EXPECT_TRUE(draw.WithPattern(1288).empty());
    struct Case {
        int32_t counter;
        int32_t rop;
    };
    const Case cases[] = {{41001, 9}, {41019, 9}, {41020, 10}, {41159, 16}, {41160, 17}, {44999, 17}};
    for (const Case& c : cases) {
        Boss().counter = c.counter;
        const FrameResult f = Frame(Boss().x, Boss().y);
        const auto white = draw.WithPattern(1288);
        ASSERT_EQ(white.size(), 1u) << c.counter;
        EXPECT_EQ(white[0].args, (std::vector<int32_t>{120, 120, 1288, c.rop, 512})) << c.counter;
        EXPECT_EQ(hits.enemyList->count, 0);
        EXPECT_EQ(f.pressure, 0);
        EXPECT_EQ(draw.WithPattern(772).size(), 1u);
    }
}

TEST_F(FinalBoss, ShotDownItFallsFor400FramesAndEndsTheFightAt560) {
    At(35000, 400);
    pool.Damage(0, 0, 400, 1);
    ASSERT_EQ(Boss().type, 1150);
    ASSERT_EQ(Boss().age, 0);
    for (int32_t a = 0; a < 560; ++a) {
        const FrameResult f = Frame();
        ASSERT_EQ(f.pressure, 0) << a;
        const bool falling = a < 400;
        ASSERT_EQ(hits.enemyList->count, falling ? 1 : 0) << a;
        ASSERT_EQ(draw.WithPattern(1433 + (a / 4) % 8).size(), falling ? 1u : 0u) << a;
        ASSERT_TRUE(draw.WithPattern(772).empty()) << a;
    }
    // A hit on the falling boss scores and does not destroy it again.
    EXPECT_EQ(pool.Damage(0, 0, 10, 1).score, 10);
    EXPECT_EQ(Boss().type, 1150);
    const FrameResult f = Frame();
    EXPECT_EQ(f.pressure, -900);
    EXPECT_EQ(Boss().type, -1);
    EXPECT_EQ(g_console.pending, 0);
}

TEST_F(FinalBoss, TheFallSparksAndBurstsOnItsFrames) {
    At(35000, 400);
    pool.Damage(0, 0, 400, 1);
    for (int32_t i = 1; i < pool.Capacity(); ++i) pool.Remove(i);
    Frame();  // age 0: a spark and a burst of 64 debris
    EXPECT_EQ(CountType(266), 1);
    EXPECT_EQ(CountType(250), 1);
    for (int32_t i = 1; i < pool.Capacity(); ++i) pool.Remove(i);
    Frame();  // age 1: nothing
    EXPECT_EQ(CountType(266) + CountType(250), 0);
    Frame();  // age 2: a spark only
    EXPECT_EQ(CountType(266), 1);
    EXPECT_EQ(CountType(250), 0);
}

// A charge's glows: a random turn, then for each pair one glow on either side, then one more on
// each side at a further distance, every glow's depth drawn after its place.
TEST_F(FinalBoss, ChargeGlowsInTheirDrawOrder) {
    At(2481);
    Boss().x = 12000;
    Boss().y = 2000;
    RandomSeed(77);
    const uint64_t start = g_randomState;
    // The glows first appear in this frame; the sinking step moves the boss 36 down first.
    Frame();
    const auto glows = OfType(514);
    ASSERT_EQ(glows.size(), 18u);
    g_randomState = start;
    const int32_t x = 12000, y = 2036;
    struct Glow {
        int32_t x, y, z;
    };
    std::vector<Glow> expect;
    const int32_t r0 = RandomBelow(64);
    auto glow = [&](int32_t dir, int32_t d) {
        const int32_t gx = x + Cos(dir) * d;
        const int32_t gy = y + Sin(dir) * d;
        expect.push_back({gx, gy, RandomBelow(51200) + 12800});
    };
    for (int32_t n = 0; n < 8; ++n) {
        const int32_t a = RandomBelow(13) + 10;
        glow(r0 + 96, a);
        const int32_t b = RandomBelow(13) + 10;
        glow(r0 - 32, b);
    }
    const int32_t far = RandomBelow(100);
    glow(r0 - 32, far);
    glow(r0 + 96, far);
    for (size_t k = 0; k < glows.size(); ++k) {
        // Each glow took its first step towards the boss in the same pass: it started further out.
        EXPECT_EQ(glows[k].ax, x);
        EXPECT_EQ(glows[k].ay, y);
        EXPECT_EQ(glows[k].az, 25600);
        EXPECT_EQ(glows[k].state, -1);
        EXPECT_EQ(glows[k].age, 1);
        EXPECT_EQ(glows[k].x, expect[k].x) << k;
        EXPECT_EQ(glows[k].y, expect[k].y) << k;
        EXPECT_EQ(glows[k].z, expect[k].z) << k;
    }
}

TEST_F(FinalBoss, BeamsAreElevenBlastsAndStayOffWhenTheBossIsFarOut) {
    At(480);  // c 60: the first beam frame
    Boss().angle = 1920;
    Frame();
    // The circling step moved the boss after the beams were laid from where it stood.
    const auto blasts = OfType(258);
    ASSERT_EQ(blasts.size(), 22u);
    EXPECT_EQ(blasts[0].state, 480 % 8 + 8);
    EXPECT_EQ(blasts[1].state, 480 % 8);
    EXPECT_EQ(blasts[0].angle, 0);
    EXPECT_EQ(blasts[11].angle, 128);
    EXPECT_EQ(blasts[10].x, 12000 + Cos(0) * 110);
    EXPECT_EQ(blasts[21].x, 12000 + Cos(128) * 110);
    At(2600);
    Boss().y = 30001;
    Frame();
    EXPECT_EQ(CountType(258), 0);
}

}  // namespace

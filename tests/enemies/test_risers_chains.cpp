// Enemy types 88 to 127: fire tables by difficulty and state, the entry and descent of 116, the
// drifting fans of 117, the random volleys of 118, the gunship 119, the risers, the mirrored
// fans of 125 and the chains.
#include "tests/enemies/family_fixture.h"

namespace {

using enemy::Cos;
using enemy::Sin;

// The motion test repeats the start height of -3000 and the angle of 10 in its own formulas, so a
// change here must be made there too.
EnemyRecord Entry116(int32_t startHeight) {
    EnemyRecord r = Spawn(116, 12000, 2000);
    r.ay = startHeight;
    r.angle = 10;
    return r;
}

TEST_F(FamilyTest, FireTablesOfTypes88To125) {
    // Rows that share one of these records differ only in difficulty, so a change in firing period
    // between them cannot come from the starting state.
    const EnemyRecord t90a = Spawn(90, 12000, 20000), t90b = Spawn(90, 12000, 20000, 0, 0, 1);
    const EnemyRecord t91 = Spawn(91, 12000, 6000);
    const EnemyRecord t118a = Spawn(118, 12000, 12000), t118b = Spawn(118, 12000, 12000, 0, 0, 1);
    const EnemyRecord riser = Spawn(121, 12000, 29000);
    // A copy of 121 with only the type changed. Its row runs on easy and 121's on hard, yet both
    // expect the same ages and shot count.
    EnemyRecord riser123 = riser;
    riser123.type = 123;
    // Window(from, to, n) stands for the multiples of n inside the range, both ends included, not
    // for steps counted from its start: Window(41, 99, 16) is 48, 64, 80 and 96. The number after
    // the ages is the shots per volley, so 125's 20 is four fans of five.
    const FireCase cases[] = {
        {"88 hard", Spawn(88, 12000, 6000), kHard, 130, Window(60, 120, 5), 1, 262},
        {"88 easy", Spawn(88, 12000, 6000), kEasy, 130, Window(60, 120, 9), 1, 262},
        {"89 hard", Spawn(89, 12000, 2000), kHard, 130, Window(80, 109, 6), 8, 256},
        {"89 easy", Spawn(89, 12000, 2000), kEasy, 130, Window(80, 109, 8), 8, 256},
        {"90/0 hard", t90a, kHard, 80, Window(40, 60, 2), 1, 256},
        {"90/0 easy", t90a, kEasy, 80, Window(40, 60, 4), 1, 256},
        {"90/1 hard", t90b, kHard, 80, Window(40, 60, 4), 16, 256},
        {"90/1 easy", t90b, kEasy, 80, Window(40, 60, 6), 16, 256},
        {"90/2", Spawn(90, 12000, 20000, 0, 0, 2), kHard, 80, {}, 0, 256},
        {"91 hard", t91, kHard, 130, Join(Window(20, 59, 5), Window(60, 99, 6)), 2, 256},
        {"91 easy", t91, kEasy, 130, Join(Window(20, 59, 7), Window(60, 99, 8)), 2, 256},
        {"116", Entry116(-3000), kHard, 120, Window(40, 119, 4), 1, 259},
        {"116 easy", Entry116(-3000), kEasy, 120, Window(40, 119, 4), 1, 259},
        {"117 hard", Spawn(117, 12000, 12000), kHard, 130, {0, 40, 80, 120}, 7, 259},
        {"117 easy", Spawn(117, 12000, 12000), kEasy, 130, {0, 60, 120}, 5, 259},
        {"118/0", t118a, kHard, 100, Window(41, 99, 16), 10, 259},
        {"118/1 easy", t118b, kEasy, 100, Window(41, 99, 16), 10, 259},
        {"118/2", Spawn(118, 12000, 12000, 0, 0, 2), kHard, 100, {}, 0, 259},
        {"120", Spawn(120, 12000, 0), kHard, 200, {40, 100, 160}, 6, 256},
        {"121", riser, kHard, 220, Window(100, 199, 20), 5, 256},
        {"123", riser123, kEasy, 220, Window(100, 199, 20), 5, 256},
        {"124", Spawn(124, 12000, 2000, 0, 100), kHard, 130, Window(80, 99, 4), 1, 256},
        {"124 easy", Spawn(124, 12000, 2000, 0, 100), kEasy, 130, Window(80, 99, 4), 1, 256},
        {"125", Spawn(125, 12000, 6000), kHard, 130, {30, 90}, 20, 256},
    };
    for (const FireCase& c : cases) CheckFireCase(c);
}

// Angles are compared with the aim recorded in the same volley, so these checks hold wherever the
// shooter has moved by then. They are compared unwrapped: an aim of 64 plus 224 must be stored as
// 288.
TEST_F(FamilyTest, AnglesAndSpeedsOfTypes89To125) {
    for (const Volley& v : Capture(Spawn(89, 12000, 2000), kHard, 130)) {
        // Eight shots 32 steps apart close the 256-step circle, starting with the one on the aim.
        for (int32_t k = 0; k < 8; ++k) EXPECT_EQ(v.shots[k].angle, v.aim + 32 * k);
        EXPECT_TRUE(HasSpeed(v.shots[0], 150));
    }
    const auto v90 = Capture(Spawn(90, 12000, 20000), kHard, 80);
    // Ages 40 to 60 on even frames make 11 volleys, and the speed gains 400 between the first and
    // the last. The size is asserted first because front() and back() need a non-empty vector.
    ASSERT_EQ(v90.size(), 11u);
    EXPECT_TRUE(HasSpeed(v90.front().shots[0], 170));
    EXPECT_TRUE(HasSpeed(v90.back().shots[0], 570));
    for (const Volley& v : Capture(Spawn(90, 12000, 20000, 0, 0, 1), kHard, 80)) {
        for (int32_t k = 0; k < 16; ++k) EXPECT_EQ(v.shots[k].angle, v.aim + 16 * k);
    }
    // 116 sweeps its shot 40 steps either side of the aim it took at age 40.
    Place(Entry116(-3000), kHard);
    // Taken at age 40 and kept for the rest of the run. It must be stored before the empty-volley
    // check below, and comparing with each volley's own aim would be wrong, since the shooter
    // moves on.
    int32_t held = 0;
    for (int32_t f = 0; f < 120; ++f) {
        const Volley v = Step(116);
        if (v.age == 40) held = v.aim;
        if (v.shots.empty()) continue;
        // A triangle wave with a period of 80 frames. At age 40 the sweep is 40 and the shot goes
        // to held + 40, at age 60 it passes through held, at age 80 it reaches held - 40, and then
        // it swings back.
        const int32_t m = v.age % 80, sweep = m < 40 ? m : 80 - m;
        EXPECT_EQ(v.shots[0].angle, held + 2 * sweep - 40) << v.age;
        EXPECT_TRUE(HasSpeed(v.shots[0], 250));
    }
    // 117's fan leans away from the player's side.
    for (const int32_t px : {6000, 18000}) {
        // Ten frames hold only the volley of age 0, as the next one is due at 40.
        const auto vs = Capture(Spawn(117, 12000, 12000), kHard, 10, px, kPlayerY);
        ASSERT_EQ(vs.size(), 1u);
        // With the player on the left the angles run from 64 up to 106 while speeds fall from 177
        // to 105. With the player on the right they run from 64 down to 22 while speeds rise from
        // 128 to 200.
        for (int32_t k = 0; k < 7; ++k) {
            const Shot& s = vs[0].shots[k];
            if (px < 12000) {
                EXPECT_EQ(s.angle, 64 + 7 * k);
                EXPECT_TRUE(HasSpeed(s, 128 + 49 - 12 * k));
            } else {
                EXPECT_EQ(s.angle, 64 - 7 * k);
                EXPECT_TRUE(HasSpeed(s, 128 + 12 * k));
            }
        }
    }
    // 120: six fanned 5 steps apart, faster to one side.
    for (const Volley& v : Capture(Spawn(120, 12000, 0), kHard, 60)) {
        // The fan is lopsided: angles go from aim - 15 to aim + 10 and speeds from 140 to 240,
        // with the aimed shot at index 3.
        for (int32_t k = -3; k <= 2; ++k) {
            EXPECT_EQ(v.shots[k + 3].angle, v.aim + 5 * k);
            EXPECT_TRUE(HasSpeed(v.shots[k + 3], 200 + 20 * k));
        }
    }
    // 124 sweeps across the player.
    for (const Volley& v : Capture(Spawn(124, 12000, 2000, 0, 100), kHard, 130)) {
        // Ages 80, 84, 88, 92 and 96 give offsets of -40, -24, -8, 8 and 24, so no shot goes
        // exactly along the aim.
        EXPECT_EQ(v.shots[0].angle, v.aim + 4 * (v.age - 90));
    }
    // 125 aims at the player's mirror images in the top, right, left and bottom edges; each
    // bullet may reflect once.
    const auto v125 = Capture(Spawn(125, 10000, 6000, 0, 10), kHard, 40, 14000, 20000);
    ASSERT_EQ(v125.size(), 1u);
    const Volley& m = v125[0];
    const int32_t x = m.x, y = m.y, dx = 14000 - 10000, dy = 20000 - (6000 + 10 * 30);
    // The edges lie at 0 and 24000, so a mirrored coordinate is its negative or 48000 minus it.
    // The player's x of 14000 becomes 34000 beyond the right edge and -14000 beyond the left, and
    // y of 20000 becomes -20000 or 28000.
    const int32_t bases[4] = {Direction(dx, -y - 20000), Direction(48000 - 14000 - x, dy),
                              Direction(-x - 14000, dy), Direction(dx, 48000 - 20000 - y)};
    for (int32_t f = 0; f < 4; ++f) {
        for (int32_t k = -2; k <= 2; ++k) {
            // Shots are stored fan by fan in the order of bases, five to a fan, so the centre of
            // the right-hand fan is shot 7.
            const Shot& s = m.shots[5 * f + k + 2];
            EXPECT_EQ(s.angle, bases[f] + 6 * k);
            EXPECT_EQ(s.state, 1);
            EXPECT_TRUE(HasSpeed(s, 200));
        }
    }
}

// The expected values are drawn by hand from the state the frame will start with, then the state
// is put back and the real frame must use the generator in the same order. Swapping two draws in
// the behaviour changes the results even if the formulas stay the same.
TEST_F(FamilyTest, RandomVolleysOf118TakeSpeedBeforeOffsetThenTheFrame) {
    Place(Spawn(118, 12000, 12000), kHard);
    // These steps use up ages 0 to 47, so the next one is age 48, the first volley age.
    for (int32_t f = 0; f < 48; ++f) Step(118);
    const uint64_t before = g_randomState;
    // The volley's twenty draws come first, its animation frame after them.
    const int32_t speed = RandomBelow(50) + 100;
    const int32_t offset = RandomBelow(64);
    // Ten shots take a speed and an offset each. The first two draws are made above, and these 18
    // only move the state on; RandomWide can stand in because RandomBelow of a positive number
    // also makes one wide draw.
    for (int32_t n = 2; n < 20; ++n) RandomWide();
    const int32_t az = RandomBelow(6);
    const uint64_t after = g_randomState;
    g_randomState = before;
    const Volley v = Step(118);
    ASSERT_EQ(v.age, 48);
    ASSERT_EQ(v.shots.size(), 10u);
    // Equal end states show that the frame made the same 21 draws and no extra one.
    EXPECT_EQ(g_randomState, after);
    EXPECT_EQ(pool.Record(kSlot).az, az);
    // 96 is twice the age of 48, and the offset of 0 to 63 less 32 spreads the shot from 64 to
    // 127.
    EXPECT_EQ(v.shots[0].angle, offset + 96 - 32);
    EXPECT_TRUE(HasSpeed(v.shots[0], speed));
    // Each pair: one within 32 steps of twice the age, the other 128 steps on.
    for (size_t i = 0; i < 10; i += 2) {
        const int32_t a = Wrap(v.shots[i].angle - 96), b = Wrap(v.shots[i + 1].angle - 96 - 128);
        EXPECT_TRUE(a >= -32 && a < 32 && b >= -32 && b < 32);
    }
    // Its look follows the animation frame; it is a target that never counts.
    EXPECT_EQ(draw.calls[0].pattern, 1374 + 2 * az);
    EXPECT_EQ(draw.calls[1].pattern, 1375 + 2 * az);
    EXPECT_EQ(hits.enemyList->radius[0], 1600);
    EXPECT_EQ(v.result.pressure, 0);
    // An odd frame draws nothing.
    const uint64_t odd = g_randomState;
    Step(118);
    EXPECT_EQ(g_randomState, odd);
}

// The centre guns and the side guns run on separate cycles, so shots are first sorted by origin
// and each group is then checked against its own list of ages.
TEST_F(FamilyTest, Gunship119GunsByState) {
    struct Case {
        int32_t state, difficulty;
        std::vector<int32_t> ages;  // of the centre volleys
        int32_t perVolley;
    };
    // Ages at which the centre guns fire, from their phase in a 40-frame cycle: centreAges(4, 20)
    // gives 20 to 36, 60 to 76 and 100 to 116 in fours. The loop visits multiples of 4 only, so a
    // mod that is not a multiple of 4 would lose ages.
    const auto centreAges = [](int32_t mod, int32_t from) {
        std::vector<int32_t> out;
        for (int32_t a = 0; a < 120; a += 4)
            if (a % 40 % mod == 0 && a % 40 >= from) out.push_back(a);
        return out;
    };
    // Only the pair 4 and -4 changes its period with difficulty here. States 0 and 9 have no
    // pattern of their own and share the last branch below.
    const Case cases[] = {
        {4, kHard, centreAges(4, 0), 3},  {-4, kEasy, centreAges(8, 0), 3}, {3, kHard, centreAges(4, 0), 2},
        {-3, kEasy, centreAges(4, 0), 2}, {1, kHard, centreAges(4, 20), 1}, {-1, kEasy, centreAges(4, 20), 1},
        {0, kHard, centreAges(4, 20), 3}, {9, kEasy, centreAges(4, 20), 3},
    };
    for (const Case& c : cases) {
        std::vector<int32_t> ages, left, right;
        for (const Volley& v : Capture(Spawn(119, 12000, 4000, 0, 10, c.state), c.difficulty, 120)) {
            std::vector<Shot> centre;
            for (const Shot& s : v.shots) {
                // The ship has no sideways speed, so a shot at its own x is from the centre guns.
                // Shots beside it that go straight down, angle 64, are from the side guns.
                if (s.x == v.x) {
                    centre.push_back(s);
                } else if (s.angle == 64) {
                    (s.x < v.x ? left : right).push_back(v.age);
                    EXPECT_EQ(s.type, 259);
                }
            }
            const int32_t m = v.age % 80, q = v.age % 40;
            const bool sides = (m >= 5 && m <= 24) || (m >= 40 && m <= 59);
            // Side shots have been recorded by now, so skipping a frame without centre shots loses
            // none of them.
            if (centre.empty()) continue;
            ages.push_back(v.age);
            // This must stop the test on a mismatch, because the branches below index centre by
            // position.
            ASSERT_EQ(static_cast<int32_t>(centre.size()), c.perVolley) << c.state << " age " << v.age;
            if (c.state == 3 || c.state == -3) {
                // At age 20, w is 40 and q is 20, so the two shots leave at 60 and -20. The sign
                // of the state plays no part here, unlike in the other patterns.
                const int32_t w = 2 * (v.age % 64);
                EXPECT_EQ(centre[0].angle, w + q);
                EXPECT_EQ(centre[1].angle, q - w);
                EXPECT_TRUE(HasSpeed(centre[0], 180));
                // This volley alone leaves the fire flag unset.
                EXPECT_EQ(v.flag, sides) << v.age;
            } else if (c.state == 4 || c.state == -4) {
                // At age 20 state 4 fires at 76, 80 and 84, and state -4 at the negatives of
                // these.
                for (int32_t k = -1; k <= 1; ++k) EXPECT_EQ(centre[k + 1].angle, c.state * (k + v.age % 64));
            } else if (c.state == 1 || c.state == -1) {
                // At age 20 state 1 fires at 132 and state -1 at -68, both at speed 210.
                EXPECT_EQ(centre[0].angle, v.age * c.state * 5 + 32);
                EXPECT_TRUE(HasSpeed(centre[0], 3 * q + 150));
            } else {
                EXPECT_TRUE(HasSpeed(centre[0], 150));
            }
        }
        EXPECT_EQ(ages, c.ages) << c.state << " " << c.difficulty;
        std::vector<int32_t> wantLeft, wantRight;
        // The left guns fire at 8 to 24 and 88 to 104, the right ones at 40 to 56, since volleys
        // fall on multiples of 4 and 5 is not one.
        for (int32_t a = 0; a < 120; a += 4) {
            if (a % 80 >= 5 && a % 80 <= 24) wantLeft.push_back(a);
            if (a % 80 >= 40 && a % 80 <= 59) wantRight.push_back(a);
        }
        EXPECT_EQ(left, wantLeft);
        EXPECT_EQ(right, wantRight);
    }
    // Off the plane it neither fires nor can be shot; it never counts.
    Place(WithZ(Spawn(119, 12000, 4000), 30000), kHard);
    const Volley v = Step(119);
    EXPECT_EQ(v.result.pressure, 0);
    EXPECT_EQ(pool.Record(kSlot).vy, 0);
    EXPECT_EQ(EnemyCircles(), 0);
}

TEST_F(FamilyTest, MotionOfTypes116To122) {
    // 116: the entry sweeps sideways and slides its drawing down from the start height; no
    // circle until age 40, then a descent that speeds up by 1 per frame.
    EnemyRecord e = Entry116(-3000);
    Place(e, kHard);
    int32_t x = e.x;
    for (int32_t age = 0; age < 40; ++age) {
        const Volley v = Step(116);
        x += Sin(10 + 19 * age) * 20;
        EXPECT_EQ(v.x, x);
        EXPECT_EQ(v.y, 2000);
        // Only the drawing slides; the record's y stays at 2000. At age 20 the height is -500,
        // drawn at -5, as draw positions are hundredths of field units.
        EXPECT_EQ(draw.calls[0].y, (-3000 - (-3000 - 2000) * age / 40) / 100) << age;
        EXPECT_EQ(EnemyCircles(), 0);
        EXPECT_EQ(v.result.pressure, 1);
    }
    int32_t y = 2000;
    for (int32_t n = 1; n <= 20; ++n) {
        const Volley v = Step(116);
        y += n;
        EXPECT_EQ(v.y, y);
        EXPECT_EQ(EnemyCircles(), 1);
    }
    // It leaves past 26000 before it moves, neither drawn nor counted then.
    EnemyRecord low = Spawn(116, 12000, 26050);
    // Past the 40-frame entry, so the descent's rules apply from the first step.
    low.age = 41;
    Place(low, kHard);
    const Volley gone = Step(116);
    EXPECT_EQ(pool.Record(kSlot).type, -1);
    EXPECT_EQ(gone.result.pressure, 0);
    EXPECT_TRUE(draw.calls.empty());

    // 117 below the plane keeps its motion and cannot be shot; above it, it is set onto the
    // plane and drifts away from the player's side.
    Place(WithZ(Spawn(117, 12000, 12000), 20000, 100), kHard);
    Step(117, 6000, 20000);
    EXPECT_EQ(pool.Record(kSlot).ax, 0);
    EXPECT_EQ(pool.Record(kSlot).z, 20100);
    EXPECT_EQ(EnemyCircles(), 0);
    Place(WithZ(Spawn(117, 12000, 12000), 25700, 300), kHard);
    Step(117, 6000, 20000);
    const EnemyRecord& drift = pool.Record(kSlot);
    // Adding the speed of 300 would give 26000, so 25600 shows that z is held at the plane.
    EXPECT_EQ(drift.z, 25600);
    EXPECT_EQ(drift.vy, 10);
    EXPECT_EQ(drift.ay, 2);
    // The player at 6000 is to the left, so the push is to the right.
    EXPECT_EQ(drift.ax, 1);
    // Outside the screen but inside the field: drawn and counted, no fire and no circle.
    Place(Spawn(117, 25000, 12000), kHard);
    const Volley off = Step(117);
    EXPECT_TRUE(off.shots.empty());
    EXPECT_EQ(EnemyCircles(), 0);
    EXPECT_EQ(off.result.pressure, 1);
    EXPECT_EQ(draw.calls.size(), 2u);

    // 118's velocity wobbles by the table values, rounded toward zero, from before it moves.
    EnemyRecord w = Spawn(118, 12000, 12000, 0, 0, 2);
    w.angle = 20;
    Place(w, kHard);
    int32_t vx = 0, vy = 0, wx = 12000, wy = 12000;
    for (int32_t age = 0; age < 50; ++age) {
        Step(118);
        // Velocity is summed before position, so the order of these four lines matters. Rounding
        // happens on each frame's gain, and rounding the total instead would drift from the
        // record.
        vx += (Cos(20) * Cos(2 * age) / 64) / 256;
        vy += (Sin(20) * Sin(2 * age) / 64) / 256;
        wx += vx;
        wy += vy;
        // Errors add up from frame to frame, so the test stops at the first wrong age.
        ASSERT_EQ(pool.Record(kSlot).x, wx) << age;
        ASSERT_EQ(pool.Record(kSlot).y, wy) << age;
    }

    // 120 sinks at 80 per frame; ROP 13 above the plane, 17 once on it.
    Place(WithZ(Spawn(120, 12000, 0, 0, 0), 25800, -100), kHard);
    std::vector<int32_t> rops;
    for (int32_t f = 0; f < 4; ++f) {
        const Volley v = Step(120);
        rops.push_back(draw.calls[0].rop);
        EXPECT_EQ(v.result.pressure, 0);
    }
    // From 25800 at -100 per frame, z is 25700 after the first step and 25600 after the second, so
    // one frame alone is drawn above the plane.
    EXPECT_EQ(rops, (std::vector<int32_t>{13, 17, 17, 17}));
    EXPECT_EQ(pool.Record(kSlot).vy, 80);

    // 121 and 123 behave alike; 122 weaves by its state's phase.
    std::vector<int32_t> path[2];
    for (int32_t i = 0; i < 2; ++i) {
        EnemyRecord r = Spawn(i == 0 ? 121 : 123, 12000, 29000, 30, 0);
        Place(WithZ(r, 27000, -100), kHard);
        for (int32_t f = 0; f < 40; ++f) {
            Step(r.type);
            path[i].push_back(pool.Record(kSlot).y);
            path[i].push_back(pool.Record(kSlot).z);
        }
    }
    EXPECT_EQ(path[0], path[1]);
    EXPECT_EQ(pool.Record(kSlot).vy, -110);
    EnemyRecord weave = Spawn(122, 12000, 29000, 0, 0, 64);
    // Large enough to swamp the weave: if it were added to vx, the first comparison would fail.
    weave.ax = 1000;  // not applied
    Place(weave, kHard);
    int32_t wvx = 0;
    for (int32_t age = 0; age < 10; ++age) {
        Step(122);
        wvx += Sin(4 * age + 64) / 32;
        EXPECT_EQ(pool.Record(kSlot).vx, wvx);
    }
}

// Fans come at 80, 120 and 160, pairs at every twelfth age from 60 to 192. They meet only at 120,
// where the volley holds seven shots with the fan stored first, so the pair starts at index 5.
TEST_F(FamilyTest, Type122FiresFansAndReflectingPairs) {
    Place(Spawn(122, 12000, 29000), kHard);
    for (int32_t f = 0; f < 200; ++f) {
        const Volley v = Step(122);
        const bool fan = v.age >= 80 && v.age <= 199 && v.age % 40 == 0;
        const bool pair = v.age >= 60 && v.age <= 199 && v.age % 12 == 0;
        ASSERT_EQ(v.shots.size(), (fan ? 5u : 0u) + (pair ? 2u : 0u)) << v.age;
        if (pair) {
            const Shot& a = v.shots[fan ? 5 : 0];
            const Shot& b = v.shots[fan ? 6 : 1];
            EXPECT_EQ(a.angle, 0);
            // One step short of 128, the exact opposite of the first shot.
            EXPECT_EQ(b.angle, 127);
            EXPECT_EQ(a.state, 1);
            EXPECT_TRUE(HasSpeed(a, 150));
        }
    }
}

TEST_F(FamilyTest, RemovalFramesOfTypes88To125) {
    // Which types still draw and count in the frame they leave the field.
    struct Case {
        int32_t type;
        size_t draws;
        int32_t pressure;
    };
    // Drawing and counting vary separately: 88 is drawn but not counted, 90 is counted but not
    // drawn. Moving the exit check within a behaviour can change either number.
    for (const Case c : {Case{88, 2, 0}, Case{89, 2, 1}, Case{90, 0, 1}, Case{91, 3, 1}, Case{117, 0, 0},
                         Case{119, 0, 0}, Case{120, 1, 0}, Case{121, 1, 1}, Case{122, 1, 1}, Case{123, 1, 1},
                         Case{124, 2, 1}, Case{125, 1, 1}, Case{126, 0, 0}, Case{127, 0, 0}}) {
        // One frame at 100 carries it from 29990 past 30000. The chains steer by angle instead,
        // hence the two lines below.
        EnemyRecord r = Spawn(c.type, 29990, 12000, 100, 0);
        if (c.type == 126) r.angle = 64;  // heading out along +x
        // 127 adds 32 to its angle at age 0, so 32 here gives the same heading of 64 as 126 has.
        if (c.type == 127) r.angle = 32;
        Place(r, kHard);
        const Volley v = Step(c.type);
        EXPECT_EQ(pool.Record(kSlot).type, -1) << c.type;
        EXPECT_EQ(draw.calls.size(), c.draws) << c.type;
        EXPECT_EQ(v.result.pressure, c.pressure) << c.type;
        EXPECT_EQ(EnemyCircles(), 0) << c.type;
    }
}

// Each link makes the next until state 4. The first 30 frames must complete the chain and the next
// 30 must leave its size alone.
TEST_F(FamilyTest, ChainsGrowFiveLinksFromOneOrigin) {
    for (int32_t type : {126, 127}) {
        EnemyRecord head = Spawn(type, 12000, 4000, 0, 50);
        head.ax = 12000;
        head.ay = 4000;
        head.az = 25600;
        head.vz = 0;
        head.angle = 16;
        pool.Init();
        pool.AddRecord(head);
        for (int32_t f = 0; f < 30; ++f) Frame();
        ASSERT_EQ(CountType(type), 5) << type;
        std::vector<int32_t> states;
        // Links may sit in any slot, so the whole pool is searched and the states are sorted
        // before comparing.
        for (int32_t i = 0; i < pool.Capacity(); ++i) {
            const EnemyRecord& r = pool.Record(i);
            if (r.type != type) continue;
            states.push_back(r.state);
            EXPECT_EQ(r.ax, 12000);
            EXPECT_EQ(r.angle, 16);
            if (r.state != 0) {
                EXPECT_EQ(r.hp, 0);
            }
        }
        std::sort(states.begin(), states.end());
        EXPECT_EQ(states, (std::vector<int32_t>{0, 1, 2, 3, 4}));
        for (int32_t f = 0; f < 30; ++f) Frame();
        EXPECT_EQ(CountType(type), 5);  // a link of state 4 spawns nothing
    }
    // 126 weaves sideways on its own vy; 127 zigzags at half the table's length.
    EnemyRecord w = Spawn(126, 12000, 4000, 0, 50, 4);
    w.angle = 16;
    Place(w, kHard);
    int32_t x = 12000;
    for (int32_t age = 0; age < 20; ++age) {
        Step(126);
        x += Sin(16 + 2 * age) / 2;
        EXPECT_EQ(pool.Record(kSlot).x, x);
        EXPECT_EQ(pool.Record(kSlot).y, 4000 + 50 * (age + 1));
    }
    EXPECT_EQ(draw.calls[0].pattern, 1431);
    EXPECT_EQ(draw.calls[0].rop, 10);
    EnemyRecord z = Spawn(127, 12000, 4000, 0, 0, 4);
    z.angle = 16;
    Place(z, kHard);
    int32_t zx = 12000, zy = 4000;
    for (int32_t age = 0; age < 70; ++age) {
        Step(127);
        // The angle swings from 48 at age 0 to 16 at age 32 and back to 48 at age 64. Seventy
        // frames cover the turn and the start of the next period.
        const int32_t t = 16 + std::abs(32 - age % 64);
        // Sin drives x and Cos drives y, so angle 0 here points along +y, whereas Direction gives
        // 0 for +x.
        zx += Sin(t) / 2;
        zy += Cos(t) / 2;
        EXPECT_EQ(pool.Record(kSlot).x, zx);
        EXPECT_EQ(pool.Record(kSlot).y, zy);
    }
    EXPECT_EQ(draw.calls[0].rop, 10);
    EXPECT_EQ(EnemyCircles(), 0);
}

}  // namespace

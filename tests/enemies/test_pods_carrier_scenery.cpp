// Enemy types 54 to 69: when each fires and what, how it moves and when it ends; the carrier and
// its satellites; the scenery effects.
#include "tests/enemies/family_fixture.h"

namespace {

using enemy::Cos;
using enemy::Sin;

TEST_F(FamilyTest, FireTablesOfTypes54To66) {
    const EnemyRecord t54 = Spawn(54, 12000, 6000);
    const EnemyRecord t55a = Spawn(55, 12000, 16000, 0, 0, 0), t55b = Spawn(55, 12000, 16000, 0, 0, 1);
    const EnemyRecord t56a = Spawn(56, 12000, 6000, 0, 0, 0), t56b = Spawn(56, 12000, 6000, 0, 0, 1);
    const EnemyRecord t57 = Spawn(57, 12000, 6000);
    const EnemyRecord t58a = WithZ(Spawn(58, 12000, 6000, 0, 0, 0), 30000, -100);
    const EnemyRecord t58b = WithZ(Spawn(58, 12000, 6000, 0, 0, 1), 30000, -100);
    const EnemyRecord t59 = Spawn(59, 12000, 16000);
    EnemyRecord t66 = Spawn(66, 0, 0, 1);
    const FireCase cases[] = {
        {"54 hard", t54, kHard, 130, Join(Window(20, 59, 5), Window(60, 99, 6)), 2, 256},
        {"54 easy", t54, kEasy, 130, Join(Window(20, 59, 10), Window(60, 99, 8)), 2, 256},
        {"55/0 hard", t55a, kHard, 130, Join(Window(60, 79, 4), Window(90, 109, 4)), 2, 256},
        {"55/0 easy", t55a, kEasy, 130, Join(Window(60, 79, 6), Window(90, 109, 6)), 1, 256},
        {"55/1 hard", t55b, kHard, 130, Window(40, 79, 4), 2, 256},
        {"55/1 easy", t55b, kEasy, 130, Window(40, 79, 6), 2, 256},
        {"55/2", Spawn(55, 12000, 16000, 0, 0, 2), kHard, 130, {}, 0, 256},
        {"56/0 hard", t56a, kHard, 140, {60, 70, 80, 95, 105, 115}, 3, 256},
        {"56/1 easy", t56b, kEasy, 140, {60, 70, 80, 95, 105, 115}, 2, 256},
        {"56/5", Spawn(56, 12000, 6000, 0, 0, 5), kHard, 140, {}, 0, 256},
        {"57", t57, kHard, 100, {30, 34, 38, 42, 90, 94, 98}, 8, 262},
        {"57 easy", t57, kEasy, 100, {30, 34, 38, 42, 90, 94, 98}, 8, 262},
        {"58/0 hard", t58a, kHard, 70, Window(40, 60, 2), 2, 256},
        {"58/0 easy", t58a, kEasy, 70, Window(40, 60, 4), 2, 256},
        {"58/1 hard", t58b, kHard, 70, Window(40, 50, 2), 2, 256},
        {"58/1 easy", t58b, kEasy, 70, Window(40, 50, 4), 2, 256},
        {"59 hard", t59, kHard, 70, Window(40, 60, 2), 1, 256},
        {"59 easy", t59, kEasy, 70, Window(40, 60, 4), 1, 256},
        {"66 hard", t66, kHard, 600, Window(0, 531, 60, 55), 1, 256},
        {"66 easy", t66, kEasy, 600, Window(0, 531, 80, 55), 1, 256},
    };
    for (const FireCase& c : cases) CheckFireCase(c);
}

TEST_F(FamilyTest, AnglesAndSpeedsOfTheAimedVolleys) {
    // 54: two straight columns, then the crossing streams from either gun.
    auto v54 = Capture(Spawn(54, 12000, 6000), kHard, 100);
    ASSERT_FALSE(v54.empty());
    EXPECT_EQ(v54[0].shots[0].angle, 64);
    EXPECT_EQ(v54[0].shots[0].x, 12000 - 800);
    EXPECT_EQ(v54[0].shots[1].x, 12000 + 800);
    EXPECT_TRUE(HasSpeed(v54[0].shots[0], 256));
    const Volley& cross = v54.back();  // age 96
    EXPECT_EQ(cross.age, 96);
    EXPECT_EQ(cross.shots[0].angle, 118 - 96);
    EXPECT_EQ(cross.shots[1].angle, 96 + 10);

    // 55 state 0 holds the aim it had at age 59 and sweeps about it.
    Place(Spawn(55, 12000, 16000), kHard);
    int32_t held = 0;
    std::vector<Volley> v55;
    for (int32_t f = 0; f < 110; ++f) {
        Volley v = Step(55);
        if (v.age == 59) held = v.aim;
        if (!v.shots.empty()) v55.push_back(v);
    }
    ASSERT_EQ(v55.size(), 10u);
    EXPECT_EQ(v55[0].shots[0].angle, held - 40);
    EXPECT_TRUE(HasSpeed(v55[0].shots[0], 170));
    EXPECT_TRUE(HasSpeed(v55[0].shots[1], 120));
    EXPECT_EQ(v55[5].age, 92);
    EXPECT_EQ(v55[5].shots[0].angle, held + 32);

    // 55 state 1 spreads two ways about the current aim, faster as it goes.
    for (const Volley& v : Capture(Spawn(55, 12000, 16000, 0, 0, 1), kHard, 90)) {
        const int32_t k = v.age - 48;
        EXPECT_EQ(Wrap(v.shots[0].angle - v.aim), Wrap(-7 * k)) << v.age;
        EXPECT_EQ(Wrap(v.shots[1].angle - v.aim), Wrap(5 * k)) << v.age;
        EXPECT_TRUE(HasSpeed(v.shots[0], 180 + 4 * k));
    }

    // 56: one angle per volley, rising speeds; state 1 mirrors the sweep.
    for (int32_t state : {0, 1}) {
        const int32_t sense = state == 0 ? 1 : -1;
        for (const Volley& v : Capture(Spawn(56, 12000, 6000, 0, 0, state), kHard, 130)) {
            const int32_t off = v.age <= 80 ? 2 * (v.age - 70) : -2 * (v.age - 100);
            for (size_t k = 0; k < v.shots.size(); ++k) {
                EXPECT_EQ(Wrap(v.shots[k].angle - v.aim), Wrap(sense * off)) << v.age;
                EXPECT_TRUE(HasSpeed(v.shots[k], 180 + 20 * static_cast<int32_t>(k)));
            }
        }
    }

    // 57: rings turned by the age that fall at 8 (easy: 4).
    for (int32_t d : {kEasy, kHard}) {
        const auto v57 = Capture(Spawn(57, 12000, 6000), d, 40);
        ASSERT_FALSE(v57.empty());
        const Volley& ring = v57[0];
        for (size_t k = 0; k < 8; ++k) {
            const int32_t a = 32 * static_cast<int32_t>(k);
            EXPECT_EQ(ring.shots[k].angle, a);
            EXPECT_EQ(ring.shots[k].vx, Sin(a + 30));
            EXPECT_EQ(ring.shots[k].vy, Cos(a + 30));
            EXPECT_EQ(ring.shots[k].ay, d == kEasy ? 4 : 8);
        }
    }

    // 58 state 0: pairs opening about the aim; state 1: pairs closing.
    for (const Volley& v : Capture(WithZ(Spawn(58, 12000, 6000), 30000, -100), kHard, 70)) {
        const int32_t k = v.age - 38;
        EXPECT_EQ(Wrap(v.shots[0].angle - v.aim), 3 * k);
        EXPECT_EQ(Wrap(v.shots[1].angle - v.aim), -3 * k);
        EXPECT_TRUE(HasSpeed(v.shots[0], 150 + 5 * k));
    }
    for (const Volley& v : Capture(WithZ(Spawn(58, 12000, 6000, 0, 0, 1), 30000, -100), kHard, 70)) {
        const int32_t k = 51 - v.age;
        EXPECT_EQ(Wrap(v.shots[0].angle - v.aim), 7 * k);
        EXPECT_TRUE(HasSpeed(v.shots[0], 150 + 8 * k));
    }

    // 59: aimed singles from 170 up to 570.
    const auto v59 = Capture(Spawn(59, 12000, 16000), kHard, 70);
    ASSERT_EQ(v59.size(), 11u);
    EXPECT_TRUE(HasSpeed(v59.front().shots[0], 170));
    EXPECT_TRUE(HasSpeed(v59.back().shots[0], 570));
    for (const Volley& v : v59) EXPECT_EQ(v.shots[0].angle, v.aim);
}

TEST_F(FamilyTest, SpeedRulesAndTrajectories) {
    // 54 spawned slow halts at once, then leaves downward at age 121.
    Place(Spawn(54, 12000, 6000, 0, 20), kHard);
    Step(54);
    EXPECT_EQ(pool.Record(kSlot).vy, 0);
    while (pool.Record(kSlot).age <= 121) Step(54);
    EXPECT_EQ(pool.Record(kSlot).vy, 40);
    EXPECT_EQ(pool.Record(kSlot).ay, 6);

    // 55 climbs at 120 once slowed down; 56 stops sideways below 20; 59 accelerates upward.
    Place(Spawn(55, 12000, 16000, 0, 50), kHard);
    Step(55);
    EXPECT_EQ(pool.Record(kSlot).vy, -120);
    Place(Spawn(56, 12000, 6000, 15, 0), kHard);
    Step(56);
    EXPECT_EQ(pool.Record(kSlot).vx, 0);
    Place(Spawn(59, 12000, 16000), kHard);
    Step(59);
    Step(59);
    EXPECT_EQ(pool.Record(kSlot).vy, -43);

    // 58 above the plane turns toward the player, then dashes along its last aim from the frame
    // its z falls below the plane, hittable only from then on.
    Place(WithZ(Spawn(58, 6000, 6000), 25750, -100), kHard);
    Step(58);
    EXPECT_EQ(pool.Record(kSlot).angle, Direction(kPlayerX - 6000, kPlayerY - 6000));
    EXPECT_EQ(EnemyCircles(), 0);
    Step(58);
    const EnemyRecord& dash = pool.Record(kSlot);
    EXPECT_EQ(dash.z, 25600);
    EXPECT_EQ(dash.vx, 0);
    EXPECT_EQ(dash.ax, Cos(dash.angle) / 16);
    EXPECT_EQ(dash.ay, Sin(dash.angle) / 16);
    EXPECT_EQ(EnemyCircles(), 1);
    const int32_t x0 = dash.x;
    Step(58);
    EXPECT_EQ(pool.Record(kSlot).x, x0 + Cos(dash.angle) / 16);

    // 66: an epicycle about the centre, hittable until age 512, folding away up to age 532.
    EnemyRecord e = Spawn(66, 0, 0, 3);
    e.state = 40;
    Place(e, kHard);
    for (int32_t age = 0; age < 532; ++age) {
        Step(66);
        const EnemyRecord& r = pool.Record(kSlot);
        ASSERT_EQ(r.type, 66) << age;
        const int32_t t1 = 3 * age + 40, t2 = -(9 * age) / 2;
        EXPECT_EQ(r.x, 12000 + 28 * Sin(t1) + 16 * Sin(t2)) << age;
        EXPECT_EQ(r.y, 12000 + 28 * Cos(t1) + 16 * Cos(t2)) << age;
        EXPECT_EQ(EnemyCircles(), age <= 512 ? 1 : 0) << age;
    }
    Step(66);
    EXPECT_EQ(pool.Record(kSlot).type, -1);
}

TEST_F(FamilyTest, LooksOfTheFliers) {
    // 66 unfolds from a thin, tall shape over its first 20 frames.
    Place(Spawn(66, 0, 0, 1), kHard);
    Step(66);
    ASSERT_GE(draw.calls.size(), 2u);
    EXPECT_EQ(draw.calls[0].op, "PutCenteredScaled");
    EXPECT_EQ(draw.calls[0].pattern, 1381);
    EXPECT_EQ(draw.calls[1].op, "PutCenteredScaledRop");
    EXPECT_EQ(draw.calls[1].pattern, 1382);
    for (const RecordedDraw& c : {draw.calls[0], draw.calls[1]}) {
        EXPECT_EQ(c.scaleX, 256 - 120);
        EXPECT_EQ(c.scaleY, 256 + 800);
    }

    // 56: the body turns toward the player, the glow with 4 steps a frame.
    Place(Spawn(56, 12000, 6000), kHard);
    Step(56);
    ASSERT_EQ(draw.calls.size(), 2u);
    EXPECT_EQ(draw.calls[0].op, "PutRotatePerspective");
    EXPECT_EQ(draw.calls[0].angle, Direction(0, 16000) + 64);
    EXPECT_EQ(draw.calls[1].pattern, 1370);
    EXPECT_EQ(draw.calls[1].rop, 17);
}

TEST_F(FamilyTest, FliersEndAtTheFieldEdge) {
    // Every flier leaves the pool once past 30000, and is neither drawn nor counted then.
    for (int32_t type : {54, 55, 56, 57, 58, 59}) {
        EnemyRecord r = Spawn(type, 29900, 12000, 50, 0);
        if (type == 54) r.vy = 100;  // not halted by their speed rule
        Place(r, kHard);
        Step(type);
        EXPECT_EQ(pool.Record(kSlot).type, type) << type;
        Step(type);
        Step(type);
        EXPECT_EQ(pool.Record(kSlot).type, -1) << type;
        EXPECT_TRUE(draw.calls.empty()) << type;
    }
}

TEST_F(FamilyTest, CarrierSpawnsFourSatellitesThatBurstWhenItIsGone) {
    EnemyRecord c = Spawn(64, 12000, 8000, 0, 100, 1);
    Place(c, kHard);
    Step(65);
    EXPECT_EQ(CountType(65), 0);
    Step(65);  // its second frame
    ASSERT_EQ(CountType(65), 4);
    std::vector<int32_t> sats;
    for (int32_t i = 0; i < pool.Capacity(); ++i)
        if (pool.Record(i).type == 65) sats.push_back(i);
    for (size_t k = 0; k < 4; ++k) {
        const EnemyRecord& s = pool.Record(sats[k]);
        EXPECT_EQ(s.angle, 64 * static_cast<int32_t>(k));
        EXPECT_EQ(s.param, kSlot);
        EXPECT_EQ(s.state, 1);
        EXPECT_EQ(s.z, 25600);
        EXPECT_EQ(s.hp, 0);
    }
    // They sit below the carrier, so they follow where it stood before its move; state 1 turns
    // them one step back per frame; they never register a circle or count.
    for (int32_t f = 0; f < 40; ++f) {
        const EnemyRecord carrier = pool.Record(kSlot);
        Step(65);
        for (size_t k = 0; k < 4; ++k) {
            const EnemyRecord& s = pool.Record(sats[k]);
            const int32_t t = s.angle - (s.age - 1);
            EXPECT_EQ(s.x, carrier.x + 10 * Cos(t));
            EXPECT_EQ(s.y, carrier.y + 10 * Sin(t));
        }
        EXPECT_EQ(EnemyCircles(), 1);  // the carrier's alone
    }
    // No further satellites in later frames.
    EXPECT_EQ(CountType(65), 4);

    // Destroyed: each satellite becomes 32 debris the next frame, drawing offset, scale y, scale
    // x and then the debris' own angle.
    pool.Remove(kSlot);
    // Only the satellites are left, so the first debris takes the lowest free record.
    for (int32_t i = 0; i < pool.Capacity(); ++i)
        if (pool.Record(i).type != 65) pool.Remove(i);
    const uint64_t before = g_randomState;
    const int32_t offset = RandomBelow(256);
    const int32_t scaleY = RandomBelow(100) + 50;
    const int32_t scaleX = RandomBelow(100) + 50;
    const int32_t a = RandomBelow(256);
    for (int32_t n = 4; n < 4 * 32 * 4; ++n) RandomWide();
    const uint64_t after = g_randomState;
    g_randomState = before;
    Frame();
    EXPECT_EQ(CountType(65), 0);
    EXPECT_EQ(CountType(513), 128);
    EXPECT_EQ(g_randomState, after);
    // The first burst takes the lowest record past the four satellites; the freed satellites'
    // own records fill up later.
    const EnemyRecord& d = pool.Record(4);
    EXPECT_EQ(d.angle, a);
    EXPECT_EQ(d.ax, (Cos(a + offset - 128) + scaleX) / 64);
    EXPECT_EQ(d.ay, (Sin(a - 128) + scaleY) / 64);
}

TEST_F(FamilyTest, SatelliteFireByDifficulty) {
    // Satellites fire straight away from the carrier: every 20 frames on easy, three times per 20
    // frames otherwise.
    for (int32_t d : {kEasy, kHard}) {
        Place(Spawn(64, 12000, 8000, 0, 0, 0), d);
        std::vector<int32_t> ages;
        for (int32_t f = 0; f < 45; ++f) {
            const Volley v = Step(65);
            if (v.shots.empty()) continue;
            ASSERT_EQ(v.shots.size(), 4u);
            for (const Shot& s : v.shots) EXPECT_TRUE(HasSpeed(s, 300));
            ages.push_back(v.age);
        }
        // Ages of the carrier: its satellites take their first turn at its age 2.
        const std::vector<int32_t> hard{6, 10, 14, 26, 30, 34}, easy{14, 34};
        EXPECT_EQ(ages, d == kEasy ? easy : hard);
    }
}

TEST_F(FamilyTest, SceneryEffects) {
    // 60: ROP 13 above the plane, 17 at or below it (as it stood before moving).
    Place(WithZ(Spawn(60, 12000, 12000, 0, 0, 2), 25700, -100), kHard);
    Step(60);
    ASSERT_EQ(draw.calls.size(), 1u);
    EXPECT_EQ(draw.calls[0].pattern, 1396);
    EXPECT_EQ(draw.calls[0].rop, 13);
    Step(60);
    EXPECT_EQ(draw.calls[0].rop, 17);

    // 61: glides to a stop and is gone at age 200, drawn 200 times; no field test.
    EnemyRecord g = Spawn(61, 40000, 12000, 1000, 0, 1);
    Place(g, kHard);
    Step(61);
    EXPECT_EQ(pool.Record(kSlot).vx, 900);
    EXPECT_EQ(pool.Record(kSlot).x, 40900);
    EXPECT_EQ(draw.calls[0].pattern, 1398);
    EXPECT_EQ(Lifetime(g, 400), 201);  // removed in its turn at age 200

    // 62: removed when its depth leaves 6400..30000.
    EnemyRecord s = WithZ(Spawn(62, 12000, 12000), 29000, 500);
    EXPECT_EQ(Lifetime(s, 50), 3);
    s = WithZ(Spawn(62, 12000, 12000), 8000, -800);
    EXPECT_EQ(Lifetime(s, 50), 3);

    // 63: 60 draws from ROP 16 down to 9, then gone.
    Place(Spawn(63, 12000, 12000, 10, 0), kHard);
    std::vector<int32_t> rops;
    for (int32_t f = 0; f < 70 && pool.Record(kSlot).type == 63; ++f) {
        Step(63);
        for (const RecordedDraw& c : draw.calls) rops.push_back(c.rop);
    }
    ASSERT_EQ(rops.size(), 60u);
    EXPECT_EQ(rops.front(), 16);
    EXPECT_EQ(rops.back(), 9);
    EXPECT_EQ(pool.Record(kSlot).type, -1);
}

TEST_F(FamilyTest, TypesWithoutBehaviourOnlyAge) {
    for (int32_t type : {67, 68, 69, 82, 83, 84, 92, 100, 115}) {
        EXPECT_EQ(BehaviourOf(type), nullptr) << type;
        Place(Spawn(type, 12000, 12000, 100, 100), kHard);
        for (int32_t f = 0; f < 5; ++f) Step(type);
        const EnemyRecord& r = pool.Record(kSlot);
        EXPECT_EQ(r.type, type);
        EXPECT_EQ(r.x, 12000);
        EXPECT_EQ(r.age, 5);
        EXPECT_TRUE(draw.calls.empty());
        EXPECT_EQ(EnemyCircles(), 0);
    }
}

}  // namespace

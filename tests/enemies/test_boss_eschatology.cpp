// The ring guardians 1040 to 1042, the plate guardians 1045 and 1065 and their laser parts, with
// their death sequences, in a pool of their own.
#include <gtest/gtest.h>

#include <initializer_list>
#include <vector>

#include "game/enemies/boss.h"
#include "game/enemies/boss_eschatology.h"
#include "tests/enemies/boss_fixture.h"

namespace {

constexpr int32_t kFiller = 1054;  // a type that only ages: stands in for other records

// Most tests here set a record's clocks to a chosen age, run one frame and check what came of it,
// rather than playing the fight up to that point. A clock is one higher after the frame than the
// value it was set to, unless the frame resets it.
class EschatologyBosses : public BossTest {
protected:
    // A record as a schedule line hands it over.
    int32_t Add(int32_t type, int32_t x = 12000, int32_t y = 7000, int32_t z = 25600, int32_t hp = 1600,
                int32_t group = 0) {
        EnemyRecord r = kFreeRecord;
        r.type = type;
        r.x = x;
        r.y = y;
        r.z = z;
        r.hp = hp;
        r.group = group;
        pool.AddRecord(r);
        // The index is looked up by type, so with several records of one type it need not be that
        // of the new one.
        return FindType(type);
    }
    // A laser part with its parent and its point in the cycle.
    int32_t AddPart(int32_t parent, int32_t state, int32_t age = 0, int32_t x = 12000, int32_t y = 7000) {
        EnemyRecord r = kFreeRecord;
        r.type = 1046;
        r.x = x;
        r.y = y;
        r.z = 25600;
        r.hp = 100;
        r.param = parent;
        r.state = state;
        // Both clocks start equal; a test that needs them apart sets the counter afterwards.
        r.age = r.counter = age;
        pool.AddRecord(r);
        // Several parts can be in the pool at once, so parent, state and age are compared too. Of
        // several equal matches the one with the highest index is returned, and -1 if there is
        // none.
        for (int32_t i = pool.Capacity() - 1; i >= 0; --i) {
            const EnemyRecord& p = pool.Record(i);
            if (p.type == 1046 && p.param == parent && p.state == state && p.age == age) return i;
        }
        return -1;
    }
};

// ---- Ring guardians ----

TEST_F(EschatologyBosses, GuardianVolleysByVariantAndDifficulty) {
    struct Case {
        int32_t type;
        int32_t difficult;
        int32_t perVolley;
    };
    // A guardian has eight pieces, so 8, 16 and 24 bullets are one, two and three for each piece.
    // Settings 0 and 1 give 8, and from 2 on 1041 fires fewer than the other two.
    const Case cases[] = {{1040, 0, 8},  {1041, 1, 8},  {1042, 1, 8},
                          {1040, 2, 24}, {1041, 2, 16}, {1042, 5, 24}};
    for (const Case& c : cases) {
        g_config.difficult = c.difficult;
        pool.Init();
        const int32_t g = Add(c.type);
        for (int32_t age : {155, 159, 160, 161, 164, 165, 1995}) {
            // Takes away the bullets of the age before, so that each age is counted alone.
            RemoveAllBut(g);
            pool.Record(g).age = pool.Record(g).counter = age;
            Frame();
            // Of the listed ages 160, 165 and 1995 fire: 155 is a multiple of 5 but too early, and
            // 161 and 164 lie between two volleys.
            const int32_t expected = age >= 160 && age % 5 == 0 ? c.perVolley : 0;
            EXPECT_EQ(Fresh({256}), expected) << c.type << " at " << age << " on " << c.difficult;
        }
        // Only the volley of age 1995 is left to look at here. Its bullets carry the type of their
        // shooter in param.
        for (int32_t i = 0; i < pool.Capacity(); ++i) {
            if (pool.Record(i).type == 256) {
                EXPECT_EQ(pool.Record(i).param, c.type);
            }
        }
    }
}

TEST_F(EschatologyBosses, PieceZeroSitsBelowTheBodyAndFiresStraightDown) {
    g_config.difficult = 1;
    const int32_t g = Add(1040);
    EnemyRecord& r = pool.Record(g);
    r.age = r.counter = 160;
    r.angle = 1;  // the turn of age 160 takes it to 0
    Frame();
    EXPECT_EQ(r.angle, 0);
    const RecordedDraw piece = draw.WithPattern(1388).at(0);
    // Positions are hundredths of a pixel: x 12000 is drawn at 120, and y 7000 + 4864 = 11864 is
    // cut down to 118.
    EXPECT_EQ(piece.x, 120);
    EXPECT_EQ(piece.y, 118);  // 48.64 pixels below the body at 70
    // The guardian is alone in the pool, so its first bullet lands in the slot right after it.
    const EnemyRecord& first = pool.Record(g + 1);
    EXPECT_EQ(first.type, 256);
    // A full turn is 256, so 64 is a quarter turn. As y grows downwards, that is straight down: no
    // vx, and the whole speed of 250 in vy.
    EXPECT_EQ(first.angle, 64);
    EXPECT_EQ(first.vx, 0);
    EXPECT_EQ(first.vy, 250);
    EXPECT_EQ(first.x, 12000);
}

TEST_F(EschatologyBosses, TheRingTurnsFasterMidwayAndReversesEvery160Frames) {
    struct Case {
        int32_t age;
        int32_t turn;
    };
    // The rows fit a cycle of 320 frames in two halves of 160. With c as the age within its half,
    // the step is 1 + min(c, 160 - c) / 20: 79 gives 1 + 3 = 4, 80 gives 5, 81 gives 4 again. The
    // second half has the same steps with a minus sign. Age 1999 is 79 frames into its cycle and
    // so turns by 4.
    const Case cases[] = {{0, 1},   {19, 1},   {20, 2},   {60, 4},   {79, 4},   {80, 5},  {81, 4},  {100, 4},
                          {159, 1}, {160, -1}, {179, -1}, {240, -5}, {319, -1}, {320, 1}, {1999, 4}};
    const int32_t g = Add(1040);
    for (const Case& c : cases) {
        RemoveAllBut(g);
        EnemyRecord& r = pool.Record(g);
        r.age = r.counter = c.age;
        // Far enough from 0 and 256 that a step of up to 5 either way cannot wrap, so a plain
        // difference is enough below.
        r.angle = 100;
        Frame();
        EXPECT_EQ(r.angle - 100, c.turn) << "age " << c.age;
        // The state holds the direction of the turn, 1 or -1.
        EXPECT_EQ(r.state, c.turn > 0 ? 1 : -1) << "age " << c.age;
    }
}

TEST_F(EschatologyBosses, GuardianZoomsInAndCanBeHitOnlyFromAge161) {
    struct Case {
        int32_t age;
        int32_t depth;  // of the body
    };
    // The depth falls by 6 a frame from 376 to 136 at age 40, then rises by 3 a frame to 256 at
    // age 80: 376 - 6 * 39 = 142, and 136 + 3 * 39 = 253. From there on it stays.
    const Case cases[] = {{0, 376},  {39, 142},  {40, 136},  {79, 253},
                          {80, 256}, {160, 256}, {161, 256}, {1999, 256}};
    const int32_t g = Add(1042);
    for (const Case& c : cases) {
        RemoveAllBut(g);
        pool.Record(g).age = pool.Record(g).counter = c.age;
        const FrameResult f = Frame();
        const auto body = draw.Of("PutPerspectiveRop");
        ASSERT_EQ(body.size(), 1u);
        EXPECT_EQ(body[0].pattern, 1387);
        EXPECT_EQ(body[0].priority, c.depth) << "age " << c.age;
        // Pattern 1395 is the last of the eight pieces, 1388 + 7; it lies 2 behind the body in
        // depth.
        EXPECT_EQ(draw.WithPattern(1395).at(0).priority, c.depth + 2);
        const int32_t circles = c.age > 160 ? 1 : 0;
        EXPECT_EQ(hits.enemyList->count, circles) << "age " << c.age;
        if (circles) {
            EXPECT_EQ(hits.enemyList->radius[0], 6000);
        }
        EXPECT_GE(f.pressure, 1) << "counted before it can be hit too";
        EXPECT_EQ(Draws(768), 1);
    }
}

TEST_F(EschatologyBosses, Guardian1041TurnsThePiecesOfStateOneRecords) {
    g_config.difficult = 1;
    const int32_t g = Add(1041);
    // Piece k goes by the state of pool record k, so the guardian has to be in slot 0 and the
    // fillers in 1 to 7. Only record 3 gets state 1, which adds half a turn, 128, to piece 3.
    ASSERT_EQ(g, 0);
    for (int32_t k = 1; k < 8; ++k) {
        Add(kFiller, 0, 0);
        pool.Record(k).state = k == 3 ? 1 : 0;
    }
    EnemyRecord& r = pool.Record(g);
    r.age = r.counter = 165;  // the second half: the guardian's own state is -1
    r.angle = 11;             // 10 after the turn
    Frame();
    for (int32_t k = 0; k < 8; ++k) {
        // Slots 0 to 7 are taken, so the eight bullets follow from 8 on, in the order of the
        // pieces.
        const EnemyRecord& b = pool.Record(8 + k);
        ASSERT_EQ(b.type, 256);
        // With state -1 the pieces run backwards, 32 apart: piece 0 gets -10, which is 246 after
        // the mask, and piece 3 gets -10 - 96 + 128 = 22.
        const int32_t expected = (-10 - 32 * k + (k == 3 ? 128 : 0)) & 255;
        EXPECT_EQ(b.angle & 255, expected) << "piece " << k;
    }
}

TEST_F(EschatologyBosses, AtAge2000TheGuardianGoesWithoutScoreOrTime) {
    const int32_t g = Add(1041, 12000, 7000, 25600, 1800, 2);
    // The guardian was counted in group 2 when it was added; leaving has to take it out again, as
    // checked below.
    ASSERT_EQ(flags.GetCount(2), 1);
    EnemyRecord& r = pool.Record(g);
    r.age = r.counter = 2000;
    const FrameResult f = Frame();
    // The change to the death type comes in the same frame, and the age starts over from 0 and is
    // counted up once, hence 1.
    EXPECT_EQ(r.type, 1141);
    EXPECT_EQ(r.age, 1);
    EXPECT_EQ(r.counter, 2001);  // the life's counter goes on
    EXPECT_EQ(flags.GetCount(2), 0);
    EXPECT_EQ(f.score, 0);
    // -25 is the ordinary loss of time in a frame, so the guardian's going has added nothing.
    EXPECT_EQ(f.timeDelta, -25);
    EXPECT_EQ(f.kills, 0);
    EXPECT_EQ(pool.sounds, std::vector<int32_t>{1});
    EXPECT_EQ(CountType(897), 1) << "the pop-up is shown all the same";
}

TEST_F(EschatologyBosses, AGuardianLeftAloneLeavesThePoolOnIts2221stFrame) {
    g_config.difficult = 0;
    const int32_t g = Add(1040);
    int32_t frames = 0;
    while (pool.Record(g).type != -1 && frames < 3000) {
        const FrameResult f = Frame();
        ++frames;
        if (pool.Record(g).type == 1140) {
            EXPECT_EQ(f.timeDelta, -25) << "frame " << frames;
        }
    }
    // Ages 0 to 2000 take 2001 frames, and the last of them leaves the death sequence at age 1.
    // Ages 1 to 220 of the sequence take 220 more.
    EXPECT_EQ(frames, 2221);
}

TEST_F(EschatologyBosses, GuardianDeathLeavesPressureAndTimeAlone) {
    const int32_t g = Add(1142);
    pool.Record(g).angle = -3;
    int32_t frames = 0;
    bool burst = false;
    while (pool.Record(g).type == 1142 && frames < 400) {
        const int32_t a = pool.Record(g).age;
        const FrameResult f = Frame();
        ++frames;
        EXPECT_EQ(f.pressure, 0) << "A " << a;
        EXPECT_EQ(f.timeDelta, -25) << "A " << a;
        // Gathered over the whole run, as the test asks only that the burst comes at some point
        // and not at which age.
        burst = burst || CountType(899) > 0;
        if (a < 220) {
            EXPECT_EQ(Draws(1387), 1) << "A " << a;
            EXPECT_EQ(Draws(1288), a >= 180 ? 1 : 0) << "A " << a;
        } else {
            EXPECT_EQ(Draws(1387) + Draws(1288) + Draws(1388), 0) << "freed without a draw";
        }
    }
    // Ages 0 to 219 are drawn, and the frame at age 220 frees the record.
    EXPECT_EQ(frames, 221);
    EXPECT_TRUE(burst);
    EXPECT_EQ(pool.Record(g).type, -1);
}

TEST_F(EschatologyBosses, ANearerGuardianDeathStopsDrawingAtTheViewer) {
    struct Case {
        int32_t age;
        int32_t bodies;
        int32_t pieces;
    };
    // At z 10000 the guardian starts at depth 100 instead of 256. The body is drawn for the last
    // time at age 99, the pieces one frame later.
    const Case cases[] = {{0, 1, 8}, {99, 1, 8}, {100, 0, 8}, {101, 0, 0}, {150, 0, 0}};
    const int32_t g = Add(1140, 12000, 7000, 10000);
    for (const Case& c : cases) {
        RemoveAllBut(g);
        pool.Record(g).age = c.age;
        Frame();
        EXPECT_EQ(Draws(1387), c.bodies) << "A " << c.age;
        int32_t pieces = 0;
        for (int32_t k = 0; k < 8; ++k) pieces += Draws(1388 + k);
        EXPECT_EQ(pieces, c.pieces) << "A " << c.age;
    }
}

// ---- Plate guardians ----

class PlateGuardian : public EschatologyBosses {
protected:
    int32_t AddBoss(int32_t type) {
        // The zeros are not where the boss ends up: 1045 takes its own place, with y 7000.
        pool.AddBoss(0, 0, type, 0);
        return FindType(type);
    }
    // New bullets of the frame run with the boss at the given counter and age.
    int32_t FireAt(int32_t boss, int32_t counter, int32_t age) {
        // The boss has two clocks. The counter picks the attack, while the age times the fans and
        // the look of the plates, so a case has to give both. Other fields, such as the hit
        // points, carry over from call to call.
        RemoveAllBut(boss);
        EnemyRecord& r = pool.Record(boss);
        r.counter = counter;
        r.age = age;
        Frame();
        return Fresh({256, 259});
    }
};

TEST_F(PlateGuardian, AssemblesUnhittableUntilAge81) {
    const int32_t b = AddBoss(1045);
    EXPECT_EQ(pool.Record(b).y, 7000);
    EXPECT_EQ(pool.Record(b).hp, 20000);
    for (int32_t a = 0; a <= 80; ++a) {
        const FrameResult f = Frame();
        EXPECT_EQ(hits.enemyList->count, 0) << "A " << a;
        EXPECT_EQ(f.pressure, 1);
        EXPECT_EQ(Draws(771), 1);
    }
    // This frame runs at age 81, the first in which the boss can be hit.
    Frame();
    ASSERT_EQ(hits.enemyList->count, 1);
    EXPECT_EQ(hits.enemyList->x[0], 12000);
    // The circle lies 2500, or 25 pixels, above the y of 7000 that the record started with.
    EXPECT_EQ(hits.enemyList->y[0], 4500);
    EXPECT_EQ(hits.enemyList->radius[0], 6000);
}

TEST_F(PlateGuardian, AssemblyPiecesFadeInByTheirTable) {
    struct Case {
        int32_t age;
        int32_t pattern;
        int32_t rop;  // -1: drawn plain
        int32_t priority;
    };
    // The rows sample the fade at its steps. A new piece is on show every 5 frames: 1402 at 0,
    // 1403 at 5, 1404 at 10, 1405 at 15 and 1410 at 20. Later rows have 1410, 1405 and 1402 again
    // in the opposite order, at 51, 53 and 62.
    const Case cases[] = {
        {0, 1402, 17, 249},  {1, 1402, 17, 249},  {2, 1402, 15, 249},  {4, 1402, 11, 249},
        {5, 1403, 17, 250},  {6, 1403, 11, 250},  {9, 1403, 9, 250},   {10, 1404, 13, 251},
        {11, 1404, 11, 251}, {15, 1405, 13, 252}, {20, 1410, 13, 253}, {24, 1410, 9, 253},
        {25, 1410, 17, 253}, {25, 1396, -1, 254}, {45, 1396, -1, 254}, {51, 1410, 10, 253},
        {53, 1405, 9, 252},  {53, 1397, -1, 244}, {62, 1402, 9, 249},  {80, 1402, 17, 249},
        {80, 1400, -1, 247},
    };
    const int32_t b = AddBoss(1045);
    for (const Case& c : cases) {
        pool.Record(b).age = c.age;
        Frame();
        const auto d = draw.WithPattern(c.pattern);
        ASSERT_EQ(d.size(), 1u) << "A " << c.age << " pattern " << c.pattern;
        EXPECT_EQ(d[0].rop, c.rop) << "A " << c.age;
        EXPECT_EQ(d[0].priority, c.priority) << "A " << c.age;
    }
    pool.Record(b).age = 45;
    Frame();
    EXPECT_EQ(Draws(1410), 0) << "only the top plate between 40 and 50";
}

TEST_F(PlateGuardian, MainFormFlashesEachPieceInTurn) {
    const int32_t b = AddBoss(1045);
    struct Case {
        int32_t age;
        int32_t pattern;
        int32_t rop;
    };
    // c = age % 40: the first half shows pieces 0 to 3, the second 4 to 7.
    const Case cases[] = {{120, 1402, 19}, {124, 1402, 11}, {125, 1402, 17}, {125, 1403, 19},
                          {139, 1405, 11}, {140, 1406, 19}, {159, 1409, 11}, {159, 1406, 17}};
    for (const Case& c : cases) {
        pool.Record(b).age = c.age;
        // Held at one value, so that only the age differs between the rows.
        pool.Record(b).counter = 100;
        Frame();
        const auto d = draw.WithPattern(c.pattern);
        ASSERT_EQ(d.size(), 1u) << "A " << c.age;
        EXPECT_EQ(d[0].rop, c.rop) << "A " << c.age;
    }
}

TEST_F(PlateGuardian, Boss1045FireWindowsByDifficulty) {
    struct Case {
        int32_t difficult;
        int32_t counter;
        int32_t age;
        int32_t bullets;
    };
    // The rows with 0 bullets matter as much as the others, as they pin the rhythm and the ends of
    // each window. Counter 168 is 12 * 14 and fires on setting 1 but is no multiple of 9; 162 is 9
    // * 18 and fires on setting 2. 396 is 9 * 44, and 405, the next multiple, already lies outside
    // the spray.
    const Case cases[] = {
        // The spray: multiples of 12 easy, of 9 hard.
        {1, 161, 200, 0},
        {1, 168, 200, 20},
        {1, 180, 200, 20},
        {1, 171, 200, 0},
        {2, 162, 200, 20},
        {2, 168, 200, 0},
        {2, 396, 200, 20},
        {2, 405, 200, 0},
        // The curtain of six pairs.
        {1, 441, 200, 12},
        {1, 448, 200, 0},
        {2, 448, 200, 12},
        {2, 799, 200, 0},
        // The fans, timed by the age: 40 and 20 easy, 30 and 15 hard.
        {1, 900, 120, 18},
        {1, 900, 140, 18},
        {1, 900, 135, 0},
        {2, 900, 120, 18},
        {2, 900, 135, 18},
        {2, 900, 140, 0},
        {2, 1200, 120, 0},
        // The turning crosses.
        {1, 1245, 200, 8},
        {2, 1245, 200, 12},
        {2, 1246, 200, 0},
        {1, 1600, 200, 8},
        {2, 1645, 200, 12},
        {2, 1640, 200, 0},
        {2, 2000, 200, 0},
        // Aimed pairs.
        {1, 2046, 200, 4},
        {2, 2046, 200, 6},
        {2, 2047, 200, 0},
        {2, 2805, 200, 0},
        // The final phase fires every frame.
        {1, 6080, 200, 4},
        {2, 6399, 200, 4},
        {2, 6040, 200, 0},
    };
    const int32_t b = AddBoss(1045);
    for (const Case& c : cases) {
        // Has to be set before FireAt, whose frame reads it.
        g_config.difficult = c.difficult;
        EXPECT_EQ(FireAt(b, c.counter, c.age), c.bullets)
            << "C " << c.counter << " A " << c.age << " on " << c.difficult;
    }
}

TEST_F(PlateGuardian, TheLoopsGoBackTo200And6040) {
    const int32_t b = AddBoss(1045);
    EnemyRecord& r = pool.Record(b);
    // The jump comes before the frame's count: 2880 goes back to 200 and leaves the frame as 201,
    // and 6400 leaves it as 6041.
    for (auto [from, to] : {std::pair{2880, 201}, std::pair{6400, 6041}}) {
        r.counter = from;
        r.age = 300;
        Frame();
        EXPECT_EQ(r.counter, to);
    }
    const int32_t o = AddBoss(1065);
    pool.Record(o).counter = 2440;
    pool.Record(o).age = 300;
    Frame();
    EXPECT_EQ(pool.Record(o).counter, 201);
}

TEST_F(PlateGuardian, OrbsCharge) {
    struct Case {
        int32_t type;
        int32_t counter;
        int32_t orbs267;
        int32_t orbs268;
    };
    const Case cases[] = {{1045, 2040, 0, 0}, {1045, 2080, 1, 0}, {1045, 2240, 1, 0}, {1045, 2800, 0, 0},
                          {1065, 2040, 0, 2}, {1065, 2048, 0, 2}, {1065, 2044, 0, 0}, {1065, 2440, 0, 0}};
    for (const Case& c : cases) {
        // A new pool for each row, so that the orbs of the row before are not counted.
        pool.Init();
        const int32_t b = AddBoss(c.type);
        FireAt(b, c.counter, 300);
        EXPECT_EQ(CountType(267), c.orbs267) << c.type << " at " << c.counter;
        EXPECT_EQ(CountType(268), c.orbs268) << c.type << " at " << c.counter;
    }
}

TEST_F(PlateGuardian, Boss1065FiresAlikeOnEverySetting) {
    struct Case {
        int32_t counter;
        int32_t age;
        int32_t bullets;
    };
    // These rows hold on each of the three settings. The first spray goes by multiples of 8 here:
    // 168 and 176 fire, 180 does not.
    const Case cases[] = {
        {168, 200, 32},  {176, 200, 32}, {180, 200, 0},   {444, 200, 12},  {445, 200, 0},  {900, 120, 18},
        {900, 135, 18},  {900, 140, 0},  {1245, 200, 16}, {1602, 200, 16}, {1605, 200, 0}, {8160, 200, 16},
        {8177, 200, 32}, {8178, 200, 0}, {8398, 200, 48}, {8399, 200, 0},
    };
    const int32_t b = AddBoss(1065);
    for (int32_t d : {0, 1, 2}) {
        g_config.difficult = d;
        for (const Case& c : cases)
            EXPECT_EQ(FireAt(b, c.counter, c.age), c.bullets) << "C " << c.counter << " on " << d;
    }
    g_config.difficult = 1;
    EXPECT_EQ(FireAt(b, 2046, 200), 4) << "the aimed pairs are the one row thinned on an easy setting";
    g_config.difficult = 2;
    EXPECT_EQ(FireAt(b, 2046, 200), 6);
}

TEST_F(PlateGuardian, SixLaserPartsFlyHomeToEachEdge) {
    struct Case {
        int32_t counter;
        int32_t homeX;
        int32_t offsetY;
        int32_t angle;
    };
    // At 1240 the parts go to the right edge and face left, 128 being half a turn. At 1640 they go
    // to the left edge and face right, 8 pixels lower, so the two sets of beams do not run along
    // the same lines.
    const Case cases[] = {{1240, 24000, 0, 128}, {1640, 0, 800, 0}};
    for (const Case& c : cases) {
        pool.Init();
        const int32_t b = AddBoss(1045);
        FireAt(b, c.counter, 300);
        std::vector<int32_t> parts;
        for (int32_t i = 0; i < pool.Capacity(); ++i)
            if (pool.Record(i).type == 1046) parts.push_back(i);
        ASSERT_EQ(parts.size(), 6u);
        for (size_t k = 0; k < parts.size(); ++k) {
            const EnemyRecord& p = pool.Record(parts[k]);
            // While a part flies home, ax and ay hold the place it is heading for and not an
            // acceleration.
            EXPECT_EQ(p.ax, c.homeX);
            EXPECT_EQ(p.ay, 4500 * static_cast<int32_t>(k) + c.offsetY);
            EXPECT_EQ(p.angle, c.angle);
            EXPECT_EQ(p.param, b);
            EXPECT_EQ(p.state, 0);
            EXPECT_EQ(p.maxHp, 100);
        }
        // The parts took their first turn in the frame that made them, so 39 more bring them to
        // age 40.
        for (int32_t n = 0; n < 39; ++n) Frame();
        for (size_t k = 0; k < parts.size(); ++k) {
            const EnemyRecord& p = pool.Record(parts[k]);
            EXPECT_EQ(p.age, 40);
            // Within one pixel, as the flight need not end exactly on its goal.
            EXPECT_NEAR(p.x, c.homeX, 100) << "part " << k;
            EXPECT_NEAR(p.y, 4500 * static_cast<int32_t>(k) + c.offsetY, 100) << "part " << k;
        }
    }
}

TEST_F(PlateGuardian, FinalPhaseCancelsTheBulletsAndBurstsTheEdgeParts) {
    // A part before the boss in the pool, the boss, then parts of both kinds and a bullet after it.
    const int32_t before = AddPart(1, 0, 50);
    // The slots matter here, since records take their turns in pool order. The part names slot 1
    // as its parent before the boss is there, so the boss has to land in exactly that slot.
    ASSERT_EQ(before, 0);
    const int32_t b = AddBoss(1045);
    ASSERT_EQ(b, 1);
    const int32_t after = AddPart(b, 0, 50);
    // State 1 marks the kind of part that stays as long as its parent has hit points, whatever the
    // parent's counter says.
    const int32_t keeps = AddPart(b, 1, 50);
    EnemyRecord bullet = kFreeRecord;
    bullet.type = 256;
    bullet.x = 12000;
    bullet.y = 15000;
    bullet.z = 25600;
    pool.AddRecord(bullet);
    EnemyRecord& r = pool.Record(b);
    r.age = 400;
    r.counter = 1300;
    // One below the 6000 that sends the boss to its final phase.
    r.hp = 5999;
    Frame();
    // The counter jumps from 1300 to 6000 and is then counted up by the frame.
    EXPECT_EQ(r.counter, 6001);
    EXPECT_EQ(CountType(256), 0);
    EXPECT_EQ(CountType(265), 1) << "the bullet turned into its cancel flash";
    EXPECT_EQ(pool.Record(before).type, 1046) << "it saw the boss before the jump";
    // This part comes after the boss in the pool, so it reads the new counter in the same frame
    // and bursts at once.
    EXPECT_EQ(pool.Record(after).type, 1146);
    EXPECT_EQ(pool.Record(keeps).type, 1046);
    Frame();
    // The part in slot 0 reads the counter one frame later than the one behind the boss.
    EXPECT_EQ(pool.Record(before).type, 1146);
    EXPECT_NE(pool.Record(after).type, 1146) << "freed";
    EXPECT_EQ(pool.Record(keeps).type, 1046);
    // The first volley of the final phase 80 frames after the jump.
    int32_t frames = 2;
    // The count starts at 2 for the two frames already run, which left the counter at 6002. It
    // reads 6080 after 80 frames, and the frame that follows runs at 6080 and fires.
    while (r.counter != 6080 && frames < 200) {
        Frame();
        ++frames;
    }
    EXPECT_EQ(frames, 80);
    Frame();
    int32_t bullets = 0;
    for (int32_t i = 0; i < pool.Capacity(); ++i) {
        const EnemyRecord& x = pool.Record(i);
        // The param and the age of 1 pick out the bullets this boss fired in the last frame.
        bullets += x.type == 256 && x.param == 1045 && x.age == 1;
    }
    EXPECT_EQ(bullets, 4);
    EXPECT_EQ(CountType(1046), 1 + 6) << "the kept part and the six of the final phase";
    // Below 6000 again later: no second jump.
    r.counter = 6300;
    Frame();
    EXPECT_EQ(r.counter, 6301);
}

TEST_F(PlateGuardian, Boss1065JumpsTo8000AndLoopsThere) {
    const int32_t b = AddBoss(1065);
    EnemyRecord& r = pool.Record(b);
    r.age = 400;
    r.counter = 3999;
    r.hp = 5000;
    Frame();
    // Taken to 8000 and counted up once, as the loop from 8400 is further down.
    EXPECT_EQ(r.counter, 8001);
    r.counter = 8080;
    Frame();
    // Unlike the six parts of 1045, eight come here, and they are of type 1066.
    EXPECT_EQ(CountType(1066), 8);
    r.counter = 8400;
    Frame();
    EXPECT_EQ(r.counter, 8001);
}

TEST_F(PlateGuardian, DeathFreezesTheClockFor601FramesThenEndsTheFight) {
    const int32_t b = AddBoss(1045);
    pool.Record(b).age = 300;
    // The damage equals the full 20000 hit points, so this one hit turns the boss into its death
    // type.
    pool.Damage(b, 0, 20000, 1);
    ASSERT_EQ(pool.Record(b).type, 1145);
    int32_t frames = 0;
    FrameResult last{};
    while (pool.Record(b).type == 1145 && frames < 700) {
        last = Frame();
        ++frames;
        // A 0 in place of the usual -25 is what holds the clock.
        EXPECT_EQ(last.timeDelta, 0) << "frame " << frames;
        // The frame that frees the record is left out, as it gives the pressure of -200 checked
        // after the loop.
        if (pool.Record(b).type == 1145) {
            EXPECT_GE(last.pressure, 0) << "frame " << frames;
        }
    }
    // Ages 0 to 600, the last of which frees the record.
    EXPECT_EQ(frames, 601);
    EXPECT_EQ(last.pressure, -200);
    EXPECT_EQ(CountType(127), 0) << "only 1165 throws chains";
}

TEST_F(PlateGuardian, DeathLayersPeelOffAndFlash) {
    struct Case {
        int32_t age;
        int32_t pattern;
        int32_t count;
        int32_t scale;  // of the first draw, -1 when none
    };
    // Each of the layers 1406 to 1410 has 80 frames. It rests at 256 and grows by 10 a frame in
    // the last 11: age 69 gives 266, age 79 gives 366, and at 80 the layer is gone and 1407 rests.
    // The closing flash 1256 grows by 12 a frame, from 136 at 406 to 136 + 13 * 12 = 292 at 419.
    const Case cases[] = {
        {0, 1410, 1, 256},  {0, 1406, 1, 256},   {68, 1406, 1, 256},  {69, 1406, 1, 266}, {79, 1406, 1, 366},
        {80, 1406, 0, -1},  {80, 1407, 1, 256},  {399, 1410, 1, 366}, {324, 1288, 0, -1}, {325, 1256, 1, 316},
        {400, 1410, 0, -1}, {406, 1256, 1, 136}, {419, 1256, 1, 292}, {420, 1256, 0, -1},
    };
    const int32_t b = AddBoss(1045);
    // Set by hand, which starts the sequence without going through the damage.
    pool.Record(b).type = 1145;
    for (const Case& c : cases) {
        RemoveAllBut(b);
        pool.Record(b).age = c.age;
        Frame();
        const auto d = draw.WithPattern(c.pattern);
        EXPECT_EQ(static_cast<int32_t>(d.size()), c.count) << "A " << c.age << " pattern " << c.pattern;
        if (!d.empty()) {
            EXPECT_EQ(d[0].scaleX, c.scale) << "A " << c.age << " pattern " << c.pattern;
        }
    }
}

TEST_F(PlateGuardian, DeathDrawsNoRandomNumberOnceItsLayersAreGone) {
    const int32_t b = AddBoss(1045);
    pool.Record(b).type = 1145;
    pool.Record(b).age = 420;
    // One random number drawn here would shift those that later code gets from the same state, so
    // the state itself is compared and not only the picture.
    const uint64_t before = g_randomState;
    for (int32_t a = 420; a < 600; ++a) {
        const FrameResult f = Frame();
        EXPECT_EQ(f.timeDelta, 0);
    }
    EXPECT_EQ(g_randomState, before);
    EXPECT_TRUE(draw.calls.empty());
    // The last frame ran at age 599; the record is freed by the next one, at age 600.
    EXPECT_EQ(pool.Record(b).type, 1145);
}

TEST_F(PlateGuardian, Death1165ThrowsChainsEvery15Frames) {
    const int32_t b = AddBoss(1065);
    pool.Record(b).type = 1165;
    struct Case {
        int32_t age;
        int32_t chains;
        int32_t glides;
    };
    // Chains come at multiples of 15, so 399 has none, and age 400 throws 16 at once. The glides
    // keep a rhythm of their own: 14 has one and 15 has none.
    const Case cases[] = {{0, 1, 1},  {1, 0, 0},   {14, 0, 1},  {15, 1, 0},
                          {30, 1, 1}, {399, 0, 0}, {400, 16, 0}};
    for (const Case& c : cases) {
        RemoveAllBut(b);
        pool.Record(b).age = c.age;
        Frame();
        EXPECT_EQ(CountType(127), c.chains) << "A " << c.age;
        EXPECT_EQ(CountType(266), c.glides) << "A " << c.age;
    }
    // Age 15 throws a single chain into an otherwise empty pool, so the lookup by type can only
    // find that one.
    RemoveAllBut(b);
    pool.Record(b).age = 15;
    Frame();
    const EnemyRecord& chain = pool.Record(FindType(127));
    // The chain keeps its origin in ax, ay and az: the middle of the boss's hit circle, 100 in
    // front of the play plane at 25600.
    EXPECT_EQ(chain.ax, 12000);
    EXPECT_EQ(chain.ay, 4500);
    EXPECT_EQ(chain.az, 25500);
    EXPECT_EQ(chain.vz, 50);
}

// ---- Laser parts ----

class LaserPart : public EschatologyBosses {
protected:
    void SetUp() override {
        EschatologyBosses::SetUp();
        // A parent that only ages, alive and in its loop.
        parent = Add(kFiller, 0, 0, 25600, 1000);
    }
    int32_t parent = -1;
};

TEST_F(LaserPart, ChargesFiresElevenBlastsAFrameAndFalls) {
    // Age 39 is the last frame before the charge, so the loop below sees each sound start and
    // stop.
    const int32_t p = AddPart(parent, 0, 39, 0, 5000);
    // Home is where the part already is, so it does not drift before it falls.
    pool.Record(p).ax = 0;
    pool.Record(p).ay = 5000;
    pool.ClearSounds();
    std::vector<RecordedSound> expected;
    for (int32_t a = 39; a < 330; ++a) {
        const FrameResult f = Frame();
        const int32_t glows = CountType(514);
        EXPECT_EQ(hits.enemyList->count, 0) << "a part cannot be hit";
        EXPECT_EQ(f.pressure, 1);
        const int32_t blasts = Fresh({258});
        // Ages 120 to 319 fire, 200 frames in all. From 320 on the part falls.
        EXPECT_EQ(blasts, a >= 120 && a < 320 ? 11 : 0) << "A " << a;
        if (a >= 40 && a < 120) {
            EXPECT_GT(glows, 0) << "A " << a;
        }
        for (int32_t i = 0; i < pool.Capacity(); ++i) {
            // Taken out after each frame, so that the count of glows covers only the frame just
            // run.
            if (pool.Record(i).type == 514 || pool.Record(i).type == 258) pool.Remove(i);
        }
    }
    // Four commands for the whole cycle: each loop is started once and stopped once, and not sent
    // again in each frame.
    expected = {{"Loop", 17}, {"Stop", 17}, {"Loop", 15}, {"Stop", 15}};
    EXPECT_EQ(pool.soundLog, expected);
    EXPECT_EQ(pool.Record(p).x, 0) << "it hung still until it fell";
    EXPECT_GT(pool.Record(p).y, 5000);
    // ay held the home y of 5000 until now; for the fall it becomes the acceleration.
    EXPECT_EQ(pool.Record(p).ay, 20);
}

TEST_F(LaserPart, GlowsPerChargeFrame) {
    const int32_t p = AddPart(parent, 0, 60);
    Frame();
    EXPECT_EQ(Fresh({514}), 4) << "two pairs of converging glows";
    (void)p;
}

TEST_F(LaserPart, BlastsLie25PixelsApartAlongTheBeam) {
    const int32_t p = AddPart(parent, 0, 150, 0, 5000);
    pool.Record(p).counter = 157;
    Frame();
    std::vector<int32_t> xs;
    for (int32_t i = 0; i < pool.Capacity(); ++i) {
        const EnemyRecord& b = pool.Record(i);
        if (b.type != 258) continue;
        xs.push_back(b.x);
        EXPECT_EQ(b.y, 5000);
        // The blast nearest to the part has 8 added to its state, 13 against the 5 of the others.
        EXPECT_EQ(b.state, b.x == 2560 ? 5 + 8 : 5);
    }
    ASSERT_EQ(xs.size(), 11u);
    // The beam starts one step away from the part and reaches 11 * 2560 = 28160. The blasts come
    // in pool order, nearest first.
    for (size_t i = 0; i < xs.size(); ++i) EXPECT_EQ(xs[i], 2560 * static_cast<int32_t>(i + 1));
    struct Case {
        int32_t x;
        int32_t y;
        int32_t blasts;
    };
    // The part fires only while it is itself within -8000 to 30000, both ends included. The beam
    // is not cut blast by blast: at 30000, 25000 it points down and out of the field, and still
    // has its 11.
    const Case cases[] = {
        {-8001, 5000, 0}, {-8000, 5000, 11}, {5000, -8001, 0}, {30000, 25000, 11}, {30001, 5000, 0}};
    for (const Case& c : cases) {
        RemoveAllBut(parent);
        const int32_t q = AddPart(parent, 0, 150, c.x, c.y);
        pool.Record(q).angle = 64;
        Frame();
        EXPECT_EQ(CountType(258), c.blasts) << c.x << ", " << c.y;
    }
}

TEST_F(LaserPart, FreedOnceItHasFallenOut) {
    // The limit is exact: a part at y 26000 is freed without a draw, one at 25999 still has its
    // frame.
    for (auto [y, stays] : {std::pair{25999, true}, std::pair{26000, false}}) {
        RemoveAllBut(parent);
        const int32_t p = AddPart(parent, 0, 400, 12000, y);
        // No speed of its own, so the frame starts from just the y given.
        pool.Record(p).vy = 0;
        Frame();
        EXPECT_EQ(pool.Record(p).type == 1046, stays) << y;
        EXPECT_EQ(Draws(1382), stays ? 1 : 0) << y;
    }
}

TEST_F(LaserPart, BurstsByItsParent) {
    struct Case {
        int32_t state;
        int32_t parentHp;
        int32_t parentCounter;
        int32_t param;  // -2: the parent record
        bool bursts;
    };
    // State 1 goes by the parent's hit points alone and outlives a counter of 6000. State 0 goes
    // by the counter alone, bursting from 3000 on, and outlives a parent with no hit points; a
    // parent outside the pool does not burst it.
    const Case cases[] = {
        {1, 1000, 200, -2, false},
        {1, 0, 200, -2, true},
        {1, 1000, 6000, -2, false},
        {0, 0, 200, -2, false},
        {0, 1000, 2998, -2, false},
        {0, 1000, 2999, -2, true},
        // A parent outside the pool or a free record counts as dead.
        {1, 1000, 200, -1, true},
        {1, 1000, 200, 2048, true},
        {1, 1000, 200, 5, true},
        {0, 1000, 200, 2048, false},
    };
    // The parent takes its turn first: the part reads its counter one higher.
    for (const Case& c : cases) {
        RemoveAllBut(parent);
        EnemyRecord& pr = pool.Record(parent);
        pr.hp = c.parentHp;
        pr.counter = c.parentCounter;
        // The marker is -2 because -1 is itself one of the values tried as a parent.
        const int32_t p = AddPart(c.param == -2 ? parent : c.param, c.state, 60);
        Frame();
        EXPECT_EQ(pool.Record(p).type, c.bursts ? 1146 : 1046)
            << "state " << c.state << " hp " << c.parentHp << " counter " << c.parentCounter << " param "
            << c.param;
    }
}

TEST_F(LaserPart, DeathStopsBothLoopsAndScatters64Debris) {
    const int32_t p = AddPart(parent, 1, 200);
    // No loop was started for this record, and both stops are sent all the same: the death does
    // not ask which sound was playing.
    pool.Record(p).type = 1146;
    pool.ClearSounds();
    Frame();
    EXPECT_EQ(pool.Record(p).type, -1);
    EXPECT_EQ(CountType(513), 64);
    const std::vector<RecordedSound> expected = {{"Stop", 15}, {"Stop", 17}};
    EXPECT_EQ(pool.soundLog, expected);
}

TEST_F(LaserPart, Part1066DrawsRoamsPictures) {
    const int32_t p = AddPart(parent, 0, 60);
    // Added as 1046, the type AddPart makes and looks for, and only then changed.
    pool.Record(p).type = 1066;
    Frame();
    EXPECT_EQ(Draws(1398), 1);
    EXPECT_EQ(Draws(1399), 1);
    EXPECT_EQ(Draws(1382), 0);
    pool.Record(parent).hp = 0;
    // State 1 makes the part follow its parent's hit points, now 0.
    pool.Record(p).state = 1;
    Frame();
    EXPECT_EQ(pool.Record(p).type, 1166);
    Frame();
    // The death type lasts a single frame, as 1146 does.
    EXPECT_EQ(pool.Record(p).type, -1);
}

}  // namespace

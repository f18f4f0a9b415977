// The bosses of the fourth stage in a pool of their own: 1030 with its warps, phases and death
// sequence 1130, and 1035 with its drones 1036, their deaths 1135 and 1136 and the fragments 1137.
#include <gtest/gtest.h>

#include <cstdlib>
#include <iterator>
#include <memory>
#include <utility>
#include <vector>

#include "game/enemies/boss.h"
#include "tests/enemies/boss_fixture.h"

namespace {

// Stages each boss by hand in the pool of BossTest: a test puts the boss into record 0, presets
// its script counter, age or state, runs single frames and reads back the record, the draw calls,
// the hit circles and the sounds. A record keeps its place when its type changes, so a reference
// taken at the start still shows the boss once it has become its death sequence. Coordinates are
// in hundredths of a pixel, with y growing downward.
class MebiusBosses : public BossTest {
protected:
    MebiusBosses() {
        shipY = 22000;
        // The tests read pool.soundLog after a frame as the sounds of that frame alone.
        soundsPerFrame = true;
    }

    EnemyRecord& At(int32_t i) { return pool.Record(i); }

    // Body draws of boss 1030 (its eight frames) in the last frame.
    int32_t BodyDraws() const {
        // Every operation counts except PutRotateDepthRop, whose calls are left out even if their
        // pattern lies in the range. During a slide the result is the body plus its trail.
        int32_t n = 0;
        for (const auto& c : draw.calls)
            n += c.pattern >= 1388 && c.pattern <= 1395 && c.op != "PutRotateDepthRop";
        return n;
    }

    // Boss 1030 at index 0, standing still at (x, y) in phase c.
    EnemyRecord& Boss1030(int32_t c, int32_t x = 12000, int32_t y = 6000) {
        // Needs an empty pool, since the boss is expected at index 0; tests that loop over cases
        // therefore call pool.Init() before each one.
        pool.AddBoss(0, 0, 1030, 0);
        EnemyRecord& b = At(0);
        b.counter = c;
        b.x = x;
        b.y = y;
        return b;
    }

    // Boss 1035 as the shipped schedule sends it, at index 0.
    EnemyRecord& Boss1035() {
        // The record starts zeroed, so age and counter are 0 and the entry glide runs from y 0.
        // Tests of later phases set age to 200 to get past the first 120 frames.
        EnemyRecord b{};
        b.x = 12000;
        b.vy = 200;
        b.ay = -2;
        b.z = 25600;
        b.type = 1035;
        b.hp = 2500;
        pool.AddRecord(b);
        return At(0);
    }

    // A drone of the boss at index 0, standing still at (x, y).
    int32_t Drone(int32_t x = 12000, int32_t y = 12000) {
        // param 0 is the pool index of the boss the drone belongs to, so the boss must already sit
        // in record 0.
        EnemyRecord d{};
        d.x = x;
        d.y = y;
        d.z = 25800;
        d.type = 1036;
        d.param = 0;
        d.hp = 64;
        pool.AddRecord(d);
        // Searching from the top finds the newest drone when several are alive, as long as later
        // ones get higher indexes; -1 means that none was added.
        for (int32_t i = pool.Capacity() - 1; i >= 0; --i)
            if (At(i).type == 1036) return i;
        return -1;
    }
};

// ---- Boss 1030 ----

TEST_F(MebiusBosses, ASlideLeavesATrailThatShortensAndArrivesExactly) {
    // C 480 to 519 is a pause of the script, so only the slide moves the body.
    EnemyRecord& b = Boss1030(480, 4000, 20000);
    // A negative state counts a slide up to 0, one step a frame. While it runs, ax and ay hold the
    // target point and not an acceleration.
    b.state = -20;
    b.ax = 20123;
    b.ay = 3977;
    std::vector<int32_t> trail;
    for (int32_t f = 0; f < 20; ++f) {
        Frame(0, 0);
        trail.push_back(BodyDraws());
    }
    // The count equals the slide frames left, the current one included: frame 0 draws 20 bodies,
    // frame 10 draws 10 and frame 19 the body alone.
    EXPECT_EQ(trail.front(), 20);
    EXPECT_EQ(trail[10], 10);
    EXPECT_EQ(trail.back(), 1);
    EXPECT_EQ(b.state, 0);
    // The distance of 16123 does not divide by 20: fixed steps of 806 would stop at 20120, so
    // reading 20123 proves that the slide ends on the target itself.
    EXPECT_EQ(b.x, 20123);
    EXPECT_EQ(b.y, 3977);
}

TEST_F(MebiusBosses, AWarpSquashesOutAndJumpsToItsTargetAtTen) {
    EnemyRecord& b = Boss1030(480, 4000, 20000);
    // A positive state counts a warp down to 0, with ax and ay again as the target.
    b.state = 20;
    b.ax = 18000;
    b.ay = 7000;
    // The expected scales change in even steps. From frame 0 to 9 the width gains 80 and the
    // height loses 20 a frame: 512 + 9 * 80 = 1232 and 256 - 9 * 20 = 76. From frame 10 to 19 the
    // width gains 20 and the height loses 80: 56 + 9 * 20 = 236 and 1312 - 9 * 80 = 592.
    struct Case {
        int32_t frame;
        int32_t x;
        int32_t sx;
        int32_t sy;
    };
    // s 20 squashes at the old place, s 10 jumps, s 1 is the last stretched frame.
    const Case cases[] = {
        {0, 4000, 512, 256}, {9, 4000, 1232, 76}, {10, 18000, 56, 1312}, {19, 18000, 236, 592}};
    // The cases must stay sorted by frame, because next moves on only when its frame comes up. The
    // check of next after the loop catches a case that was never reached.
    size_t next = 0;
    for (int32_t f = 0; f < 20; ++f) {
        Frame(0, 0);
        if (next < std::size(cases) && cases[next].frame == f) {
            const auto scaled = draw.Of("PutCenteredScaled");
            ASSERT_EQ(scaled.size(), 1u) << "frame " << f;
            EXPECT_EQ(b.x, cases[next].x) << "frame " << f;
            EXPECT_EQ(scaled[0].scaleX, cases[next].sx) << "frame " << f;
            EXPECT_EQ(scaled[0].scaleY, cases[next].sy) << "frame " << f;
            ++next;
        }
    }
    EXPECT_EQ(next, std::size(cases));
    EXPECT_EQ(b.state, 0);
    EXPECT_EQ(b.y, 7000);
}

TEST_F(MebiusBosses, TheEntryPutsTheBodyLowAndSlidesThreeTimesBeforeItWarpsHome) {
    EnemyRecord& b = Boss1030(0);
    Frame();
    // The frame that starts a slide also takes its first step, so the state reads -19 here and not
    // -20; a warp reads 19 for the same reason.
    EXPECT_EQ(b.state, -19);
    EXPECT_EQ(std::make_pair(b.ax, b.ay), std::make_pair(8000, 20000));
    EXPECT_EQ(Fresh({256, 259}), 0);
    const std::pair<int32_t, int32_t> targets[] = {{16000, 16000}, {6000, 12000}};
    for (const auto& target : targets) {
        // Nineteen frames finish the running slide and the twentieth starts the next one, which
        // puts the state at -19 again.
        for (int32_t f = 0; f < 20; ++f) Frame();
        EXPECT_EQ(std::make_pair(b.ax, b.ay), target) << "counter " << b.counter;
        EXPECT_EQ(b.state, -19);
    }
    for (int32_t f = 0; f < 20; ++f) Frame();
    EXPECT_EQ(b.state, 19);
    EXPECT_EQ(std::make_pair(b.ax, b.ay), std::make_pair(12000, 6000));
}

TEST_F(MebiusBosses, AShipWithin100PixelsSendsTheBossToTheNextCorner) {
    struct Case {
        int32_t x, y;    // the boss
        int32_t dx, dy;  // the ship, from the boss, in pixels
        int32_t tx, ty;  // slide target; 0 when it stays
    };
    // The boss goes from the upper left to the lower left, lower right, upper right and back,
    // judged by the quarter it stands in; the exact centre counts as lower right. The distance
    // limit is inclusive: 60 and 80 give sqrt(3600 + 6400) = 100 and start a slide, while 100 and
    // 1 give just over 100 and do not.
    const Case cases[] = {
        {6000, 6000, 100, 0, 4000, 20000},   {6000, 18000, 0, -100, 20000, 20000},
        {18000, 18000, 60, 80, 20000, 4000}, {18000, 6000, -60, 80, 4000, 4000},
        {6000, 6000, 100, 1, 0, 0},          {12000, 12000, 0, 0, 20000, 4000},
    };
    for (const Case& c : cases) {
        pool.Init();
        EnemyRecord& b = Boss1030(101, c.x, c.y);
        Frame(c.x + 100 * c.dx, c.y + 100 * c.dy);
        if (c.tx == 0) {
            EXPECT_EQ(b.state, 0) << c.x << "," << c.y << " ship " << c.dx << "," << c.dy;
        } else {
            EXPECT_EQ(b.state, -19) << c.x << "," << c.y;
            EXPECT_EQ(std::make_pair(b.ax, b.ay), std::make_pair(c.tx, c.ty)) << c.x << "," << c.y;
        }
    }
}

TEST_F(MebiusBosses, TheBeamChaseChargesAndFiresWithItsLoopsOnTheirFrames) {
    EnemyRecord& b = Boss1030(940, 12000, 6000);
    std::vector<std::pair<int32_t, RecordedSound>> log;
    for (int32_t c = 940; c < 1322; ++c) {
        // Blasts left from the frame before would be counted again in the column below, so each
        // frame starts with the boss alone.
        RemoveAllBut(0);
        // The ship stays exactly under the boss, where the chase takes no step.
        Frame(b.x, 22000);
        // One-shot sounds are left out: the log follows the loops, which have to be stopped again
        // after they start.
        for (const RecordedSound& s : pool.soundLog)
            if (s.op != "Play") log.push_back({c, s});
        if (c >= 1280) continue;
        // Two glows a frame while it charges, a column of seven one-frame blasts while it fires.
        const int32_t m = (c - 940) % 80;
        EXPECT_EQ(Fresh({514}), m < 40 ? 2 : 0) << "counter " << c;
        std::vector<int32_t> column;
        for (int32_t i = 1; i < pool.Capacity(); ++i) {
            const EnemyRecord& r = At(i);
            if (r.type != 258) continue;
            EXPECT_EQ(r.x, b.x);
            EXPECT_EQ(r.angle, 64);
            // The state follows the counter modulo 8, and the blast nearest the boss adds 8. At
            // counter 981 that is 5 for six of them and 13 for the nearest.
            EXPECT_EQ(r.state, c % 8 + (r.y == b.y + 2816 ? 8 : 0));
            column.push_back(r.y - b.y);
        }
        if (m < 40) {
            EXPECT_TRUE(column.empty()) << "counter " << c;
        } else {
            // The list is in pool order, so this also fixes that the blasts are added from the
            // boss outward, 2816 apart.
            EXPECT_EQ(column, (std::vector<int32_t>{2816, 5632, 8448, 11264, 14080, 16896, 19712}))
                << "counter " << c;
        }
    }
    // The logs are compared in order, so each entry must stand where its frame falls: the stop at
    // start + 79 comes just ahead of the next loop at start + 80. The fifth charge, begun at 1260,
    // is broken off after 20 of its 40 frames, and from 1280 to 1319 both loops are stopped in
    // every frame.
    std::vector<std::pair<int32_t, RecordedSound>> want;
    for (int32_t start : {940, 1020, 1100, 1180}) {
        want.push_back({start, {"Loop", 17}});
        want.push_back({start + 40, {"Stop", 17}});
        want.push_back({start + 40, {"Loop", 15}});
        want.push_back({start + 79, {"Stop", 15}});
    }
    want.push_back({1260, {"Loop", 17}});
    for (int32_t c = 1280; c < 1320; ++c) {
        want.push_back({c, {"Stop", 15}});
        want.push_back({c, {"Stop", 17}});
    }
    EXPECT_EQ(log, want);
}

TEST_F(MebiusBosses, TheChaseStepsEightyTowardTheShipAndOvershootsWhenClose) {
    struct Case {
        int32_t shipX;
        int32_t x;
    };
    // The step is 80 whatever the distance: a ship 30 to the right still sends the boss to 12080,
    // 50 past it. An equal x leaves it standing.
    const Case cases[] = {{20000, 12080}, {4000, 11920}, {12030, 12080}, {12000, 12000}};
    for (const Case& c : cases) {
        pool.Init();
        EnemyRecord& b = Boss1030(941, 12000, 6000);
        Frame(c.shipX, 22000);
        EXPECT_EQ(b.x, c.x) << "ship at " << c.shipX;
    }
}

TEST_F(MebiusBosses, BelowThirtyPercentTheBossCancelsBulletsAndStartsItsLastLoop) {
    struct Case {
        int32_t hp;
        int32_t maxHp;
        int32_t counter;
        bool last;
    };
    // The limit is strict: 4500 of 15000 is exactly 30 % and changes nothing, 4499 does. In the 75
    // % case hp * 100 is 3,000,000,000, which would turn negative in 32 signed bits and pass for a
    // boss nearly dead. A maxHp of 0 or less must start nothing either.
    const Case cases[] = {
        {4500, 15000, 500, false},
        {4499, 15000, 500, true},
        {1, 15000, 2999, true},
        {4499, 15000, 3500, false},        // already in the last loop
        {30000000, 40000000, 500, false},  // 75 %: hp * 100 is past 32 bits
        {100, 0, 500, false},              // nothing to measure against
        {-5, -10, 500, false},
    };
    for (const Case& c : cases) {
        pool.Init();
        EnemyRecord& b = Boss1030(c.counter);
        b.hp = c.hp;
        b.maxHp = c.maxHp;
        // This gives the boss one bullet to cancel; a single record of type 265 after the frame is
        // the sign that it did.
        pool.AddBullet(3000, 3000, 25600, 0, 100, 256, 0);
        Frame();
        EXPECT_EQ(CountType(265) == 1, c.last) << c.hp << "/" << c.maxHp;
        if (c.last) {
            EXPECT_EQ(b.counter, 3002) << c.hp << "/" << c.maxHp;
            EXPECT_EQ(std::make_pair(b.ax, b.ay), std::make_pair(12000, 5000));
            EXPECT_EQ(b.state, -19);
            const std::vector<RecordedSound> stops{{"Stop", 17}, {"Stop", 15}};
            // The whole log is compared, so these stops have to be its only entries, 17 ahead of
            // 15. The death sequence stops them the other way round.
            EXPECT_EQ(pool.soundLog, stops);
        } else {
            EXPECT_NE(b.counter, 3002) << c.hp << "/" << c.maxHp;
        }
    }
}

TEST_F(MebiusBosses, ABossWithoutMaxHpRunsItsWholeScript) {
    EnemyRecord& b = Boss1030(0);
    b.maxHp = 0;
    for (int32_t f = 0; f < 2400; ++f) {
        // Clearing every 200 frames keeps the fire of 2400 frames from filling the pool.
        if (f % 200 == 0) RemoveAllBut(0);
        Frame(8000 + 40 * (f % 200), 20000);
    }
    EXPECT_EQ(b.type, 1030);
    // A counter of 3001 or more would mean that the boss had jumped to its last loop.
    EXPECT_LT(b.counter, 3001);
    // The gauge still shows its one column.
    int32_t columns = 0;
    for (const auto& d : draw.Of("PutCenteredRop")) columns += d.pattern == 766;
    EXPECT_EQ(columns, 1);
}

TEST_F(MebiusBosses, FireByPhaseAndDifficulty) {
    struct Case {
        int32_t difficult;
        int32_t counter;
        int32_t bullets;
    };
    const Case cases[] = {
        {2, 100, 3},  {2, 101, 0},  {1, 104, 3},  {1, 100, 0},  // corner dodge volleys
        {2, 1325, 0}, {2, 1321, 4}, {1, 1321, 3},               // spiral: none on C % 5 = 0
        {2, 944, 8},  {1, 942, 4},  {1, 944, 0},                // the chase's speed rows
        {2, 3482, 0}, {2, 3484, 5}, {1, 3484, 3},               // circling the centre
    };
    for (const Case& c : cases) {
        g_config.difficult = c.difficult;
        pool.Init();
        Boss1030(c.counter, 12000, 6000);
        // The ship is 9000 and 3000 units away, about 95 pixels, which is within the 100 that
        // trigger the corner dodge.
        Frame(3000, 3000);
        EXPECT_EQ(Fresh({256, 259}), c.bullets) << "difficulty " << c.difficult << " counter " << c.counter;
    }
}

TEST_F(MebiusBosses, OppositeSlidesBringOneVolleyEasyAndTwoHard) {
    for (const auto& [difficult, volleys] : {std::pair{1, 1}, std::pair{2, 2}}) {
        g_config.difficult = difficult;
        pool.Init();
        EnemyRecord& b = Boss1030(1981, 12000, 12000);
        int32_t reflecting = 0;
        // The ship away from every line through the boss, so no lined-up fire joins in.
        for (int32_t f = 0; f < 20; ++f) {
            // The offset is taken from the boss's current place, so the ship keeps its distance
            // while the boss slides.
            Frame(b.x + 5000, b.y + 5000);
            for (int32_t i = 1; i < pool.Capacity(); ++i) {
                const EnemyRecord& r = pool.Record(i);
                // State 1 marks a reflecting bullet and age 1 its first frame; without the age it
                // would be counted again in each frame it lives.
                reflecting += r.type == 256 && r.age == 1 && r.state == 1;
            }
        }
        EXPECT_EQ(reflecting, 6 * volleys) << "difficulty " << difficult;
    }
}

TEST_F(MebiusBosses, TheDeathSequenceWarpsInOnTheCentreAndEndsTheFightAt440) {
    EnemyRecord& b = Boss1030(1000, 12000, 6000);
    // Destroy() turns record 0 into the death sequence in place, so b stays usable for the whole
    // test.
    pool.Destroy(0, 0, 0, 1);
    ASSERT_EQ(b.type, 1130);
    for (int32_t a = 0; a <= 440; ++a) {
        // Records of these types are taken out before each frame so that they cannot pile up over
        // the 441 frames.
        for (int32_t i = 1; i < pool.Capacity(); ++i) {
            const int32_t t = pool.Record(i).type;
            if (t == 513 || t == 897 || t == 899 || t == 250 || t == 251) pool.Remove(i);
        }
        const FrameResult f = Frame();
        EXPECT_EQ(f.timeDelta, 0) << "age " << a;
        if (a == 0) {
            const std::vector<RecordedSound> stops{{"Stop", 15}, {"Stop", 17}};
            // Other sounds may follow in this frame, so just the first two entries are compared.
            // The size is asserted first because building that range needs both of them.
            ASSERT_GE(pool.soundLog.size(), 2u);
            EXPECT_EQ(std::vector<RecordedSound>(pool.soundLog.begin(), pool.soundLog.begin() + 2), stops);
        }
        if (a < 440) {
            ASSERT_EQ(b.type, 1130) << "age " << a;
            EXPECT_EQ(hits.enemyList->count, 0);
        }
        if (a <= 360 && a % 20 == 0) {
            // The allowed square closes in on the centre with age: it spans 0 to 23999 at age 0,
            // 6600 to 17399 at age 200 and 11880 to 12119 at age 360.
            for (int32_t v : {b.ax, b.ay}) {
                EXPECT_GE(v, 33 * a) << "age " << a;
                EXPECT_LT(v, 24000 - 33 * a) << "age " << a;
            }
        }
        if (a == 360) {
            EXPECT_GE(b.ax, 11880);
            EXPECT_LE(b.ax, 12119);
        }
        if (a == 440) {
            // The frame at age 440 reports a pressure of -200 and frees the record, which then
            // reads as type -1.
            EXPECT_EQ(f.pressure, -200);
            EXPECT_EQ(At(0).type, -1);
        } else {
            EXPECT_GE(f.pressure, 0) << "age " << a;
        }
    }
    EXPECT_EQ(g_console.pending, 0) << "no console report";
}

// ---- Boss 1035 and its drones ----

TEST_F(MebiusBosses, Boss1035IsUntouchableForItsFirst120FramesThenHitBelowItsCentre) {
    EnemyRecord& b = Boss1035();
    for (int32_t f = 0; f < 120; ++f) {
        const FrameResult r = Frame();
        ASSERT_EQ(hits.enemyList->count, 0) << "frame " << f;
        ASSERT_EQ(r.pressure, 0) << "frame " << f;
    }
    // The glide: 40 frames of braking, then it stands.
    EXPECT_EQ(b.y, 40 * 200 - 2 * (40 * 41 / 2));
    // Frame n of the glide adds 200 - 2n, which makes 8000 - 1640 = 6360 after 40 frames. From
    // here on y must not change.
    const int32_t y = b.y;
    const FrameResult r = Frame();
    EXPECT_EQ(b.y, y);
    ASSERT_EQ(hits.enemyList->count, 1);
    EXPECT_EQ(hits.enemyList->x[0], b.x);
    // A centre 2000 below the body with a radius of 2000 makes the circle reach from the body's
    // own y to 4000 below it.
    EXPECT_EQ(hits.enemyList->y[0], b.y + 2000);
    EXPECT_EQ(hits.enemyList->radius[0], 2000);
    EXPECT_EQ(r.pressure, 1);
    int32_t plates = 0;
    for (const auto& d : draw.Of("PutCentered")) plates += d.pattern == 771 && d.x == 120 && d.y == 20;
    EXPECT_EQ(plates, 1);
}

TEST_F(MebiusBosses, Boss1035FiresRowsFromItsGunPoint) {
    struct Case {
        int32_t difficult;
        int32_t counter;
        int32_t bullets;
    };
    const Case cases[] = {
        {1, 160, 18}, {2, 160, 40}, {2, 180, 0},  {2, 360, 0},  // rows of 3 or 5
        {2, 400, 4},  {2, 402, 0},  {1, 420, 16}, {2, 440, 32}, {2, 460, 32}, {1, 848, 4},  {2, 846, 4},
        {1, 846, 0},  {2, 1284, 4}, {1, 1286, 0}, {1, 1290, 4}, {2, 1644, 2}, {2, 2000, 0}, {2, 2800, 0},
    };
    for (const Case& c : cases) {
        g_config.difficult = c.difficult;
        pool.Init();
        EnemyRecord& b = Boss1035();
        // Age 200 lies past the entry, and the speeds are zeroed below so that the body stays at y
        // 6000.
        b.age = 200;
        b.counter = c.counter;
        b.y = 6000;
        b.vx = b.vy = b.ax = b.ay = 0;
        Frame();
        EXPECT_EQ(Fresh({256, 259}), c.bullets) << "difficulty " << c.difficult << " counter " << c.counter;
    }
    // The first rows start at the gun point.
    pool.Init();
    EnemyRecord& b = Boss1035();
    b.age = 200;
    b.counter = 160;
    b.y = 6000;
    pool.Run(12000, 22000);
    for (int32_t i = 1; i < pool.Capacity(); ++i) {
        const EnemyRecord& r = pool.Record(i);
        if (r.type != 256) continue;
        EXPECT_EQ(r.param, 1035);
        // The gun point lies 2000 below the body, at 6000 + 2000 = 8000. The tolerance of 500
        // leaves room for movement within the frame that fired.
        EXPECT_LE(std::abs(r.y - 8000), 500) << "bullet " << i;
    }
}

TEST_F(MebiusBosses, DronesComeOnTheirCounters) {
    struct Case {
        int32_t counter;
        int32_t drones;
    };
    // The zeros lie between two drones, as at 1300 and 2050, or past the end of a run, as at 1600
    // and 2760.
    const Case cases[] = {{1280, 1}, {1300, 0}, {1320, 1}, {1560, 1}, {1600, 0}, {2000, 0},
                          {2040, 1}, {2050, 0}, {2060, 1}, {2740, 1}, {2760, 0}};
    for (const Case& c : cases) {
        pool.Init();
        EnemyRecord& b = Boss1035();
        b.age = 200;
        b.counter = c.counter;
        b.y = 6000;
        Frame();
        EXPECT_EQ(CountType(1036), c.drones) << "counter " << c.counter;
    }
    // A drone starts at the gun point, a little in front of the body, and knows its boss.
    pool.Init();
    EnemyRecord& b = Boss1035();
    b.age = 200;
    b.counter = 1280;
    b.y = 6000;
    pool.Run(12000, 22000);
    for (int32_t i = 1; i < pool.Capacity(); ++i) {
        const EnemyRecord& d = At(i);
        if (d.type != 1036) continue;
        EXPECT_EQ(d.param, 0);
        EXPECT_EQ(d.maxHp, 64);
        EXPECT_EQ(d.z, 25800);
        // The drone has already moved once in the frame that made it, so it stands at the gun
        // point (12000, 8000) plus one step.
        EXPECT_EQ(d.x, 12000 + d.vx);
        EXPECT_EQ(d.y, 8000 + d.vy);
        // Comparing squares avoids a root: the speed has to exceed 250.
        EXPECT_EQ(d.vx * d.vx + d.vy * d.vy > 250 * 250, true);
    }
}

TEST_F(MebiusBosses, ADroneShotDownScores640AndShowsTheBossPopup) {
    // At age 200 the boss offers its own circle, so the two circles counted below are the boss and
    // the drone.
    Boss1035().age = 200;
    const int32_t d = Drone();
    Frame();
    EXPECT_EQ(hits.enemyList->count, 2);
    const FrameResult r = pool.Destroy(d, 0, 64, 3);
    EXPECT_EQ(r.score, 640);
    EXPECT_EQ(At(d).type, 1136);
    int32_t popups = 0;
    for (int32_t i = 0; i < pool.Capacity(); ++i) popups += At(i).type == 897 && At(i).popup == 3;
    EXPECT_EQ(popups, 1);
    // The burst 1136 lasts one frame: it leaves 32 records of type 513 and frees itself.
    Frame();
    EXPECT_EQ(At(d).type, -1);
    EXPECT_EQ(CountType(513), 32);
}

TEST_F(MebiusBosses, ADroneLeavingTheSquareIsFreedWithoutDebris) {
    Boss1035().age = 200;
    const int32_t d = Drone(25950, 12000);
    // 25950 + 100 = 26050 carries the drone over the edge in one step. A drone shot down would
    // leave 32 records of type 513; this one must leave none.
    At(d).vx = 100;
    Frame();
    EXPECT_EQ(At(d).type, -1);
    EXPECT_EQ(CountType(513), 0);
}

TEST_F(MebiusBosses, TheBossDeathTakesItsDronesAndThrowsFourFragments) {
    EnemyRecord& b = Boss1035();
    b.age = 200;
    // A group other than 0 lets the check below show that the fragments do not take theirs from
    // the boss.
    b.group = 2;
    // Braces evaluate the calls from left to right, so each Drone() returns the index of the drone
    // it has just added.
    const std::vector<int32_t> drones{Drone(6000, 12000), Drone(18000, 12000), Drone(12000, 18000)};
    Frame();
    // The damage equals all 2500 hit points, so a single hit starts the death sequence.
    const FrameResult kill = pool.Damage(0, 0, 2500, 1);
    EXPECT_EQ(kill.kills, 1);
    EXPECT_EQ(kill.score, 10) << "the hit's own 10, nothing for the kill";
    EXPECT_EQ(b.type, 1135);
    Frame();
    // The drones saw their boss gone: each turns to its burst and offers no circle any more.
    for (int32_t d : drones) EXPECT_EQ(At(d).type, 1136);
    EXPECT_EQ(hits.enemyList->count, 0);
    std::vector<int32_t> states;
    for (int32_t i = 0; i < pool.Capacity(); ++i) {
        const EnemyRecord& r = At(i);
        if (r.type != 1137) continue;
        states.push_back(r.state);
        EXPECT_EQ(r.az, -10);
        EXPECT_EQ(r.group, 0);
        EXPECT_GE(r.ax, -10);
        EXPECT_LT(r.ax, 10);
    }
    EXPECT_EQ(states, (std::vector<int32_t>{0, 1, 2, 3}));
    Frame();
    EXPECT_EQ(CountType(1036) + CountType(1136), 0);
    // The sequence frees its record after 141 frames; the fragments fall away into the depth first.
    for (int32_t f = 2; f < 141 && b.type == 1135; ++f) Frame();
    EXPECT_EQ(b.type, -1);
    EXPECT_EQ(CountType(1137), 0);
}

TEST_F(MebiusBosses, FragmentsFallIntoTheDepthAndBurstPast12800) {
    EnemyRecord f{};
    f.x = 12000;
    f.y = 6000;
    f.z = 25600;
    // With az -10 the fall is 12750 after 50 frames and 13260 after 51, on either side of the
    // limit.
    f.az = -10;
    f.ax = 5;
    f.type = 1137;
    f.state = 2;
    pool.AddRecord(f);
    int32_t frames = 0;
    // The cap of 100 ends the loop if the fragment never bursts; the frame count below then fails.
    while (At(0).type == 1137 && frames < 100) {
        Frame();
        ++frames;
        // In the frame of the burst the record has already changed, so the drawing is checked for
        // the frames before it.
        if (At(0).type == 1137) {
            const auto draws = draw.Of("PutPerspectiveRop");
            ASSERT_EQ(draws.size(), 1u);
            EXPECT_EQ(draws[0].pattern, 1405);
        }
    }
    // 10 n (n + 1) / 2 passes 12800 in frame 51.
    EXPECT_EQ(frames, 51);
    EXPECT_EQ(CountType(513), 32);
}

}  // namespace

// Boss 1050's parts: the orb ring 1051 and its burst 1151, the gunner 1052, the falling segment 1053.
#include <gtest/gtest.h>

#include "game/enemies/direction.h"
#include "game/enemies/enemy_steps.h"
#include "tests/enemies/final_boss_fixture.h"

namespace {

using enemy::Cos;
using enemy::Sin;

// Checks the boss's parts on their own: the boss's record is emptied and one part, or a ring of
// eight orbs, is put into the pool from record 0 upwards. A test sets the record's fields, often
// jumping straight to an age, runs Frame, then reads the record, the draws, the hit circles and
// the shots that came out of that pass. The part has to sit in record 0, because whatever it
// spawns goes into a later record and is reached by the same pass. Tests that loop over cases
// empty the whole pool before each one.
class FinalBossParts : public FinalBossTest {
protected:
    void SetUp() override {
        FinalBossTest::SetUp();
        pool.Remove(0);
    }
    // The part in record 0, so that everything it makes takes its first turn in the same pass.
    EnemyRecord& Part() { return pool.Record(0); }
    // The assertion ends only this helper, not the test that called it. It compares the type in
    // record 0, so adding further parts of the same type passes too.
    void Add(const EnemyRecord& r) {
        pool.AddRecord(r);
        ASSERT_EQ(pool.Record(0).type, r.type);
    }
    // For an orb vx and vy hold the centre it circles, not a speed; ax and ay are that centre's
    // drift per frame, and state is the orb's direction.
    static EnemyRecord Orb(int32_t state, int32_t ax = 0, int32_t ay = 0) {
        EnemyRecord o{};
        o.type = 1051;
        o.vx = 12000;
        o.vy = 8000;
        o.z = 25600;
        o.ax = ax;
        o.ay = ay;
        o.hp = o.maxHp = 100;
        o.state = state;
        return o;
    }
};

TEST_F(FinalBossParts, AnOrbOpensClosesThroughTheCentreAndOpensAgain) {
    struct Case {
        int32_t age;
        int32_t radius;  // along the orb's own direction, state 0
        int32_t u;
    };
    // v = -A up to A 48, then A - 96; u = state + v / 2.
    const Case cases[] = {{0, 0, 0}, {10, -10, -5}, {48, -48, -24}, {96, 0, 0}, {100, 4, 2}};
    for (const Case& c : cases) {
        for (int32_t i = 0; i < pool.Capacity(); ++i) pool.Remove(i);
        Add(Orb(0));
        // Jumping to an age works because the radius and direction come from the age alone, and
        // with ax and ay at 0 the centre has no drift to make up for.
        Part().age = c.age;
        Part().counter = c.age;
        Frame();
        EXPECT_EQ(Part().x, 12000 + Cos(c.u) * c.radius / 5) << c.age;
        EXPECT_EQ(Part().y, 8000 + Sin(c.u) * c.radius / 5) << c.age;
        EXPECT_EQ(hits.enemyList->count, 1) << c.age;
        EXPECT_EQ(hits.enemyList->radius[0], 400);
        const auto ring = draw.WithPattern(1383);
        ASSERT_EQ(ring.size(), 1u);
        EXPECT_EQ(ring[0][4], 3 * c.age);
        EXPECT_EQ(draw.WithPattern(1382).size(), 1u);
    }
}

// At age 96 the radius is back to 0, so each orb must stand exactly on its centre whatever its
// direction.
TEST_F(FinalBossParts, TheRingsCentreDriftsFromAge48AndAllOrbsMeetAt96) {
    std::vector<std::pair<int32_t, int32_t>> at96;
    for (int32_t k = 0; k < 8; ++k) Add(Orb(32 * k, 200, -100));
    for (int32_t a = 0; a <= 96; ++a) {
        Frame();
        if (a == 47) {
            EXPECT_EQ(Part().vx, 12000);
        }
    }
    for (int32_t k = 0; k < 8; ++k) {
        const EnemyRecord& o = pool.Record(k);
        // The drift is applied at ages 48 to 96 inclusive, which makes 49 steps: 12000 + 200 * 49
        // = 21800.
        EXPECT_EQ(o.vx, 12000 + 200 * 49) << k;
        EXPECT_EQ(o.x, o.vx) << k;
        EXPECT_EQ(o.y, o.vy) << k;
    }
}

TEST_F(FinalBossParts, OrbsFireAlongTheirDirectionByDifficulty) {
    struct Case {
        int32_t difficulty;
        int32_t age;
        bool fires;
    };
    // The cases fit a shot every 12 frames on difficulty 1 and every 8 on difficulty 2, so ages 8
    // and 12 tell the two apart.
    const Case cases[] = {{1, 0, true}, {1, 8, false}, {1, 12, true},  {1, 24, true},
                          {2, 0, true}, {2, 8, true},  {2, 12, false}, {2, 16, true}};
    for (const Case& c : cases) {
        g_config.difficult = c.difficulty;
        for (int32_t i = 0; i < pool.Capacity(); ++i) pool.Remove(i);
        Add(Orb(64));
        Part().age = c.age;
        Frame();
        const auto shots = New(259);
        ASSERT_EQ(shots.size(), c.fires ? 1u : 0u) << c.difficulty << " at " << c.age;
        if (c.fires) {
            // The shot follows the orb's turned direction, not its starting one: at age 24 that is
            // 64 - 12 = 52.
            EXPECT_EQ(shots[0].angle, 64 - c.age / 2);
            EXPECT_EQ(shots[0].param, 1051);
        }
    }
}

TEST_F(FinalBossParts, AnOrbLeavingTheFieldIsFreed) {
    // At age 0 the radius is 0, so x equals vx and lands one unit outside -2000 or 26000. The orb
    // has to go before it adds a hit circle or draws.
    for (int32_t vx : {-2001, 26001}) {
        for (int32_t i = 0; i < pool.Capacity(); ++i) pool.Remove(i);
        EnemyRecord o = Orb(0);
        o.vx = vx;
        Add(o);
        Frame();
        EXPECT_EQ(Part().type, -1) << vx;
        EXPECT_EQ(hits.enemyList->count, 0);
        EXPECT_TRUE(draw.calls.empty());
    }
}

TEST_F(FinalBossParts, AShotDownOrbBurstsDropsThreeCubesAndGoes) {
    Add(Orb(0));
    Frame();
    const FrameResult f = pool.Damage(0, 0, 100, 1);
    EXPECT_EQ(f.score, 1000 + 10);
    ASSERT_EQ(Part().type, 1151);
    // Clears whatever the kill itself spawned, so the counts below belong to the burst's first
    // turn alone.
    for (int32_t i = 1; i < pool.Capacity(); ++i) pool.Remove(i);
    Frame();
    std::vector<int32_t> speeds;
    for (const EnemyRecord& c : OfType(512)) speeds.push_back(c.vx);
    EXPECT_EQ(speeds, (std::vector<int32_t>{-50, 0, 50}));
    EXPECT_EQ(CountType(513), 64);
    EXPECT_EQ(Part().type, 1151);
    Frame();
    EXPECT_EQ(Part().type, -1);
}

TEST_F(FinalBossParts, AGunnerReachesItsPointFiresThreeAndGoes) {
    EnemyRecord g{};
    g.type = 1052;
    g.x = 12000;
    g.y = 4000;
    g.z = 25600;
    g.ax = 3000;
    g.ay = 4000;
    Add(g);
    // Ages 0 to 40 are the flight. The gunner is drawn in two layers but adds no hit circle, so it
    // cannot be shot on the way.
    for (int32_t a = 0; a <= 40; ++a) {
        Frame();
        ASSERT_EQ(hits.enemyList->count, 0);
        ASSERT_EQ(draw.WithPattern(1366).size(), 1u);
        ASSERT_EQ(draw.WithPattern(1367).size(), 1u);
    }
    EXPECT_EQ(Part().x, 3000);
    EXPECT_EQ(Part().y, 4000);
    const FrameResult f = Frame(6000, 10000);
    EXPECT_EQ(CountType(1052), 0);
    EXPECT_EQ(f.pressure, 0);
    // From the gunner at (3000, 4000) to the ship at (6000, 10000) the offset is (3000, 6000); the
    // three shots fan out 32 either side of it.
    const int32_t aim = Direction(3000, 6000);
    std::vector<int32_t> angles;
    for (const EnemyRecord& b : OfType(256)) {
        angles.push_back(b.angle);
        EXPECT_EQ(b.param, 1052);
        EXPECT_EQ(b.state, 1);
    }
    EXPECT_EQ(angles, (std::vector<int32_t>{aim - 32, aim, aim + 32}));
}

TEST_F(FinalBossParts, AFallingSegmentFades) {
    struct Case {
        int32_t age;
        int32_t rop;
    };
    // Up to age 300 the values fit 17 - age / 50, so 300 gives 11; the next steps then come at 301
    // and 351.
    const Case cases[] = {{0, 17}, {50, 16}, {300, 11}, {301, 10}, {350, 10}, {351, 9}, {399, 9}};
    for (const Case& c : cases) {
        for (int32_t i = 0; i < pool.Capacity(); ++i) pool.Remove(i);
        EnemyRecord s{};
        s.type = 1053;
        s.x = 12000;
        s.y = 2000;
        s.z = 25100;
        s.state = 8;
        s.angle = 4775;
        Add(s);
        Part().age = c.age;
        Frame();
        const auto d = draw.WithPattern(1441);
        ASSERT_EQ(d.size(), 1u) << c.age;
        EXPECT_EQ(d[0][3], c.rop) << c.age;
        // 4775 / 100 with the fraction dropped; the depth 251 is z 25100 / 100 in the same way.
        EXPECT_EQ(d[0][4], 47) << c.age;
        EXPECT_EQ(d[0][5], 251) << c.age;
    }
}

TEST_F(FinalBossParts, AFallingSegmentIsFreedBelowTheFieldOrAfter400Frames) {
    struct Case {
        int32_t age, y, vy;
        bool freed;
    };
    // The last two cases fit ay being added to vy before the move: 23990 + 8 + 2 = 24000 is kept,
    // while 9 gives 24001 and is freed.
    const Case cases[] = {
        {399, 2000, 0, false}, {400, 2000, 0, true}, {10, 23990, 8, false}, {10, 23990, 9, true}};
    for (const Case& c : cases) {
        for (int32_t i = 0; i < pool.Capacity(); ++i) pool.Remove(i);
        EnemyRecord s{};
        s.type = 1053;
        s.x = 12000;
        s.y = c.y;
        s.z = 25100;
        s.vy = c.vy;
        s.ay = 2;
        s.state = 5;
        Add(s);
        Part().age = c.age;
        Frame();
        EXPECT_EQ(Part().type == -1, c.freed) << c.age << " " << c.y;
    }
}

}  // namespace

// The pieces every boss shares: the parent look-up, the sounds and the draw and debris helpers.
#include <algorithm>

#include "game/enemies/boss.h"
#include "tests/enemies/pool_fixture.h"

namespace {

// Calls the helpers that bosses use directly, on a Turn built by hand for one record, without
// running a frame of the pool. Boss() adds a boss of type 1010 and gives its index, TurnOf wraps
// that record with the fixture's own outputs, and the test then looks at what the helper left in
// the pool's records, its sound logs or the recorded draw calls. Nothing ages or moves in between,
// so spawned records are seen with their starting values.
class BossShared : public PoolTest {
protected:
    FrameResult result{0, -25, 0, 0, 0};
    bool fired = false;

    int32_t enemies = 0;
    int32_t targets = 0;

    // The ship stands at (12000, 20000) for each Turn. The pointers lead to the fixture's members,
    // so a flag such as fired that a helper raises can be read, and has to be reset, by the test.
    Turn TurnOf(int32_t index) {
        return pool.TurnOf(index, 12000, 20000, &result, &fired, &draw, &hits, &enemies, &targets);
    }
    int32_t Boss() {
        EnemyRecord b = Scheduled(1010, 10000, 5000);
        pool.AddRecord(b);
        return FindType(1010);
    }
    // Returns copies in record order, so later changes to the pool do not show in them.
    std::vector<EnemyRecord> OfType(int32_t type) const {
        std::vector<EnemyRecord> out;
        for (int32_t i = 0; i < pool.Capacity(); ++i)
            if (pool.Record(i).type == type) out.push_back(pool.Record(i));
        return out;
    }
};

TEST_F(BossShared, ParentLookUpTreatsMissingParentsAsDead) {
    const int32_t boss = Boss();
    pool.Record(boss).hp = 700;
    pool.AddRecord(Scheduled(1011, 0, 0));
    const int32_t part = FindType(1011);
    struct Case {
        int32_t param;
        bool found;
        int32_t hp;
    };
    // A part's param is its parent's record index. An index below 0, at or past the capacity, or
    // of a free record gives no parent and 0 hp.
    const Case cases[] = {
        {boss, true, 700},   {-1, false, 0},       {pool.Capacity(), false, 0},
        {1 << 30, false, 0}, {part + 1, false, 0},  // a free record
    };
    for (const Case& c : cases) {
        pool.Record(part).param = c.param;
        const Turn t = TurnOf(part);
        EXPECT_EQ(t.Parent() != nullptr, c.found) << c.param;
        EXPECT_EQ(t.ParentHp(), c.hp) << c.param;
    }
    pool.Record(part).param = boss;
    EXPECT_EQ(TurnOf(part).Parent(), &pool.Record(boss));
}

TEST_F(BossShared, SoundsGoThroughThePoolInOrder) {
    const Turn t = TurnOf(Boss());
    t.LoopSe(17);
    t.PlaySe(5);
    t.StopSe(17);
    const std::vector<RecordedSound> want{{"Loop", 17}, {"Play", 5}, {"Stop", 17}};
    EXPECT_EQ(pool.soundLog, want);
    // Only played sounds enter this list; loops and stops appear in soundLog alone.
    EXPECT_EQ(pool.sounds, std::vector<int32_t>{5});
}

TEST_F(BossShared, ShipPositionAndAimAreThoseBeforeTheTurn) {
    const Turn t = TurnOf(Boss());
    EXPECT_EQ(t.playerX, 12000);
    EXPECT_EQ(t.playerY, 20000);
    // The offset runs from the boss to the ship: 12000 - 10000 and 20000 - 5000.
    EXPECT_EQ(t.Aim(), Direction(2000, 15000));
}

TEST_F(BossShared, DebrisBurstsTheirCountsAndSounds) {
    const Turn t = TurnOf(Boss());
    struct Case {
        const char* what;
        void (*run)(const Turn&);
        size_t count;
        size_t sounds;
    };
    // A great burst makes 160 pieces, with one sound each when asked to sound. Pairs make two
    // pieces each, so 2 pairs give 4 and the default 320 pieces are 160 pairs.
    const Case cases[] = {
        {"standard", [](const Turn& b) { b.DebrisBurst(); }, 32, 0},
        {"great, sounding", [](const Turn& b) { b.GreatBurst(b.r.x, b.r.y, 32, true); }, 160, 160},
        {"great, silent", [](const Turn& b) { b.GreatBurst(b.r.x, b.r.y, -32, false); }, 160, 0},
        {"closing pairs", [](const Turn& b) { b.GreatBurstPairs(b.r.x, b.r.y); }, 320, 0},
        {"two pairs", [](const Turn& b) { b.GreatBurstPairs(b.r.x, b.r.y, 2); }, 4, 0},
    };
    for (const Case& c : cases) {
        // Only debris is removed, because t is reused and still works on the boss's record.
        for (int32_t i = 0; i < pool.Capacity(); ++i)
            if (pool.Record(i).type == 513) pool.Remove(i);
        pool.ClearSounds();
        c.run(t);
        const auto debris = OfType(513);
        EXPECT_EQ(debris.size(), c.count) << c.what;
        EXPECT_EQ(pool.sounds.size(), c.sounds) << c.what;
        for (const EnemyRecord& d : debris) {
            EXPECT_EQ(d.z, t.r.z) << c.what;
        }
    }
}

TEST_F(BossShared, LightBeamSitsOnRow120AtTheBossColumn) {
    const Turn t = TurnOf(Boss());
    t.LightBeam(100, 256, 13);
    ASSERT_EQ(draw.calls.size(), 1u);
    // The first 100 is the boss's x, 10000 / 100; the second is the first argument of LightBeam.
    EXPECT_EQ(draw.calls[0].args, (std::vector<int32_t>{100, 120, 100, 256, 1288, 13, 256}));
}

TEST_F(BossShared, GlowsCloseOnTheirTargetAndBlastsLineUp) {
    const Turn t = TurnOf(Boss());
    t.ConvergingGlow(3000, 4000, 5000, 6000);
    const auto glows = OfType(514);
    ASSERT_EQ(glows.size(), 1u);
    const EnemyRecord& g = glows[0];
    EXPECT_EQ(g.x, 3000);
    EXPECT_EQ(g.y, 4000);
    EXPECT_GE(g.z, 12800);
    EXPECT_LT(g.z, 64000);
    EXPECT_EQ(g.ax, 5000);
    EXPECT_EQ(g.ay, 6000);
    EXPECT_EQ(g.az, 25600);
    EXPECT_EQ(g.state, -1);
    // The OR is 0 only if each of these fields is 0, so one check covers all six.
    EXPECT_EQ(g.vx | g.vy | g.vz | g.hp | g.param | g.group, 0);

    t.BlastChain(1000, 2000, 25600, 64, 7, 0, 2816, 13);
    const auto blasts = OfType(258);
    ASSERT_EQ(blasts.size(), 7u);
    // The chain starts one step away from its origin, at 2000 + 2816 = 4816. Only the first blast
    // keeps the state 13 that was passed in; the others have 5, which is 8 less.
    for (int32_t k = 1; k <= 7; ++k) {
        const EnemyRecord& b = blasts[k - 1];
        EXPECT_EQ(b.x, 1000);
        EXPECT_EQ(b.y, 2000 + 2816 * k);
        EXPECT_EQ(b.angle, 64);
        EXPECT_EQ(b.state, 5 + (k == 1 ? 8 : 0));
    }
}

TEST_F(BossShared, FountainFiresTwoFramesInEachPeriod) {
    const int32_t boss = Boss();
    for (int32_t difficult : {1, 2}) {
        g_config.difficult = difficult;
        std::vector<int32_t> firing;
        for (int32_t age = 0; age < 12; ++age) {
            pool.Record(boss).age = age;
            fired = false;
            const size_t before = OfType(262).size();
            TurnOf(boss).Fountain(64);
            if (OfType(262).size() > before) {
                firing.push_back(age);
                EXPECT_TRUE(fired);
            }
        }
        // Firing happens while age % period is below 2, with period 4 on difficulty 1 and 3 on
        // difficulty 2. Age 11 stays silent on both, as 11 % 4 is 3 and 11 % 3 is 2.
        const std::vector<int32_t> want = difficult < 2 ? std::vector<int32_t>{0, 1, 4, 5, 8, 9}
                                                        : std::vector<int32_t>{0, 1, 3, 4, 6, 7, 9, 10};
        EXPECT_EQ(firing, want) << difficult;
    }
    // Covers the shots of both difficulties. They start level or rising, since vy is at most 0,
    // and a positive ay bends them back down.
    for (const EnemyRecord& b : OfType(262)) {
        EXPECT_EQ(b.param, 1010);
        EXPECT_GE(b.ay, 5);
        EXPECT_LE(b.ay, 14);
        EXPECT_LE(b.vy, 0);
        EXPECT_GE(b.vx, -150);
        EXPECT_LT(b.vx, 150);
    }
}

}  // namespace

// Boss 1000 and its death sequence 1100 in a pool of their own.
#include <gtest/gtest.h>

#include <algorithm>

#include "game/enemies/boss.h"
#include "game/enemies/object_types.h"
#include "tests/enemies/boss_fixture.h"

namespace {

// Keeps boss 1000 in record 0 and moves it through its script by writing its age, so that a test
// can look at a single frame of a phase without playing up to it. The same record turns into the
// death sequence 1100.
class Boss1000 : public BossTest {
protected:
    // The seed is set in the constructor because that runs before SetUp().
    Boss1000() { seed = 5; }
    void SetUp() override {
        BossTest::SetUp();
        pool.AddBoss(0, 0, 1000, 0);
    }

    EnemyRecord& Boss() { return pool.Record(0); }

    // Fire counts of the frames at the given ages.
    std::vector<int32_t> FireAt(const std::vector<int32_t>& ages) {
        // Each age gets one frame with the other records removed, so the result holds one count
        // per age, in the order given.
        std::vector<int32_t> out;
        for (int32_t a : ages) {
            RemoveAllBut(0);
            // Every window from the middle of the field, where no bullet leaves it on its first step.
            EnemyRecord& b = Boss();
            b.age = a;
            b.x = 12000;
            b.y = 5250;
            b.vx = b.vy = b.ax = b.ay = 0;
            Frame();
            out.push_back(Fresh({kObjBullet, kObjPatternBullet}));
        }
        return out;
    }
};

// Fifteen frames complete the drop, and the sixteenth shows that neither speed nor acceleration is
// left over.
TEST_F(Boss1000, DropsInAndStopsAt5250) {
    for (int i = 0; i < 15; ++i) Frame();
    EXPECT_EQ(Boss().y, 5250);
    EXPECT_EQ(Boss().vy, 0);
    EXPECT_EQ(Boss().ay, 0);
    Frame();
    EXPECT_EQ(Boss().y, 5250);
}

TEST_F(Boss1000, BodyRingsZoomInAndTheCircleIsAlwaysThere) {
    FrameResult f = Frame();
    auto rings = draw.Of("PutRotateDepthRop");
    ASSERT_EQ(rings.size(), 2u);
    EXPECT_EQ(rings[0][2], 1260);
    EXPECT_EQ(rings[0][3], 20);  // full hit points
    // The zoom rises from 56 at age 0 to 256 at age 40, a gain of 200.
    EXPECT_EQ(rings[0][5], 56);
    EXPECT_EQ(hits.enemyList->count, 1);
    EXPECT_EQ(hits.enemyList->radius[0], 4000);
    EXPECT_EQ(f.pressure, 1);
    EXPECT_EQ(f.multiplier, 1);
    Boss().age = 40;
    Frame();
    EXPECT_EQ(draw.Of("PutRotateDepthRop")[0][5], 256);
}

TEST_F(Boss1000, GaugeColumnsFollowTheHitPoints) {
    struct Case {
        int32_t hp;
        int32_t maxHp;
        int32_t columns;
    };
    // The cases fit hp * 200 / maxHp + 1 in whole numbers: 3000 of 6000 gives 100 + 1 = 101 and 1
    // of 6000 gives 0 + 1. With maxHp 0 the single column remains.
    const Case cases[] = {{6000, 6000, 201}, {3000, 6000, 101}, {1, 6000, 1}, {5, 0, 1}, {0, 0, 1}};
    for (const Case& c : cases)
        EXPECT_EQ(BossGaugeColumns(c.hp, c.maxHp), c.columns) << c.hp << "/" << c.maxHp;
    Boss().hp = 3000;
    Frame();
    int32_t columns = 0;
    for (const auto& d : draw.Of("PutCenteredRop")) columns += d[2] == 766;
    EXPECT_EQ(columns, 101);
    const auto plates = draw.Of("PutCentered");
    EXPECT_TRUE(std::any_of(plates.begin(), plates.end(), [](const RecordedDraw& d) {
        return d.args == std::vector<int32_t>{120, 20, 768, 511};
    }));
}

// The ages are chosen on and around the firing steps. The first attack fits multiples of 12 on
// difficulty 1 (48, 60, 72) and of 8 on difficulty 2, and 440, though a multiple of 8, is already
// outside its window. The shots from 480 on last 4 frames on difficulty 1 and 8 on difficulty 2.
// The volleys of 32 fit multiples of 24 (888, 912) and of 16 (880, 896).
TEST_F(Boss1000, AttackWindowsByDifficulty) {
    g_config.difficult = 1;
    EXPECT_EQ(FireAt({40, 44, 48, 60, 72}), (std::vector<int32_t>{0, 0, 14, 14, 14}));
    EXPECT_EQ(FireAt({480, 483, 484, 1240, 2040}), (std::vector<int32_t>{1, 1, 0, 0, 0}));
    EXPECT_EQ(FireAt({880, 888, 896, 904, 912}), (std::vector<int32_t>{0, 32, 0, 0, 32}));
    g_config.difficult = 2;
    EXPECT_EQ(FireAt({40, 48, 56, 439, 440}), (std::vector<int32_t>{14, 14, 14, 0, 0}));
    EXPECT_EQ(FireAt({484, 487, 488}), (std::vector<int32_t>{1, 1, 0}));
    EXPECT_EQ(FireAt({880, 888, 896, 904}), (std::vector<int32_t>{32, 0, 32, 0}));
    for (int32_t d : {1, 2}) {
        g_config.difficult = d;
        EXPECT_EQ(FireAt({1280, 1281, 1639, 1640}), (std::vector<int32_t>{2, 2, 2, 0}));
        EXPECT_EQ(FireAt({1680, 1681, 2080, 2081, 2480, 2481, 2839}),
                  (std::vector<int32_t>{1, 0, 64, 0, 1, 0, 0}));
    }
}

TEST_F(Boss1000, TheLoopReturnsToAge41WithoutFiring) {
    Boss().y = 5250;
    Boss().vx = 100;
    Boss().ax = 4;
    Boss().age = 2840;
    Frame();
    EXPECT_EQ(Fresh({kObjBullet, kObjPatternBullet}), 0);
    // The sway is started in the frame at age 40, so going back to 41 skips that start and keeps
    // the running vx and ax.
    EXPECT_EQ(Boss().age, 41);
    EXPECT_EQ(Boss().ax, 4);  // the sway is not restarted
}

TEST_F(Boss1000, TheSwayReversesPast200) {
    Boss().age = 40;
    Frame();
    EXPECT_EQ(Boss().vx, -200);
    EXPECT_EQ(Boss().ax, 4);
    // 198 + 4 = 202 is past 200, so ax turns to -4 in the same frame; the speed itself is not cut
    // back to 200.
    Boss().vx = 198;
    Frame();
    EXPECT_EQ(Boss().vx, 202);
    EXPECT_EQ(Boss().ax, -4);
}

TEST_F(Boss1000, DeathSequenceSinksFreezesTheClockAndEndsTheFight) {
    Frame();
    // The height is taken before the kill, because the sequence sinks 50 a frame from there: 260
    // frames add 13000.
    const int32_t y = Boss().y;
    pool.Damage(0, 0, 6000, 1);
    ASSERT_EQ(Boss().type, 1100);
    ASSERT_EQ(Boss().age, 0);
    // Three ordinary enemies after the boss still count in the frame that ends the fight.
    for (int k = 0; k < 3; ++k) {
        EnemyRecord e{};
        e.x = 3000 + 6000 * k;
        e.y = 3000;
        e.z = 25600;
        e.vx = 1;
        e.type = 5;
        e.hp = 1000;
        pool.AddRecord(e);
    }
    // The console is emptied here so that the check for no pending lines covers the sequence
    // alone.
    g_console.Clear();
    FrameResult f{};
    for (int age = 0; age < 260; ++age) {
        f = Frame();
        ASSERT_EQ(f.timeDelta, 0) << age;
        ASSERT_GE(f.pressure, 0) << age;
    }
    EXPECT_EQ(Boss().y, y + 260 * 50);
    EXPECT_EQ(g_console.pending, 0);
    f = Frame();
    // The end of the fight gives -200, and the three enemies add 1 each.
    EXPECT_EQ(f.pressure, -197);
    EXPECT_EQ(Boss().type, -1);
    std::vector<std::string> lines;
    // Reading from the highest index down puts the lines in the order of the message; queue[0]
    // holds its last line.
    for (int32_t i = g_console.pending - 1; i >= 0; --i) lines.emplace_back(g_console.queue[i].text);
    EXPECT_EQ(lines, (std::vector<std::string>{"Deamon deleted.", "Transfer NetworkRoot...", "........",
                                               " Analyze Tracelog", "  in oder to know ZIV-MALTHEN.",
                                               " Next Target -> Chaos Server."}));
    EXPECT_EQ(g_console.queue[0].holdFrames, 80);
}

TEST_F(Boss1000, DeathSequenceBurstsAndDebris) {
    pool.Damage(0, 0, 6000, 1);
    Boss().age = 160;
    // The burst at age 160 is seen by the number of active records, which has to grow within one
    // frame.
    const int32_t before = pool.ActiveCount();
    Frame();
    EXPECT_GT(pool.ActiveCount(), before);
    Boss().age = 240;
    // Earlier sounds are dropped so that sound 5 is counted for the frame at age 240 alone.
    pool.ClearSounds();
    Frame();
    EXPECT_EQ(CountType(899), 1);
    EXPECT_EQ(std::count(pool.sounds.begin(), pool.sounds.end(), 5), 1);
    Boss().age = 241;
    draw.Clear();
    Frame();
    // The pattern number stands at index 2 or 4 depending on the drawing call, so both are looked
    // at, and the size test keeps index 4 within the arguments. From age 241 the body is no longer
    // drawn.
    bool bodyDrawn = false;
    for (const auto& d : draw.calls)
        bodyDrawn |= d.args.size() > 4 && (d.args[2] == 1369 || d.args[4] == 1369);
    EXPECT_FALSE(bodyDrawn);
}

}  // namespace

// Thousands of frames of a busy pool of the later enemy families (types 54 to 127, with and
// without behaviours of their own), the player moving and a collision pass hitting and
// destroying: run under the sanitizers.
#include <cstring>
#include <random>

#include "orlix/tables.h"
#include "tests/enemies/pool_fixture.h"

namespace {

// Long enough to carry the difficulty through each of its steps: frame * 5 / 3000 gives 0 for the
// first 600 frames and 4 for the last 600.
constexpr int32_t kFrames = 3000;

// One generator supplies the records, the number added per frame and the damage rolls. An extra In
// call anywhere shifts all later values, so a seed then stands for a different run.
class FamilySoak {
public:
    explicit FamilySoak(uint32_t seed) : rng(seed) {}

    int32_t In(int32_t lo, int32_t hi) { return std::uniform_int_distribution<int32_t>(lo, hi)(rng); }

    // Any type from 54 to 127, with fields in the ranges a schedule or a script could give.
    EnemyRecord Random() {
        EnemyRecord r = kFreeRecord;
        r.type = In(54, 127);
        r.x = In(-2000, 26000);
        r.y = In(-2000, 26000);
        r.z = In(0, 2) == 0 ? 25600 : In(8000, 40000);
        r.vx = In(-400, 400);
        r.vy = In(-400, 400);
        r.vz = In(-200, 200);
        r.ax = In(-12, 12);
        r.ay = In(-12, 12);
        r.az = In(-5, 5);
        r.angle = In(-300, 300);
        r.state = In(-5, 6);
        r.hp = In(1, 60);
        r.counter = In(0, 400);
        // One record in four joins a group from 1 to 20; the rest carry 0, which AddRecord does
        // not count.
        r.group = In(0, 3) == 0 ? In(1, 20) : 0;
        // These types need other ranges than the general ones above, so their fields are drawn a
        // second time. For 126 and 127, ax, ay and az get values the size of positions instead of
        // small accelerations.
        switch (r.type) {
            case 65:
                r.param = In(-10, 2100);  // a carrier that may be anything, or off the pool
                break;
            case 66:
                r.vx = In(-4, 4);
                break;
            case 116:
                r.ay = In(-5000, 24000);
                break;
            case 118:
                r.az = In(0, 5);
                break;
            case 126:
            case 127:
                r.ax = In(0, 24000);
                r.ay = In(0, 24000);
                r.az = In(8000, 30000);
                r.state = In(-2, 4);
                break;
            default:
                break;
        }
        return r;
    }

    std::mt19937 rng;
};

TEST_F(PoolTest, SoakOfTheLaterEnemyFamiliesWithCollisions) {
    for (const uint32_t seed : {11u, 12u, 13u}) {
        FamilySoak soak(seed);
        // Seeds the separate global generator that the pool itself draws from, so both sources of
        // chance restart together.
        RandomSeed(seed);
        pool.Init();
        flags.Reset();
        for (int32_t i = 0; i < 1200; ++i) pool.AddRecord(soak.Random());
        int32_t peak = 0;
        for (int32_t frame = 0; frame < kFrames; ++frame) {
            g_config.difficult = frame * 5 / kFrames;
            g_config.ref = frame % 3;
            g_console.Clear();
            const int32_t n = soak.In(0, 10);
            for (int32_t i = 0; i < n; ++i) pool.AddRecord(soak.Random());
            if (frame % 700 == 699) pool.CancelBullets();

            // The x swing takes 768 frames and the y swing 1280, so the pair repeats only after
            // 3840, longer than the run. The cosine index reaches 255 + 64, past a single turn of
            // the table.
            const int32_t px = 12000 + 10000 * g_sinTable[(frame / 3) & 255] / 256;
            const int32_t py = 16000 + 6000 * g_sinTable[((frame / 5) & 255) + 64] / 256;
            const FrameResult result = Frame(px, py);
            ASSERT_GE(result.pressure, 0);
            ASSERT_LE(result.pressure, 2048);
            ASSERT_LE(result.multiplier, 2048);

            // Circles name live records of their own kind; a hit may destroy them.
            const HitsRange& enemies = *hits.enemyList;
            // Must come before the damage below, which can free a record while its circle is still
            // listed.
            for (int32_t e = 0; e < enemies.count; ++e) {
                ASSERT_TRUE(pool.Valid(enemies.owner[e]));
                ASSERT_EQ(pool.Record(enemies.owner[e]).type, enemies.kind[e]) << "frame " << frame;
            }
            // Steps through 0, 3, up to 27, so at most ten enemies are hit in a frame.
            for (int32_t e = 0; e < enemies.count && e < 30; e += 3)
                pool.Damage(enemies.owner[e], soak.In(0, 1), soak.In(1, 40), result.multiplier);
            const HitsRange& bullets = *hits.bulletList;
            for (int32_t b = 0; b < bullets.count; b += 7) {
                if (bullets.kind[b] == 512 || bullets.kind[b] == 516) {
                    pool.Remove(bullets.owner[b]);
                } else {
                    pool.Destroy(bullets.owner[b], 0, 3, 0);
                }
            }
            int32_t live = 0;
            // Counted by hand because ActiveCount leaves out records that came in through
            // AddRecord.
            for (int32_t i = 0; i < pool.Capacity(); ++i) live += pool.Record(i).type != -1;
            peak = std::max(peak, live);
            if (frame % 500 == 0) {
                for (int32_t i = 0; i < pool.Capacity(); ++i) {
                    const EnemyRecord& r = pool.Record(i);
                    if (r.type == -1) {
                        ASSERT_EQ(std::memcmp(&r, &kFreeRecord, sizeof r), 0) << i;
                    }
                }
            }
        }
        // Guards against a soak that passes only because the pool ran nearly empty.
        EXPECT_GT(peak, 1000) << seed;
        EXPECT_FALSE(pool.sounds.empty());
    }
}

}  // namespace

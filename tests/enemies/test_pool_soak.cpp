// Thousands of frames of a busy pool of every built type, with the player moving and the
// collision pass hitting, destroying and collecting: run under the sanitizers.
#include <cstring>
#include <random>

#include "orlix/tables.h"
#include "tests/enemies/pool_fixture.h"

namespace {

constexpr int32_t kFrames = 3000;

const int32_t kBuiltTypes[] = {1,   2,   3,   4,   5,   6,   8,   9,   10,  11,  12,  13,  21,  22,  23,
                               24,  25,  26,  27,  28,  31,  32,  33,  38,  39,  40,  41,  48,  49,  51,
                               52,  53,  128, 129, 130, 131, 132, 133, 134, 250, 251, 252, 253, 254, 255,
                               256, 257, 258, 259, 260, 261, 262, 263, 264, 265, 266, 267, 268, 269, 512,
                               513, 514, 515, 516, 517, 800, 897, 898, 899, 900, 901, 902, 2048};

class Soak {
public:
    explicit Soak(uint32_t seed) : rng(seed) {}

    int32_t In(int32_t lo, int32_t hi) { return std::uniform_int_distribution<int32_t>(lo, hi)(rng); }

    // A record as a schedule or a scene could hand it over: fields in the ranges the types use.
    EnemyRecord Random() {
        EnemyRecord r = kFreeRecord;
        r.type = kBuiltTypes[In(0, static_cast<int32_t>(std::size(kBuiltTypes)) - 1)];
        r.x = In(-2000, 26000);
        r.y = In(-2000, 26000);
        r.z = In(0, 3) == 0 ? 25600 : In(8000, 40000);
        r.vx = In(-400, 400);
        r.vy = In(-400, 400);
        r.vz = In(-200, 200);
        r.ax = In(-12, 12);
        r.ay = In(-12, 12);
        r.az = In(-5, 5);
        r.angle = In(0, 255);
        r.state = In(0, 7);
        r.hp = In(1, 60);
        r.speed = In(0, 400);
        r.popup = In(0, 40);
        r.group = In(0, 3) == 0 ? In(1, 20) : 0;
        switch (r.type) {
            case 33:
                r.vx = In(0, 24000);
                r.vy = In(0, 24000);
                r.state = In(0, 3);
                break;
            case 131:
                r.state = In(0, 2048);  // a target that may be anything, or off the pool
                r.speed = 100;
                break;
            case 134:
                r.state = 4 * In(0, 16);
                break;
            case 266:
                r.state = In(-2, 30);
                r.ax = In(0, 24000);
                r.ay = In(0, 24000);
                break;
            case 514:
                r.ax = In(0, 24000);
                r.ay = In(0, 24000);
                r.az = In(8000, 40000);
                break;
            default:
                break;
        }
        return r;
    }

    std::mt19937 rng;
};

// The real entry points of the display list, with the queueing replaced by a count.
class CountingDraw : public VumiDraw {
public:
    CountingDraw() : VumiDraw(16, nullptr) {}
    void Submit(int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t,
                int32_t, int32_t, int32_t, int32_t, int32_t, int32_t) override {
        ++submitted;
    }
    int64_t submitted = 0;
};

void ExpectFreeRecordsClear(const VumiEnemy& pool) {
    for (int32_t i = 0; i < pool.Capacity(); ++i) {
        const EnemyRecord& r = pool.Record(i);
        if (r.type != -1) continue;
        ASSERT_EQ(std::memcmp(&r, &kFreeRecord, sizeof r), 0) << "free record " << i;
    }
}

TEST_F(PoolTest, SoakOfEveryBuiltTypeWithCollisions) {
    CountingDraw display;
    TestPool busy(VumiPoolServices{&display, &hits, nullptr, nullptr, &flags}, 2048);
    for (const uint32_t seed : {1u, 2u, 3u}) {
        Soak soak(seed);
        RandomSeed(seed);
        busy.Init();
        flags.Reset();
        for (int32_t i = 0; i < 1500; ++i) busy.AddRecord(soak.Random());
        int32_t peak = 0;
        for (int32_t frame = 0; frame < kFrames; ++frame) {
            g_config.difficult = frame * 5 / kFrames;
            g_config.ref = frame % 3;
            g_console.Clear();
            for (HitsRange* list : {hits.shotList.get(), hits.enemyList.get(), hits.bulletList.get()})
                list->Clear();
            const int32_t n = soak.In(0, 12);
            for (int32_t i = 0; i < n; ++i) busy.AddRecord(soak.Random());
            if (frame % 700 == 699) busy.CancelBullets();

            // The ship wanders over the field.
            const int32_t px = 12000 + 10000 * g_sinTable[(frame / 3) & 255] / 256;
            const int32_t py = 16000 + 6000 * g_sinTable[((frame / 5) & 255) + 64] / 256;
            const FrameResult result = busy.Run(px, py);
            ASSERT_LE(result.pressure, 2048);
            ASSERT_GE(result.pressure, 0);
            ASSERT_LE(result.multiplier, 2048);

            // A collision pass of sorts: shots on enemies, bullets on the ship, in list order.
            const HitsRange& shots = *hits.shotList;
            const HitsRange& enemies = *hits.enemyList;
            for (int32_t s = 0; s < shots.count && s < 40; ++s) {
                const int32_t e = soak.In(0, enemies.count);
                if (e >= enemies.count) continue;
                busy.HitSpark(enemies.owner[e], shots.owner[s]);
                busy.Damage(enemies.owner[e], soak.In(0, 1), soak.In(1, 40), result.multiplier);
                busy.Destroy(shots.owner[s], 0, 0, 0);
            }
            const HitsRange& bullets = *hits.bulletList;
            for (int32_t b = 0; b < bullets.count; b += 7) {
                if (bullets.kind[b] == 512 || bullets.kind[b] == 516) {
                    busy.Remove(bullets.owner[b]);
                } else {
                    busy.Destroy(bullets.owner[b], 0, 3, 0);
                }
            }
            int32_t live = 0;
            for (int32_t i = 0; i < busy.Capacity(); ++i) live += busy.Record(i).type != -1;
            peak = std::max(peak, live);
            if (frame % 500 == 0) ExpectFreeRecordsClear(busy);
        }
        ExpectFreeRecordsClear(busy);
        EXPECT_GT(peak, 1000) << seed;
        EXPECT_FALSE(busy.sounds.empty());
        EXPECT_GT(display.submitted, 0);
    }
}

}  // namespace

// Thousands of frames of a busy pool, with the player moving and a collision pass hitting,
// destroying and collecting: run under the sanitizers. One harness; each case only says which
// records a schedule or a scene could hand over.
#include <cstring>
#include <random>

#include "orlix/tables.h"
#include "tests/enemies/pool_fixture.h"

namespace {

constexpr int32_t kFrames = 3000;

class Rng {
public:
    explicit Rng(uint32_t seed) : engine(seed) {}
    int32_t In(int32_t lo, int32_t hi) { return std::uniform_int_distribution<int32_t>(lo, hi)(engine); }

private:
    std::mt19937 engine;
};

// A record of the given type somewhere on or near the field, moving; one in edgeOdds + 1 sits on the
// far plane, one in four belongs to a group.
EnemyRecord Wandering(Rng& rng, int32_t type, int32_t edgeOdds) {
    EnemyRecord r = kFreeRecord;
    r.type = type;
    r.x = rng.In(-2000, 26000);
    r.y = rng.In(-2000, 26000);
    r.z = rng.In(0, edgeOdds) == 0 ? 25600 : rng.In(8000, 40000);
    r.vx = rng.In(-400, 400);
    r.vy = rng.In(-400, 400);
    r.vz = rng.In(-200, 200);
    r.ax = rng.In(-12, 12);
    r.ay = rng.In(-12, 12);
    r.az = rng.In(-5, 5);
    r.hp = rng.In(1, 60);
    r.group = rng.In(0, 3) == 0 ? rng.In(1, 20) : 0;
    return r;
}

const int32_t kBuiltTypes[] = {1,   2,   3,   4,   5,   6,   8,   9,   10,  11,  12,  13,  21,  22,  23,
                               24,  25,  26,  27,  28,  31,  32,  33,  38,  39,  40,  41,  48,  49,  51,
                               52,  53,  128, 129, 130, 131, 132, 133, 134, 250, 251, 252, 253, 254, 255,
                               256, 257, 258, 259, 260, 261, 262, 263, 264, 265, 266, 267, 268, 269, 512,
                               513, 514, 515, 516, 517, 800, 897, 898, 899, 900, 901, 902, 2048};

// Any built type, with fields in the ranges the types use.
EnemyRecord AnyBuiltType(Rng& rng) {
    EnemyRecord r =
        Wandering(rng, kBuiltTypes[rng.In(0, static_cast<int32_t>(std::size(kBuiltTypes)) - 1)], 3);
    r.angle = rng.In(0, 255);
    r.state = rng.In(0, 7);
    r.speed = rng.In(0, 400);
    r.popup = rng.In(0, 40);
    switch (r.type) {
        case 33:
            r.vx = rng.In(0, 24000);
            r.vy = rng.In(0, 24000);
            r.state = rng.In(0, 3);
            break;
        case 131:
            r.state = rng.In(0, 2048);  // a target that may be anything, or off the pool
            r.speed = 100;
            break;
        case 134:
            r.state = 4 * rng.In(0, 16);
            break;
        case 266:
            r.state = rng.In(-2, 30);
            r.ax = rng.In(0, 24000);
            r.ay = rng.In(0, 24000);
            break;
        case 514:
            r.ax = rng.In(0, 24000);
            r.ay = rng.In(0, 24000);
            r.az = rng.In(8000, 40000);
            break;
        default:
            break;
    }
    return r;
}

// Any of the later enemy families (types 54 to 127, with and without behaviours of their own).
EnemyRecord AnyLaterFamily(Rng& rng) {
    EnemyRecord r = Wandering(rng, rng.In(54, 127), 2);
    r.angle = rng.In(-300, 300);
    r.state = rng.In(-5, 6);
    r.counter = rng.In(0, 400);
    switch (r.type) {
        case 65:
            r.param = rng.In(-10, 2100);  // a carrier that may be anything, or off the pool
            break;
        case 66:
            r.vx = rng.In(-4, 4);
            break;
        case 116:
            r.ay = rng.In(-5000, 24000);
            break;
        case 118:
            r.az = rng.In(0, 5);
            break;
        case 126:
        case 127:
            r.ax = rng.In(0, 24000);
            r.ay = rng.In(0, 24000);
            r.az = rng.In(8000, 30000);
            r.state = rng.In(-2, 4);
            break;
        default:
            break;
    }
    return r;
}

struct SoakCase {
    const char* name;
    EnemyRecord (*make)(Rng&);
    uint32_t seeds[3];
    int32_t start;     // records handed over before the first frame
    int32_t perFrame;  // at most this many more each frame
};

void PrintTo(const SoakCase& c, std::ostream* os) {
    *os << c.name;
}

const SoakCase kCases[] = {
    {"EveryBuiltType", AnyBuiltType, {1, 2, 3}, 1500, 12},
    {"TheLaterFamilies", AnyLaterFamily, {11, 12, 13}, 1200, 10},
};

class PoolSoak : public PoolTest, public testing::WithParamInterface<SoakCase> {
protected:
    void ExpectFreeRecordsClear() {
        for (int32_t i = 0; i < pool.Capacity(); ++i) {
            const EnemyRecord& r = pool.Record(i);
            if (r.type != -1) continue;
            ASSERT_EQ(std::memcmp(&r, &kFreeRecord, sizeof r), 0) << "free record " << i;
        }
    }

    // A collision pass of sorts, in list order: shots on enemies, more hits on enemies, bullets
    // on the ship. Every circle must name a live record of its own kind.
    void Collide(Rng& rng, const FrameResult& result, int32_t frame) {
        const HitsRange& enemies = *hits.enemyList;
        for (int32_t e = 0; e < enemies.count; ++e) {
            ASSERT_TRUE(pool.Valid(enemies.owner[e])) << "frame " << frame;
            ASSERT_EQ(pool.Record(enemies.owner[e]).type, enemies.kind[e]) << "frame " << frame;
        }
        const HitsRange& shots = *hits.shotList;
        for (int32_t s = 0; s < shots.count && s < 40; ++s) {
            const int32_t e = rng.In(0, enemies.count);
            if (e >= enemies.count) continue;
            pool.HitSpark(enemies.owner[e], shots.owner[s]);
            pool.Damage(enemies.owner[e], rng.In(0, 1), rng.In(1, 40), result.multiplier);
            pool.Destroy(shots.owner[s], 0, 0, 0);
        }
        for (int32_t e = 0; e < enemies.count && e < 30; e += 3)
            pool.Damage(enemies.owner[e], rng.In(0, 1), rng.In(1, 40), result.multiplier);
        const HitsRange& bullets = *hits.bulletList;
        for (int32_t b = 0; b < bullets.count; b += 7) {
            if (bullets.kind[b] == 512 || bullets.kind[b] == 516) {
                pool.Remove(bullets.owner[b]);
            } else {
                pool.Destroy(bullets.owner[b], 0, 3, 0);
            }
        }
    }

    void Soak(const SoakCase& c, uint32_t seed) {
        Rng rng(seed);
        RandomSeed(seed);
        pool.Init();
        flags.Reset();
        pool.sounds.clear();
        for (int32_t i = 0; i < c.start; ++i) pool.AddRecord(c.make(rng));
        int32_t peak = 0;
        int64_t drawn = 0;
        for (int32_t frame = 0; frame < kFrames; ++frame) {
            g_config.difficult = frame * 5 / kFrames;
            g_config.ref = frame % 3;
            g_console.Clear();
            const int32_t n = rng.In(0, c.perFrame);
            for (int32_t i = 0; i < n; ++i) pool.AddRecord(c.make(rng));
            if (frame % 700 == 699) pool.CancelBullets();

            // The ship wanders over the field.
            const int32_t px = 12000 + 10000 * g_sinTable[(frame / 3) & 255] / 256;
            const int32_t py = 16000 + 6000 * g_sinTable[((frame / 5) & 255) + 64] / 256;
            const FrameResult result = Frame(px, py);
            drawn += static_cast<int64_t>(draw.calls.size());
            ASSERT_GE(result.pressure, 0);
            ASSERT_LE(result.pressure, 2048);
            ASSERT_LE(result.multiplier, 2048);
            Collide(rng, result, frame);
            if (HasFatalFailure()) return;

            peak = std::max(peak, Live());
            if (frame % 500 == 0) ExpectFreeRecordsClear();
        }
        ExpectFreeRecordsClear();
        EXPECT_GT(peak, 1000);
        EXPECT_FALSE(pool.sounds.empty());
        EXPECT_GT(drawn, 0);
    }
};

TEST_P(PoolSoak, BusyPoolsWithCollisionsKeepTheirRecordsSound) {
    for (const uint32_t seed : GetParam().seeds) {
        SCOPED_TRACE(testing::Message() << "seed " << seed);
        Soak(GetParam(), seed);
        if (HasFatalFailure()) return;
    }
}

INSTANTIATE_TEST_SUITE_P(Records, PoolSoak, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<SoakCase>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace

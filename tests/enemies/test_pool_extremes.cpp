// Schedules may hold any number a 32-bit field can take: records of every type with a behaviour,
// spawned through the schedule reader with extreme values, run for thousands of frames with the
// collision pass hitting them. The sanitizers watch every sum; the pool must stay consistent.
#include <climits>
#include <string>

#include "game/enemies/schedule.h"
#include "tests/enemies/pool_fixture.h"
#include "tests/enemies/schedule_play.h"

namespace {

// The 14 spawn values of a schedule line except the type, in file order.
struct Values {
    const char* name;
    int64_t x, y, z, vx, vy, vz, ax, ay, az, hp, group, state, angle;
};

constexpr int64_t kMax = INT32_MAX;
constexpr int64_t kMin = INT32_MIN;

const Values kValueSets[] = {
    {"all largest", kMax, kMax, kMax, kMax, kMax, kMax, kMax, kMax, kMax, kMax, kMax, kMax, kMax},
    {"all smallest", kMin, kMin, kMin, kMin, kMin, kMin, kMin, kMin, kMin, kMin, kMin, kMin, kMin},
    {"on the field, flung forward", 12000, 12000, 25600, kMax, kMax, kMax, kMax, kMax, kMax, 1, 3, kMax,
     kMax},
    {"on the field, flung back", 12000, 6000, 25600, kMin, kMin, kMin, kMin, kMin, kMin, kMin + 1, 0, kMin,
     kMin},
    {"on the field, still, any state", 12000, 8000, 25600, 0, 0, 0, 0, 0, 0, kMax, 5, kMin, kMax},
    {"far off the field", kMin, kMax, 25600, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0},
    {"below the field, bouncing", kMin, kMin, 25600, kMin, kMin, 0, 0, 0, 0, 1, 0, 4, 0},
    {"drifting to the edge", 23999, 23999, 25599, 1, 1, 1, kMax, kMax, kMax, kMin + 2, 0, 2, 64},
};

// One T line per type with a behaviour, two frames apart from frame 1 on.
std::string ScheduleOf(const Values& v) {
    std::string text;
    int32_t frame = 1;
    for (int32_t type = 0; type <= 2048; ++type) {
        if (BehaviourOf(type) == nullptr) continue;
        const int64_t fields[] = {v.x,  v.y,  v.z,  v.vx, v.vy,    v.vz,    v.ax,
                                  v.ay, v.az, type, v.hp, v.group, v.state, v.angle};
        text += 'T';
        text += std::to_string(frame);
        for (int64_t f : fields) {
            text += ',';
            text += std::to_string(f);
        }
        text += "\n";
        frame += 2;
    }
    return text;
}

class PoolExtremes : public PoolTest {};

TEST_F(PoolExtremes, ExtremeScheduleValuesRunThousandsOfFrames) {
    for (const Values& v : kValueSets) {
        SCOPED_TRACE(v.name);
        pool.Init();
        flags.Reset();
        VumiEnemyControl control;
        const std::string text = ScheduleOf(v);
        control.ParseText(text.data(), text.size());
        ASSERT_GT(control.spawnCount, 100);
        for (int32_t frame = 0; frame < 1200; ++frame) {
            vumi_test::SpawnDue(control, pool, flags, frame);
            const FrameResult result = Frame(12000 + frame % 9000, 20000 - frame % 7000);
            // The collision pass of the stage, and a hit on every record now and then, as the
            // player's shots and the ship's body would bring them.
            vumi_test::CollisionPass(pool, hits, 46, result.multiplier);
            if (frame % 16 == 5) {
                for (int32_t i = 0; i < pool.Capacity(); ++i)
                    if (pool.Record(i).type != -1) pool.Damage(i, 1, 4, result.multiplier);
            }
            flags.Tick();
        }
        // Every record the pool holds is either free (all zero) or in use.
        for (int32_t i = 0; i < pool.Capacity(); ++i) {
            const EnemyRecord& r = pool.Record(i);
            if (r.type == -1) {
                EXPECT_EQ(r.x | r.y | r.hp | r.age, 0) << i;
            }
        }
    }
}

}  // namespace

// libFuzzer target: any bytes as a stage schedule whose spawns go into the object pool, which
// then runs some hundred frames with the stage's collision pass: every number a file can hold
// reaches the behaviours' arithmetic, the hits and the group counters.
#include <cstdint>
#include <cstdlib>

#include "game/enemies/enemy.h"
#include "game/enemies/schedule.h"
#include "game/services/console.h"
#include "game/services/draw.h"
#include "game/services/flag_class.h"
#include "game/services/hits.h"
#include "game/services/random.h"
#include "settings/config.h"
#include "tests/enemies/schedule_play.h"

namespace {

constexpr int32_t kFrames = 300;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static VumiEnemyControl control;
    static VumiDraw draw(2048, nullptr);
    static VumiHits hits;
    static VumiFlagClass flags;
    static VumiEnemy pool(VumiPoolServices{&draw, &hits, nullptr, nullptr, &flags}, 2048);
    control.ParseText(reinterpret_cast<const char*>(data), size);
    pool.Init();
    flags.Reset();
    hits.ClearAll();
    draw.Discard();
    g_console.Clear();
    RandomSeed(static_cast<uint32_t>(size));
    // The settings the behaviours read, from the input's first bytes.
    const uint8_t b0 = size > 0 ? data[0] : 0;
    g_config.difficult = b0 % 6;
    g_config.ref = b0 / 6 % 4;
    g_config.bulletHitRadius = 400;
    g_config.netDown = 500;

    for (int32_t frame = 0; frame < kFrames; ++frame) {
        vumi_test::SpawnDue(control, pool, flags, frame);
        // The ship sweeps the field so that aimed fire points every way.
        const int32_t px = 12000 + (frame * 731) % 24000 - 12000;
        const int32_t py = 20000 - (frame * 457) % 20000;
        const FrameResult result = pool.Run(px, py);
        vumi_test::CollisionPass(pool, hits, 4, result.multiplier);
        hits.ClearAll();
        draw.Discard();
        flags.Tick();
    }
    return 0;
}

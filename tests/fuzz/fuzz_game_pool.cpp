// libFuzzer target: any bytes as a stage schedule whose spawns go into the object pool, which
// then runs 300 frames with the stage's collision pass: every number a file can hold
// reaches the behaviours' arithmetic, the hits and the group counters.
#include <algorithm>
#include <climits>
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

// Frames run per input. Shorter runs try more schedules but never reach what objects do late in
// their lives (100 or 150 frames ended a few minutes' fuzzing with less coverage than this).
constexpr int32_t kFrames = 300;

// The run starts at the first frame a spawn line names (at 0 when a group's end may spawn at any
// frame): no input spends its run waiting for its first spawn, however late that comes.
int32_t FirstSpawnFrame(const VumiEnemyControl& control) {
    int32_t first = -1;
    for (int32_t i = 0; i < control.lineCount; ++i) {
        const ScheduleCommand& c = control.commands[i];
        int32_t frame = -1;
        if (c.letter == 'T') frame = c.numbers[0];
        if (c.letter == 'R' || c.letter == 'N') frame = c.numbers[1];
        if (c.letter == 'F') return 0;
        if (frame >= 0 && (first < 0 || frame < first)) first = frame;
    }
    // The whole run stays below the largest frame number.
    return first < 0 ? 0 : std::min(first, INT32_MAX - kFrames);
}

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

    const int32_t start = FirstSpawnFrame(control);
    for (int32_t frame = start; frame - start < kFrames; ++frame) {
        vumi_test::SpawnDue(control, pool, flags, frame);
        // The ship sweeps the field so that aimed fire points every way.
        const int32_t step = frame - start;
        const int32_t px = 12000 + (step * 731) % 24000 - 12000;
        const int32_t py = 20000 - (step * 457) % 20000;
        const FrameResult result = pool.Run(px, py);
        vumi_test::CollisionPass(pool, hits, 4, result.multiplier);
        hits.ClearAll();
        draw.Discard();
        flags.Tick();
    }
    return 0;
}

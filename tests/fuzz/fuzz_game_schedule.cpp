// libFuzzer target: any bytes as a stage schedule parse within the table's limits, and scanning
// every frame with any group counters stays inside the table and the counters.
#include <cstdint>
#include <cstdlib>

#include "game/enemies/schedule.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static VumiEnemyControl control;
    control.ParseText(reinterpret_cast<const char*>(data), size);
    if (control.lineCount < 0 || control.lineCount > VumiEnemyControl::kMaxLines) std::abort();
    if (control.spawnCount < 0 || control.spawnCount > control.lineCount) std::abort();

    // Counters taken from the input's first bytes: used, empty and living groups alike.
    int32_t counts[VumiEnemyControl::kGroups];
    int32_t cleared[VumiEnemyControl::kGroups];
    for (int32_t g = 0; g < VumiEnemyControl::kGroups; ++g) {
        const uint8_t b = size > 0 ? data[static_cast<size_t>(g) % size] : 0;
        counts[g] = static_cast<int32_t>(b % 3) - 1;
        cleared[g] = b;
    }
    EnemyRecord record{};
    for (int32_t frame = 0; frame < 64; ++frame) {
        int32_t spawns = 0;
        for (bool f = control.FirstSpawn(&record, frame, counts, cleared); f;
             f = control.NextSpawn(&record, frame, counts, cleared)) {
            if (++spawns > control.lineCount) std::abort();
        }
    }
    return 0;
}

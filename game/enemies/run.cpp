// The pool's frame: every record's turn in index order, and what the frame meant for the run.
#include "game/enemies/behaviours.h"
#include "game/enemies/enemy.h"
#include "game/services/saturating.h"

FrameResult VumiEnemy::Run(int32_t playerX, int32_t playerY) {
    frame = FrameResult{0, -25, 0, 0, 0};
    enemyCount = 0;
    targetCount = 0;
    fired = false;
    // Records spawned above the running index take their first turn in this same pass.
    for (int32_t i = 0; i < capacity; ++i) {
        EnemyRecord& r = records[i];
        if (r.type == -1) continue;
        const Turn t{*this,
                     r,
                     i,
                     SatSub(playerX, r.x),
                     SatSub(playerY, r.y),
                     playerX,
                     playerY,
                     &frame,
                     &fired,
                     draw,
                     hits,
                     &enemyCount,
                     &targetCount,
                     &VumiEnemy::PlaySe};
        // A type without a behaviour only ages.
        if (const Behaviour run = BehaviourOf(r.type)) run(t);
        // A record freed by its turn stays all zero: its counters would mean nothing.
        if (r.type == -1) continue;
        ++r.age;
        ++r.counter;
    }
    if (fired) PlaySe(12);
    frame.pressure += enemyCount;
    frame.multiplier += targetCount;
    return frame;
}

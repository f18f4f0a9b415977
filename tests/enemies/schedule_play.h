#pragma once
// A stage's frame around the pool, for suites and fuzz targets that feed it a schedule: the due
// spawns go into the pool, and after its run the collision pass of the stage applies the hits.
#include <cstdint>

#include "game/enemies/enemy.h"
#include "game/enemies/schedule.h"
#include "game/services/flag_class.h"
#include "game/services/hits.h"

namespace vumi_test {

inline void SpawnDue(VumiEnemyControl& control, VumiEnemy& pool, VumiFlagClass& flags, int32_t frame) {
    EnemyRecord record{};
    for (bool f = control.FirstSpawn(&record, frame, flags.Counts(), flags.ClearedFrames()); f;
         f = control.NextSpawn(&record, frame, flags.Counts(), flags.ClearedFrames()))
        pool.AddRecord(record);
}

// The shots hit what they touch with the given damage, the ship's body takes what touches it.
inline void CollisionPass(VumiEnemy& pool, VumiHits& hits, int32_t damage, int32_t multiplier) {
    for (HitResult h = hits.TestShotHits(0, 0); h.indexA != -1;
         h = hits.TestShotHits(h.indexB, h.indexA + 1)) {
        pool.HitSpark(h.ownerB, h.ownerA);
        pool.Damage(h.ownerB, 1, damage, multiplier);
        pool.Destroy(h.ownerA, 1, 2, 0);
    }
    for (HitResult h = hits.TestPlayerHits(0); h.indexA != -1; h = hits.TestPlayerHits(h.indexB + 1))
        pool.Destroy(h.ownerB, 0, 3, 0);
}

}  // namespace vumi_test

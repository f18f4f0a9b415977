#pragma once
// A boss in a pool of its own: the pool fixture's pool, collision lists, recording display list
// and recorded sounds, on the headless back end with sound effects off and a random source seeded
// by the suite.
#include <initializer_list>

#include "platform/backend.h"
#include "tests/enemies/pool_fixture.h"

class BossTest : public PoolTest {
protected:
    void SetUp() override {
        PoolTest::SetUp();
        plat::SelectBackend(plat::BackendKind::Headless);
        g_config.sound = 0;
        RandomSeed(seed);
    }

    // One frame of the pool with the ship at the suite's place or the given one; a suite that
    // looks at the sounds of single frames sets soundsPerFrame.
    FrameResult Frame() { return Frame(shipX, shipY); }
    FrameResult Frame(int32_t px, int32_t py) {
        if (soundsPerFrame) pool.ClearSounds();
        return PoolTest::Frame(px, py);
    }

    // Records of the types that appeared in the last frame: they took their first turn in it.
    int32_t Fresh(std::initializer_list<int32_t> types) const {
        int32_t n = 0;
        for (int32_t i = 0; i < pool.Capacity(); ++i) {
            const EnemyRecord& r = pool.Record(i);
            for (int32_t t : types) n += r.type == t && r.age == 1;
        }
        return n;
    }
    void RemoveAllBut(int32_t keep) {
        for (int32_t i = 0; i < pool.Capacity(); ++i)
            if (i != keep) pool.Remove(i);
    }
    int32_t Draws(int32_t pattern) const { return static_cast<int32_t>(draw.WithPattern(pattern).size()); }

    uint32_t seed = 7;
    int32_t shipX = 12000;
    int32_t shipY = 20000;
    bool soundsPerFrame = false;
};

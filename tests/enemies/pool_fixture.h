#pragma once
// A pool wired to real collision lists and group counters, a display list that only records what
// it is asked to draw, and a record of the sounds.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "game/enemies/behaviours.h"
#include "game/enemies/direction.h"
#include "game/enemies/enemy.h"
#include "game/services/console.h"
#include "game/services/draw.h"
#include "game/services/flag_class.h"
#include "game/services/hits.h"
#include "game/services/random.h"
#include "settings/config.h"
#include "tests/enemies/recording_draw.h"
#include "tests/enemies/recording_sound.h"

// The pool of the fixture keeps its sounds.
using TestPool = RecordingPool;

class PoolTest : public ::testing::Test {
protected:
    RecordingDraw draw;
    VumiHits hits;
    VumiFlagClass flags;
    TestPool pool{VumiPoolServices{&draw, &hits, nullptr, nullptr, &flags}, 2048};

    void SetUp() override {
        RandomSeed(1);
        g_config.ref = 0;
        g_config.bulletHitRadius = 400;
        g_config.netDown = 250;
        g_config.difficult = 2;
        g_console.Clear();
    }

    // A record as the stage schedule hands it over: the given fields, the rest 0.
    static EnemyRecord Scheduled(int32_t type, int32_t x, int32_t y, int32_t z = 25600) {
        EnemyRecord r = kFreeRecord;
        r.type = type;
        r.x = x;
        r.y = y;
        r.z = z;
        r.hp = 10;
        return r;
    }

    int32_t CountType(int32_t type) const {
        int32_t n = 0;
        for (int32_t i = 0; i < pool.Capacity(); ++i) n += pool.Record(i).type == type;
        return n;
    }
    int32_t Live() const {
        int32_t n = 0;
        for (int32_t i = 0; i < pool.Capacity(); ++i) n += pool.Record(i).type != -1;
        return n;
    }
    int32_t FindType(int32_t type) const {
        for (int32_t i = 0; i < pool.Capacity(); ++i)
            if (pool.Record(i).type == type) return i;
        return -1;
    }
    // Runs one frame with fresh collision lists, as the stage does.
    FrameResult Frame(int32_t px = 12000, int32_t py = 20000) {
        for (HitsRange* list :
             {hits.playerList.get(), hits.shotList.get(), hits.enemyList.get(), hits.bulletList.get()})
            list->Clear();
        draw.calls.clear();
        return pool.Run(px, py);
    }
};

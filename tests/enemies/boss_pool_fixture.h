#pragma once
// A boss in a pool of its own on the headless back end and a hard setting, with a display list
// that records what it is asked to draw and a record of the sounds it makes.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>

#include "game/console.h"
#include "game/enemies/enemy.h"
#include "game/hits.h"
#include "game/random.h"
#include "platform/backend.h"
#include "settings/config.h"
#include "tests/enemies/recording_draw.h"
#include "tests/enemies/recording_sound.h"

class BossPoolTest : public ::testing::Test {
protected:
    // The settings, the random source and an empty pool; a suite's SetUp starts with it.
    void MakePool(uint32_t seed) {
        plat::SelectBackend(plat::BackendKind::Headless);
        g_config.sound = 0;
        g_config.difficult = 2;
        g_config.ref = 0;
        g_console.Clear();
        RandomSeed(seed);
        VumiPoolServices s;
        s.draw = &draw;
        s.hits = &hits;
        pool = std::make_unique<RecordingPool>(s, 2048);
    }

    // One pool frame with the ship at (px, py), on a fresh display list and collision lists.
    FrameResult RunFrame(int32_t px, int32_t py) {
        draw.Clear();
        hits.ClearAll();
        for (auto* list : {hits.enemyList.get(), hits.bulletList.get()}) list->count = 0;
        return pool->Run(px, py);
    }

    RecordingDraw draw;
    VumiHits hits;
    std::unique_ptr<RecordingPool> pool;
};

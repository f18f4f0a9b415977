#pragma once
// A pool wired to real collision lists and group counters, a display list that only records what
// it is asked to draw, and a record of the sounds.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "game/console.h"
#include "game/draw.h"
#include "game/enemies/behaviours.h"
#include "game/enemies/direction.h"
#include "game/enemies/enemy.h"
#include "game/flag_class.h"
#include "game/hits.h"
#include "game/random.h"
#include "settings/config.h"

struct DrawCall {
    std::string op;
    int32_t x, y, pattern, rop, priority, angle, scaleX, scaleY;
    std::string text;
};

class RecordingDraw : public VumiDraw {
public:
    RecordingDraw() : VumiDraw(16, nullptr) {}
    std::vector<DrawCall> calls;

    void Add(const char* op, int32_t x, int32_t y, int32_t pattern, int32_t rop, int32_t priority,
             int32_t angle = 0, int32_t sx = 256, int32_t sy = 256, const char* text = "") {
        calls.push_back(DrawCall{op, x, y, pattern, rop, priority, angle, sx, sy, text});
    }
    void Put(int32_t x, int32_t y, int32_t p, int32_t pr) override { Add("Put", x, y, p, -1, pr); }
    void PutCentered(int32_t x, int32_t y, int32_t p, int32_t pr) override {
        Add("PutCentered", x, y, p, -1, pr);
    }
    void PutCenteredRop(int32_t x, int32_t y, int32_t p, int32_t rop, int32_t pr) override {
        Add("PutCenteredRop", x, y, p, rop, pr);
    }
    void PutCenteredScaledRop(int32_t x, int32_t y, int32_t sx, int32_t sy, int32_t p, int32_t rop,
                              int32_t pr) override {
        Add("PutCenteredScaledRop", x, y, p, rop, pr, 0, sx, sy);
    }
    void PutRotateDepth(int32_t x, int32_t y, int32_t p, int32_t a, int32_t z) override {
        Add("PutRotateDepth", x, y, p, -1, z, a);
    }
    void PutRotateDepthRop(int32_t x, int32_t y, int32_t p, int32_t rop, int32_t a, int32_t z) override {
        Add("PutRotateDepthRop", x, y, p, rop, z, a);
    }
    void PutPerspective(int32_t x, int32_t y, int32_t p, int32_t d) override {
        Add("PutPerspective", x, y, p, -1, d);
    }
    void PutPerspectiveRop(int32_t x, int32_t y, int32_t p, int32_t rop, int32_t d) override {
        Add("PutPerspectiveRop", x, y, p, rop, d);
    }
    void PutPerspectiveScaledRop(int32_t x, int32_t y, int32_t sx, int32_t sy, int32_t p, int32_t rop,
                                 int32_t d) override {
        Add("PutPerspectiveScaledRop", x, y, p, rop, d, 0, sx, sy);
    }
    void PutRotatePerspective(int32_t x, int32_t y, int32_t p, int32_t a, int32_t z) override {
        Add("PutRotatePerspective", x, y, p, -1, z, a);
    }
    void PutRotatePerspectiveRop(int32_t x, int32_t y, int32_t p, int32_t rop, int32_t a,
                                 int32_t z) override {
        Add("PutRotatePerspectiveRop", x, y, p, rop, z, a);
    }
    void DrawStringRop(int32_t x, int32_t y, const char* text, int32_t rop, int32_t pr,
                       int32_t font) override {
        Add("DrawStringRop", x, y, font, rop, pr, 0, 256, 256, text);
    }
    void DrawCircle(int32_t x, int32_t y, int32_t radius, int32_t pen, int32_t, int32_t, int32_t,
                    int32_t pr) override {
        Add("DrawCircle", x, y, radius, pen, pr);
    }
};

class TestPool : public VumiEnemy {
public:
    using VumiEnemy::VumiEnemy;
    std::vector<int32_t> sounds;

protected:
    void PlaySe(int32_t effect) override { sounds.push_back(effect); }
};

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

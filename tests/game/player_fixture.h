#pragma once
// A ship wired to a recording display list, a real pad, collision lists and object pool, driven
// one frame at a time by pad words.
#include <gtest/gtest.h>

#include "game/enemies/enemy.h"
#include "game/services/console.h"
#include "game/services/control.h"
#include "game/services/hits.h"
#include "game/services/random.h"
#include "game/services/sound.h"
#include "game/ship/player.h"
#include "platform/backend.h"
#include "settings/config.h"
#include "tests/enemies/recording_draw.h"

constexpr uint16_t kUp = VumiControl::kUp;
constexpr uint16_t kDown = VumiControl::kDown;
constexpr uint16_t kRight = VumiControl::kRight;
constexpr uint16_t kLeft = VumiControl::kLeft;
constexpr uint16_t kZ = VumiControl::kButtonA;
constexpr uint16_t kX = VumiControl::kButtonB;
constexpr uint16_t kC = VumiControl::kButtonC;

struct ShipFixture : ::testing::Test {
    static VumiPoolServices Services(RecordingDraw* d, VumiHits* h, VumiControl* c) {
        plat::SelectBackend(plat::BackendKind::Headless);
        VumiPoolServices s;
        s.draw = d;
        s.hits = h;
        s.control = c;
        return s;
    }

    RecordingDraw draw;
    VumiControl control;
    VumiHits hits;
    VumiSound sound;
    VumiEnemy pool{Services(&draw, &hits, &control), 2048};
    VumiPlayer ship{&draw, &control, &hits, &pool, &sound};

    void SetUp() override {
        g_config.sound = 0;
        g_config.playerHitRadius = 20;
        g_console.Clear();
        RandomSeed(99);
    }

    // A steered ship of the given type at the start point, weapons as Reset leaves them.
    void Steered(uint8_t type, int32_t weapon) {
        ship.type = type;
        ship.weapon = weapon;
        ship.Reset(12000, 20000);
        ship.state = kPlayerNormal;
    }

    // One frame with the given pad word; the frame's circles and draw commands are kept.
    uint8_t Frame(uint16_t bits) {
        control.SetButtons(bits);
        draw.Clear();
        hits.playerList->Clear();
        hits.shotList->Clear();
        return ship.Update();
    }

    int CountType(int32_t type) const {
        int n = 0;
        for (int i = 0; i < pool.Capacity(); ++i)
            if (pool.Record(i).type == type) ++n;
        return n;
    }
    const EnemyRecord* FirstOfType(int32_t type) const {
        for (int i = 0; i < pool.Capacity(); ++i)
            if (pool.Record(i).type == type) return &pool.Record(i);
        return nullptr;
    }
    int Circles(int32_t kind) const {
        int n = 0;
        for (int i = 0; i < hits.playerList->count; ++i)
            if (hits.playerList->kind[i] == kind) ++n;
        return n;
    }
};

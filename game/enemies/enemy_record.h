#pragma once

#include <cstdint>

#include "game/enemies/object_types.h"

// One record of the object pool. The field order is fixed: records are passed whole by value and
// the stage schedule fills them field by field.
struct EnemyRecord {
    int32_t x;
    int32_t y;
    int32_t z;
    int32_t vx;
    int32_t vy;
    int32_t vz;
    int32_t ax;
    int32_t ay;
    int32_t az;
    int32_t angle;
    int32_t type;  // an ObjType; kObjFree: free
    int32_t param;
    int32_t state;
    int32_t age;
    int32_t hp;
    int32_t speed;
    int32_t popup;
    int32_t counter;
    int32_t group;
    int32_t hitSlot;
    int32_t maxHp;
};
static_assert(sizeof(EnemyRecord) == 21 * sizeof(int32_t));

// A free record: every field 0, type -1.
inline constexpr EnemyRecord kFreeRecord{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, -1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};

// What a frame of the pool, a hit or a destruction meant for the run.
struct FrameResult {
    int32_t kills;
    int32_t timeDelta;   // milliseconds
    int32_t score;       // before the stage's multiplier
    int32_t pressure;    // living enemies; negative: a boss fight has ended
    int32_t multiplier;  // living enemies plus enemy bullets in flight
};
static_assert(sizeof(FrameResult) == 5 * sizeof(int32_t));

#pragma once
// Small idioms every behaviour shares, each family in its own order of steps.
#include <cstdint>

#include "game/enemies/enemy_record.h"
#include "game/services/saturating.h"
#include "orlix/tables.h"

namespace enemy {

// 256 * sin and 256 * cos of an angle of 256 steps; any angle, negative ones too.
inline int32_t Sin(int32_t a) {
    return g_sinTable[a & 255];
}
inline int32_t Cos(int32_t a) {
    return g_sinTable[(a & 255) + 64];
}

// v * trig / div in 64 bits, rounded toward zero: velocities from speeds of any size.
inline int32_t Scale(int32_t v, int32_t trig, int32_t div) {
    return static_cast<int32_t>(int64_t{v} * trig / div);
}

// Velocity first, then position; a schedule may give any value, so the sums saturate.
inline void MotionStepPlane(EnemyRecord& r) {
    r.vx = SatAdd(r.vx, r.ax);
    r.vy = SatAdd(r.vy, r.ay);
    r.x = SatAdd(r.x, r.vx);
    r.y = SatAdd(r.y, r.vy);
}
inline void MotionStep(EnemyRecord& r) {
    MotionStepPlane(r);
    r.vz = SatAdd(r.vz, r.az);
    r.z = SatAdd(r.z, r.vz);
}

// |v| < limit for any v, the most negative included.
inline bool AbsBelow(int32_t v, int32_t limit) {
    return v > -limit && v < limit;
}

inline bool InField(const EnemyRecord& r, int32_t high = 30000) {
    return r.x >= -10000 && r.x <= high && r.y >= -10000 && r.y <= high;
}

// The play plane, as depth in whole pixels or exactly.
inline bool OnPlane(const EnemyRecord& r) {
    return r.z / 100 == 256;
}
inline bool OnPlaneExact(const EnemyRecord& r) {
    return r.z == 25600;
}

// Keeps z from staying above (cap) or below (floor) the play plane.
inline void PlaneCap(EnemyRecord& r) {
    if (r.z >= 25600) {
        r.z = 25600;
        r.vz = 0;
        r.az = 0;
    }
}
inline void PlaneCapStrict(EnemyRecord& r) {
    if (r.z > 25600) {
        r.z = 25600;
        r.vz = 0;
        r.az = 0;
    }
}
inline void PlaneFloor(EnemyRecord& r) {
    if (r.z < 25600) {
        r.z = 25600;
        r.vz = 0;
        r.az = 0;
    }
}

// Screen pixels and depth of a record.
inline int32_t Px(const EnemyRecord& r) {
    return r.x / 100;
}
inline int32_t Py(const EnemyRecord& r) {
    return r.y / 100;
}
inline int32_t Depth(const EnemyRecord& r) {
    return r.z / 100;
}

// Settings the behaviours read at the moment they act.
int32_t Reflections();
int32_t BulletHitRadius();
int32_t NetDown();
// DIFFICULT of 2 (Normal) or more.
bool IsHard();

}  // namespace enemy

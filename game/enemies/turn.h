#pragma once
// What a behaviour sees during one record's turn: the record, the pool's services and the frame's
// outputs, and the steps several behaviours share.
#include <cstdint>

#include "game/enemies/enemy.h"

class VumiDraw;
class VumiHits;

struct Turn {
    VumiEnemy& pool;
    EnemyRecord& r;
    int32_t index;
    int32_t dx;  // player minus record, before the record moved
    int32_t dy;
    int32_t playerX;
    int32_t playerY;
    FrameResult* frame;  // the pool's frame being built
    bool* fired;
    VumiDraw* draw;
    VumiHits* hits;
    int32_t* enemyCount;
    int32_t* targetCount;
    void (VumiEnemy::*playSe)(int32_t);

    int32_t Aim() const;
    void PlaySe(int32_t effect) const { (pool.*playSe)(effect); }

    // Adds the record to the living enemies and to the targets of the frame.
    void Count() const;
    void CountTarget() const { ++*targetCount; }
    void EnemyCircle(int32_t radius = 800) const;
    void BulletCircle(int32_t radius) const;
    void ShotCircle(int32_t radius) const;
    // Frees the record when it is outside the field; true when it stays.
    bool FieldTest() const;

    // Bullets from the record's position (or x, y) at its depth, with its type as param; each sets
    // the fire flag. Fire carries the reflection setting, FireEx the given state.
    void Fire(int32_t angle, int32_t speed, int32_t type) const;
    void Fire(int32_t x, int32_t y, int32_t angle, int32_t speed, int32_t type) const;
    void FireEx(int32_t angle, int32_t speed, int32_t type, int32_t state) const;
    void FireVA(int32_t angle, int32_t vx, int32_t vy, int32_t ax, int32_t ay, int32_t type,
                int32_t state) const;
    // A ring of 256 / step bullets from base.
    void FireRing(int32_t base, int32_t step, int32_t speed, int32_t type) const;
    // Two bullets of type from the side gun at horizontal offset o: one up from above, one down
    // from below.
    void SidePair(int32_t o, int32_t upSpeed, int32_t downSpeed, int32_t type) const;
    // An exhaust or spark particle accelerating away along angle.
    void AddParticle(int32_t type, int32_t x, int32_t y, int32_t z, int32_t angle, int32_t state) const;

    // Living-boss frame, after the body is drawn: circle, count, name plate and gauge.
    void Circle(int32_t radius) const;
    void CountAndPlate(int32_t plate) const;

    // Death sequence steps.
    void FrozenClock() const { frame->timeDelta = 0; }
    void Sink(int32_t step) const { r.y += step; }
    void ExplosionScatter(int32_t period, int32_t reach) const;
    void BossBurst() const;
    void ConsoleReport(const char* const texts[6], const int32_t holds[6]) const;
    // Frees the record and tells the stage the fight is over.
    void EndFight(int32_t pressure = -200) const;
};

#pragma once
// What a boss routine works with during its record's turn, and the pieces every boss shares.
#include <cstdint>

#include "game/enemies/enemy.h"

class VumiDraw;
class VumiHits;
class VumiSound;

struct BossTurn {
    VumiEnemy& pool;
    EnemyRecord& r;
    int32_t index;
    int32_t dx;  // player minus record, before the record moved
    int32_t dy;
    FrameResult* frame;  // the pool's frame being built
    bool* fired;
    VumiDraw* draw;
    VumiHits* hits;
    void (VumiEnemy::*playSe)(int32_t);
    VumiSound* sound;

    int32_t Aim() const;
    void PlaySe(int32_t effect) const { (pool.*playSe)(effect); }
    void LoopSe(int32_t effect) const;
    void StopSe(int32_t effect) const;

    // Living-boss frame, after the body is drawn: circle, count, name plate and gauge.
    void Circle(int32_t radius) const;
    void CountAndPlate(int32_t plate) const;
    void Count() const;
    void Plate(int32_t plate) const;

    // Death sequence steps.
    void FrozenClock() const { frame->timeDelta = 0; }
    void Sink(int32_t step) const { r.y += step; }
    void ExplosionScatter(int32_t period, int32_t reach) const;
    void BossBurst() const;
    void ConsoleReport(const char* const texts[6], const int32_t holds[6]) const;
    // Frees the record and tells the stage the fight is over.
    void EndFight(int32_t pressure = -200) const;
};

// Gauge columns for hit points: 201 at full, at least 1 while the boss lives.
int32_t BossGaugeColumns(int32_t hp, int32_t maxHp);

// Boss 1000 of the first stage and its death sequence 1100.
void RunBoss1000(const BossTurn& t);
void Boss1000Pattern(const BossTurn& t, int32_t aim);
void RunDeath1100(const BossTurn& t);

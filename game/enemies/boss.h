#pragma once
// What a boss routine works with during its record's turn, and the pieces every boss shares.
#include <cstdint>

#include "game/enemies/enemy.h"

class VumiDraw;
class VumiHits;

struct BossTurn {
    VumiEnemy& pool;
    EnemyRecord& r;
    int32_t index;
    int32_t dx;  // player minus record, before the record moved
    int32_t dy;
    int32_t playerX;  // the ship's position in this frame
    int32_t playerY;
    FrameResult* frame;  // the pool's frame being built
    bool* fired;
    VumiDraw* draw;
    VumiHits* hits;

    // Direction(dx, dy): from the record, as it stood before its turn, to the ship.
    int32_t Aim() const;

    // Sound effects through the pool (tests record them): once; looping (a loop already
    // running is left alone, so a script may ask every frame); stopping every instance.
    void PlaySe(int32_t effect) const;
    void LoopSe(int32_t effect) const;
    void StopSe(int32_t effect) const;

    // The record at r.param, which parts keep as their parent's index; null when the index lies
    // outside the pool or the record there is free. Callers take null as a dead parent (hp 0).
    EnemyRecord* Parent() const;
    // The parent's hit points, 0 for a missing parent.
    int32_t ParentHp() const;

    // Living-boss frame, after the body is drawn: circle, count, name plate and gauge.
    void Circle(int32_t radius) const;
    void CountAndPlate(int32_t plate) const;
    // A living part: pressure and multiplier += 1.
    void Count() const;

    // Death sequence steps.
    void FrozenClock() const { frame->timeDelta = 0; }
    void Sink(int32_t step) const { r.y += step; }
    void ExplosionScatter(int32_t period, int32_t reach) const;
    void BossBurst() const;
    void ConsoleReport(const char* const texts[6], const int32_t holds[6]) const;
    // Frees the record and tells the stage the fight is over.
    void EndFight(int32_t pressure = -200) const;

    // Draw and debris helpers. Draws are taken in the order each comment gives.
    //
    // One debris at (x, y, r.z): offset = random below 256, scaleY = random below 100 + base,
    // scaleX = random below 100 + base.
    void RandomDebris(int32_t x, int32_t y, int32_t base) const;
    // The standard debris burst: 32 RandomDebris at the record with base 50.
    void DebrisBurst() const;
    // The light beam: pattern 1288 scaled (scaleX, scaleY) with rop, centred on screen row 120
    // at the record's column (r.x / 100), priority 256.
    void LightBeam(int32_t scaleX, int32_t scaleY, int32_t rop) const;
    // The great burst at (x, y, r.z): for i = 0 to 159 one debris with scaleY = random below 50
    // + 3i/2 + 30 (drawn first), scaleX = random below 75 + 3i/2 + 60 and the given offset (+32
    // or -32), each followed by sound effect 5 when sound is true.
    void GreatBurst(int32_t x, int32_t y, int32_t offset, bool sound) const;
    // Its closing pairs at (x, y, r.z): for i = 0 to count - 1 two debris, each with scaleY then
    // scaleX = random below 100 + 2i + 55, offset 0.
    void GreatBurstPairs(int32_t x, int32_t y, int32_t count = 160) const;
    // A converging glow (type 514) starting at (x, y) and at depth z = random below 51200 + 12800
    // (drawn here, after the caller's position draws), closing on (tx, ty, 25600); state -1.
    void ConvergingGlow(int32_t x, int32_t y, int32_t tx, int32_t ty) const;
    // A chain of count one-frame blasts (type 258), k = 1 to count, at (x + k * stepX,
    // y + k * stepY, z) with the given angle and state clock % 8, plus 8 for the first.
    void BlastChain(int32_t x, int32_t y, int32_t z, int32_t angle, int32_t count, int32_t stepX,
                    int32_t stepY, int32_t clock) const;
    // A falling bullet: three draws ay = random below 10 + 5, vy = -(random below 200),
    // vx = random below 300 - 150, then AddBulletVA at aim with velocity (vx, vy), acceleration
    // (0, ay), type 262, param r.type, state 0; sets the fire flag.
    void FallingBullet(int32_t aim) const;
    // A fountain frame: a falling bullet when age % P < 2 (P 4 easy, 3 hard).
    void Fountain(int32_t aim) const;
};

// Gauge columns for hit points: 201 at full, at least 1 while the boss lives.
int32_t BossGaugeColumns(int32_t hp, int32_t maxHp);

// Boss 1000 of the first stage and its death sequence 1100.
void RunBoss1000(const BossTurn& t);
void Boss1000Pattern(const BossTurn& t, int32_t aim);
void RunDeath1100(const BossTurn& t);

// Boss 1030 of the fourth stage and its death sequence 1130; boss 1035, sent by that stage's
// schedule, with its drones 1036, their deaths 1135 and 1136 and the fragments 1137.
void RunMebiusBoss(const BossTurn& t);
void Boss1030Pattern(const BossTurn& t);
void RunMebiusBossDeath(const BossTurn& t);
void RunMebiusGunBoss(const BossTurn& t);
void Boss1035Pattern(const BossTurn& t);
void RunMebiusDrone(const BossTurn& t);
void RunMebiusGunBossDeath(const BossTurn& t);
void RunMebiusDroneDeath(const BossTurn& t);
void RunMebiusFragment(const BossTurn& t);

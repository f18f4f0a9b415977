#pragma once
// What a behaviour sees during one record's turn: the record, the pool's services and the frame's
// outputs, and the steps several behaviours share.
#include <cstdint>
#include <span>

#include "game/enemies/enemy.h"
#include "game/services/console_text.h"
#include "game/services/saturating.h"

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
    // Sound effects through the pool (tests record them): once; looping (a loop already
    // running is left alone, so a script may ask every frame); stopping every instance.
    void PlaySe(int32_t effect) const { (pool.*playSe)(effect); }
    void LoopSe(int32_t effect) const;
    void StopSe(int32_t effect) const;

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

    // The pieces every boss shares (game/enemies/boss.cpp).
    //
    // The record at r.param, which parts keep as their parent's index; null when the index lies
    // outside the pool or the record there is free. Callers take null as a dead parent (hp 0).
    EnemyRecord* Parent() const;
    // The parent's hit points, 0 for a missing parent.
    int32_t ParentHp() const;

    // Living-boss frame, after the body is drawn: circle, count, name plate and gauge.
    void Circle(int32_t radius) const;
    void CountAndPlate(int32_t plate) const;
    // The name plate and gauge alone, for a boss that shows them in frames it is not counted.
    void Plate(int32_t plate) const;
    // A boss part counted straight into the frame: pressure and multiplier += 1 (so a part after
    // its boss in the pool still counts in the frame whose pressure the boss's end set).
    void CountPart() const;

    // Death sequence steps.
    void FrozenClock() const { frame->timeDelta = 0; }
    void Sink(int32_t step) const { r.y = SatAdd(r.y, step); }
    void ExplosionScatter(int32_t period, int32_t reach) const;
    void BossBurst() const;
    void ConsoleReport(std::span<const ConsoleText> lines) const;
    // The report of a boss deleted on the way to the next server: the six lines the stage bosses
    // share, with the transfer line and the next target their own.
    void DeletionReport(const char* transfer, const char* nextTarget) const;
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

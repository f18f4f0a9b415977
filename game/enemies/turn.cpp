// The steps of a record's turn that several behaviours share.
#include "game/enemies/turn.h"

#include "game/enemies/direction.h"
#include "game/enemies/enemy_steps.h"
#include "game/services/hits.h"

// Small steps a behaviour takes for the record whose turn it is: counting it, giving it a hit
// circle, freeing it outside the field, firing from it. The methods are const, yet they change the
// record, pool and counters that Turn refers to.
int32_t Turn::Aim() const {
    return Direction(dx, dy);
}

void Turn::Count() const {
    ++*enemyCount;
    ++*targetCount;
}

// Without a hits object the slot becomes -1.
void Turn::EnemyCircle(int32_t radius) const {
    r.hitSlot = hits ? hits->AddEnemy(r.x, r.y, radius, r.type, index) : -1;
}

void Turn::BulletCircle(int32_t radius) const {
    r.hitSlot = hits ? hits->AddBullet(r.x, r.y, radius, r.type, index) : -1;
}

// On false, Remove has already run on index, so the caller should end the turn there.
bool Turn::FieldTest() const {
    if (enemy::InField(r)) return true;
    pool.Remove(index);
    return false;
}

void Turn::Fire(int32_t angle, int32_t speed, int32_t type) const {
    Fire(r.x, r.y, angle, speed, type);
}

void Turn::Fire(int32_t x, int32_t y, int32_t angle, int32_t speed, int32_t type) const {
    pool.AddBullet(x, y, r.z, angle, speed, type, r.type);
    *fired = true;
}

void Turn::FireEx(int32_t angle, int32_t speed, int32_t type, int32_t state) const {
    pool.AddBulletEx(r.x, r.y, r.z, angle, speed, type, r.type, state);
    *fired = true;
}

void Turn::FireVA(int32_t angle, int32_t vx, int32_t vy, int32_t ax, int32_t ay, int32_t type,
                  int32_t state) const {
    pool.AddBulletVA(r.x, r.y, r.z, angle, vx, vy, ax, ay, type, r.type, state);
    *fired = true;
}

void Turn::FireRing(int32_t base, int32_t step, int32_t speed, int32_t type) const {
    // step must be above zero for the loop to end. A step of 48 fires six bullets, at base + 0,
    // 48, 96, 144, 192 and 240.
    for (int32_t a = 0; a < 256; a += step) Fire(base + a, speed, type);
}

void Turn::SidePair(int32_t o, int32_t upSpeed, int32_t downSpeed, int32_t type) const {
    Fire(r.x + o, r.y - 800, -64, upSpeed, type);
    Fire(r.x + o, r.y + 2400, 64, downSpeed, type);
}

void Turn::ShotCircle(int32_t radius) const {
    r.hitSlot = hits ? hits->AddShot(r.x, r.y, radius, r.type, index) : -1;
}

void Turn::AddParticle(int32_t type, int32_t x, int32_t y, int32_t z, int32_t angle, int32_t state) const {
    // Fields not set below keep the values of a free record.
    EnemyRecord p = kFreeRecord;
    p.x = x;
    p.y = y;
    p.z = z;
    p.angle = angle;
    p.ax = enemy::Cos(angle);
    p.ay = enemy::Sin(angle);
    p.type = type;
    p.state = state;
    pool.AddRecord(p);
}

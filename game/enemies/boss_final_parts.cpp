// The final boss's parts: rings of orbs that open, close through their centre and open again,
// gunners that dart aside and fire once, and the wing segments that break off and fall.
#include "game/enemies/boss_final.h"
#include "game/enemies/enemy_steps.h"
#include "game/patterns.h"
#include "game/services/draw.h"
#include "game/services/hits.h"
#include "game/services/random.h"

using enemy::Cos;
using enemy::IsHard;
using enemy::Scale;
using enemy::Sin;

void RunFinalOrb(const Turn& t) {
    EnemyRecord& r = t.r;
    const int32_t a = r.age;
    const int32_t v = a < 48 ? -a : a - 96;
    if (a >= 48) {
        r.vx += r.ax;
        r.vy += r.ay;
    }
    const int32_t u = WrapAdd(r.state, v / 2);
    const int32_t px = r.vx + Scale(Cos(u), v, 5);
    const int32_t py = r.vy + Scale(Sin(u), v, 5);
    if (px < -2000 || px > 26000 || py < -2000 || py > 26000) {
        t.pool.Remove(t.index);
        return;
    }
    r.hitSlot = t.hits->AddEnemy(px, py, 400, r.type, t.index);
    if (a % (IsHard() ? 8 : 12) == 0) {
        t.pool.AddBulletEx(px, py, r.z, u, 256, kObjPatternBullet, kObjFinalOrb, 0);
        *t.fired = true;
    }
    t.draw->PutCentered(px / 100, py / 100, pat_eschatology::kPatOrb, 256);
    t.draw->PutRotateDepthRop(px / 100, py / 100, pat_eschatology::kPatOrbGlowRing, 17, 3 * r.counter, 256);
    r.x = px;
    r.y = py;
}

void RunFinalOrbDeath(const Turn& t) {
    const EnemyRecord& r = t.r;
    if (r.age != 0) {
        t.pool.Remove(t.index);
        return;
    }
    for (int32_t n = 0; n < 32; ++n) {
        for (int32_t offset : {-32, 32}) {
            RandomWide();  // a draw the burst takes and does not use; later draws depend on it
            t.pool.AddDebris(r.x, r.y, r.z, 256, 256, offset, 0);
        }
    }
    t.PlaySe(1);
    for (int32_t k = -1; k <= 1; ++k) t.pool.AddMover(r.x, r.y, 50 * k, -100, 0, 5, r.z, kObjCube, t.index);
}

void RunFinalGunner(const Turn& t) {
    EnemyRecord& r = t.r;
    const int32_t a = r.age;
    if (a <= 40) {
        // Exactly on its target at age 40.
        r.x = ClampToInt32(r.x + int64_t{a} * (int64_t{r.ax} - r.x) / 40);
        r.y = ClampToInt32(r.y + int64_t{a} * (int64_t{r.ay} - r.y) / 40);
        t.draw->PutCenteredRop(r.x / 100, r.y / 100, pat_eschatology::kPatFinalGunnerGlow, 17, r.z / 100 + 1);
        t.draw->PutCentered(r.x / 100, r.y / 100, pat_eschatology::kPatFinalGunnerBody, r.z / 100);
        return;
    }
    const int32_t aim = t.Aim();
    for (int32_t k = -1; k <= 1; ++k)
        t.pool.AddBulletEx(r.x, r.y, r.z, aim + 32 * k, 150, kObjBullet, kObjFinalGunner, 1);
    *t.fired = true;
    t.pool.Remove(t.index);
}

void RunFinalSegment(const Turn& t) {
    EnemyRecord& r = t.r;
    const int32_t a = r.age;
    enemy::MotionStep(r);
    if (r.z < 12800 || r.y > 24000 || a >= 400) {
        t.pool.Remove(t.index);
        return;
    }
    // Keeps the angle it had on the wing and fades to ROP 9.
    const int32_t rop = ClampToInt32(int64_t{r.state} * (400 - a) / 400 + 9);
    t.draw->PutRotateDepthRop(r.x / 100, r.y / 100, pat_eschatology::kPatFinalWing, rop, r.angle / 100,
                              r.z / 100);
}

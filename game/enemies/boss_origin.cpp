// Boss 1000 of the first stage: a drop from the top edge, a swaying bob and seven attack windows
// in a loop; its death sequence 1100 sinks, bursts and ends the fight.
#include "game/enemies/boss.h"
#include "game/enemies/enemy_steps.h"
#include "game/patterns.h"
#include "game/services/draw.h"
#include "game/services/random.h"

using enemy::Cos;
using enemy::IsHard;
using enemy::Sin;

namespace {

// Each frame RunOriginBoss takes the aim, has Boss1000Pattern move the boss and fire, then draws
// it at its new place with a hit circle. Age drives it all: before 40 the boss only drops, then it
// sways through the firing windows, which have 40 idle frames between them. The loop returns age
// to 40 rather than 0, so neither the drop nor the zoom of the rings repeats. RunOriginBossDeath
// is a separate sequence timed by age.
constexpr int32_t kParam = kObjOriginBoss;  // the boss's type, carried by its bullets
constexpr int32_t kRadius = 4000;

// 96 pairs of debris leaning left and right, each piece with its own scales.
void DebrisPairs(const Turn& t) {
    const EnemyRecord& r = t.r;
    for (int32_t n = 0; n < 96; ++n) {
        for (int32_t offset : {-32, 32}) {
            const int32_t sy = RandomBelow(75) + 135;
            const int32_t sx = RandomBelow(100) + 180;
            t.pool.AddDebris(r.x, r.y, r.z, sx, sy, offset, 0);
        }
    }
}

}  // namespace

void RunOriginBoss(const Turn& t) {
    const int32_t aim = t.Aim();
    Boss1000Pattern(t, aim);
    EnemyRecord& r = t.r;
    const int32_t px = r.x / 100;
    const int32_t py = r.y / 100;
    t.draw->PutCentered(px, py, pat_origin::kPatBossBody + r.age % 4, 256);
    // The rings zoom in from 4.6 times their size over the drop.
    const int32_t depth = 56 + 5 * (r.age < 40 ? r.age : 40);
    // The rings' ROP follows the hit points: 4200 gives 17, and anything from 599 down to 0 gives
    // 10.
    const int32_t rop = r.hp / 600 + 10;
    t.draw->PutRotateDepthRop(px, py, kPatOriginGlowRing, rop, r.age, depth);
    t.draw->PutRotateDepthRop(px, py, kPatOriginGlowRing2, rop, (-3 * r.age) / 2, depth);
    t.draw->PutCentered(px, py, pat_origin::kPatBossShellRight, 256);
    t.draw->PutCentered(px, py, pat_origin::kPatBossShellLeft, 256);
    t.Circle(kRadius);
    t.CountAndPlate(kPatBossPlateA);
}

void Boss1000Pattern(const Turn& t, int32_t aim) {
    EnemyRecord& r = t.r;
    enemy::MotionStep(r);
    // Once vy reaches exactly 0 the acceleration is cleared too, or it would set the boss moving
    // again; the drop's starting values must therefore land on 0.
    if (r.vy == 0) r.ay = 0;
    const int32_t a = r.age;
    if (a == 40) {
        r.vx = -200;
        // vx climbs by 4 a frame to 204, where the last line of the method reverses ax; it then
        // falls to -204 and turns again.
        r.ax = 4;
    } else if (a > 40) {
        r.vy = Cos(4 * a - 40) / 2;
    }
    const bool hard = IsHard();
    VumiEnemy& pool = t.pool;
    bool fire = false;
    if (a >= 40 && a < 440) {
        if (a % (hard ? 8 : 12) == 0) {
            for (int32_t i = -3; i <= 3; ++i) {
                // Two fans of seven, their bullets 2 units apart, turn at different rates: between
                // normal volleys, 12 frames apart, this one moves on by 48 units of 256 and the
                // next by 84.
                pool.AddBullet(r.x, r.y, r.z, 2 * i + 4 * a, 250, kObjBullet, kParam);
                pool.AddBullet(r.x, r.y, r.z, 2 * i + 7 * a, 200, kObjBullet, kParam);
            }
            fire = true;
        }
    } else if (a >= 480 && a < 840) {
        if (a % 12 < (hard ? 8 : 4)) {
            // Each later shot of a burst is faster, 150, 180, 210 and 240 on normal, so the burst
            // closes up as it flies; hard goes on to 360.
            pool.AddBullet(r.x, r.y, r.z, aim, (a % 12) * 30 + 150, kObjBullet, kParam);
            fire = true;
        }
    } else if (a >= 880 && a < 1240) {
        if (a % (hard ? 16 : 24) == 0) {
            for (int32_t k = 0; k < 32; ++k)
                pool.AddBullet(r.x, r.y, r.z, 8 * k + a / 8, 250, kObjPatternBullet, kParam);
            fire = true;
        }
    } else if (a >= 1280 && a < 1640) {
        const int32_t u = a % 16;
        // The angle moves 17 units a frame even when u drops from 15 to 0, because 16 * 16 is a
        // whole turn: 1280 gives 0 and 1281 gives 17. The two streams turn opposite ways.
        pool.AddBullet(r.x - 5000, r.y + 1000, r.z, -16 * u - a, 250, kObjPatternBullet, kParam);
        pool.AddBullet(r.x + 5000, r.y + 1000, r.z, 16 * u + a, 250, kObjPatternBullet, kParam);
        fire = true;
    } else if (a >= 1680 && a < 2040) {
        if (a % 8 == 0) {
            const int32_t spread = RandomBelow(32);
            pool.AddAccelBullet(r.x, r.y, r.z, aim - 15 + spread, 200, kObjBullet, kParam, 0);
            fire = true;
        }
    } else if (a >= 2080 && a < 2440) {
        if (a % 20 == 0) {
            for (int32_t b = 0; b < 256; b += 8) {
                pool.AddBulletV(r.x, r.y, r.z, b, Sin(b), Cos(b + 32), kObjBullet, kParam, 0);
                pool.AddBulletV(r.x, r.y, r.z, b, Sin(b), Cos(b - 32), kObjBullet, kParam, 0);
            }
            fire = true;
        }
    } else if (a >= 2480 && a < 2840) {
        if (a % 2 == 0) {
            // Angles 16 to 107 all point into the lower half, where 64 is straight down.
            const int32_t angle = RandomBelow(92) + 16;
            pool.AddBulletEx(r.x, r.y, r.z, angle, 256, kObjPatternBullet, kParam, 0);
            fire = true;
        }
    } else if (a == 2840) {
        // Back to the first window; the run frame's count makes it 41, so the sway goes on.
        r.age = 40;
    }
    if (fire) *t.fired = true;
    if (r.vx > 200 || r.vx < -200) r.ax = WrapMul(r.ax, -1);  // a file may give the most negative
}

void RunOriginBossDeath(const Turn& t) {
    EnemyRecord& r = t.r;
    t.FrozenClock();
    t.Sink(50);
    const int32_t a = r.age;
    const int32_t px = r.x / 100;
    const int32_t py = r.y / 100;
    if (a < 200) {
        const int32_t w = 32 * (a % 8);
        // Width and height swing a quarter turn apart over eight frames: at a % 8 of 0 they are
        // 256 and 384, at 2 they are 384 and 256.
        t.draw->PutCenteredScaled(px, py, 256 + Sin(w) / 2, 256 + Cos(w) / 2,
                                  pat_origin::kPatBossBody + a % 4, 256);
        if (a < 160) {
            t.draw->PutCenteredScaled(px, py, 256 - a, 256 - a, pat_origin::kPatBossShellRight, 256);
            t.draw->PutCenteredScaled(px, py, 256 - a, 256 - a, pat_origin::kPatBossShellLeft, 256);
        }
        t.ExplosionScatter(10, 2500);
    }
    if (a == 160) DebrisPairs(t);
    if (a >= 200 && a < 240) {
        const int32_t k = a - 200;
        const int32_t rop = 20 - k / 4;
        // The body stretches into a flat streak; k stops at 39, where the height is 22 and still
        // above zero.
        t.draw->PutCenteredScaledRop(px, py, 256 + 32 * k, 256 - 6 * k, pat_origin::kPatBossBody + a % 4, rop,
                                     256);
        t.draw->PutCenteredRop(px + a, py + a, pat_origin::kPatBossShellRight, rop, 256);
        t.draw->PutCenteredRop(px - a, py + a, pat_origin::kPatBossShellLeft, rop, 256);
        t.draw->PutCenteredScaledRop(px, py, 512 - 11 * k, 512 - 11 * k, kPatBossDeathRing, (240 - a) / 4 + 9,
                                     256);
    }
    if (a == 240) {
        t.BossBurst();
        DebrisPairs(t);
        t.PlaySe(5);
    }
    if (a == 260) {
        t.DeletionReport("Transfer NetworkRoot...", " Next Target -> Chaos Server.");
        t.EndFight();
    }
}

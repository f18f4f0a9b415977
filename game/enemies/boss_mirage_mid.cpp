// Boss 1025, sent by a schedule: it rises out of the depth, runs its attack phases twice and
// withdraws. Killed, it drops its pods and bursts without ending the stage (1125).
#include "game/enemies/boss.h"
#include "game/enemies/boss_mirage.h"
#include "game/enemies/enemy_steps.h"
#include "game/enemies/object_types.h"
#include "game/patterns.h"
#include "game/services/draw.h"

using enemy::Cos;
using enemy::IsHard;
using enemy::Sin;
using namespace mirage_mid_boss;

namespace {

// Each frame RunMirageMidBoss lets Boss1025Pattern move the boss and fire, then either removes a
// withdrawn boss or draws it, adds its hit circle while it is in reach, and counts the frame. The
// counter selects one branch of the pattern, with idle gaps between some phases, and state
// remembers that the repeat has been used. Positions are in hundredths of a pixel.
// RunMirageMidBossDeath runs on age instead and shares only Core with the living boss.
constexpr int32_t kGone = 1600;

// Arrival and withdrawal: k frames from the upper middle, down and into the depth.
void Glide(EnemyRecord& r, int32_t k) {
    // On arrival k falls from 80 to 1, so y runs from 40000 to 8005 and z from 89600 to 25610,
    // ever more slowly; on withdrawal k grows from 1 and the path runs backwards.
    r.x = 12000;
    r.y = 5 * k * k + 8000;
    r.z = 10 * k * k + 25600;
}

void Core(const Turn& t) {
    const EnemyRecord& r = t.r;
    const int32_t px = r.x / 100, py = r.y / 100, depth = r.z / 100;
    t.draw->PutRotateDepth(px, py, pat_mirage::kPatMidBossCore, 0, depth);
    t.draw->PutRotateDepthRop(px, py, pat_mirage::kPatMidBossRing, 17, 2 * r.age, depth);
}

}  // namespace

void RunMirageMidBoss(const Turn& t) {
    EnemyRecord& r = t.r;
    Boss1025Pattern(t, t.Aim());
    if (r.counter >= kGone) {
        // Withdrawn: no sequence, no kill, no score.
        t.pool.Remove(t.index);
        return;
    }
    Core(t);
    const int32_t px = r.x / 100, py = r.y / 100;
    t.draw->PutRotateDepth(px + 24, py + 4, pat_mirage::kPatMidBossPod, 0, r.z / 100);
    t.draw->PutRotateDepth(px - 24, py + 4, pat_mirage::kPatMidBossPod, 0, r.z / 100);
    if (r.y > -1000 && r.y < 25000 && r.x > -1000 && r.x < 25000 && r.z == 25600) t.Circle(2000);
    t.CountAndPlate(kPatBossPlateA);
}

void Boss1025Pattern(const Turn& t, int32_t aim) {
    EnemyRecord& r = t.r;
    enemy::MotionStep(r);
    const int32_t c = r.counter;
    const bool hard = IsHard();
    if (c >= 0 && c < kArrived) {
        Glide(r, kArrived - c);
    } else if (c >= kArrived && c < kFansStart) {
        // The glide stops at 25610, so z is set to the exact value the hit circle tests for;
        // during both glides z is larger and the boss cannot be hit.
        r.z = 25600;
    } else if (c >= kFansStart && c < kFansEnd) {
        const int32_t m = c % 40;
        // d falls from 20 to 0 and climbs back over 40 frames, so the fan sweeps across the aim:
        // at m 0 the three normal shots sit at -2, 10 and 22 from it, at m 16 at -18, -6 and 6.
        const int32_t d = m < 20 ? 20 - m : m - 20;
        if (c % 8 == 0)
            for (int32_t k = -12; k < 13; k += hard ? 6 : 12) t.Fire(aim + d + k - 10, 250, kObjBullet);
    } else if (c >= kWeaveStart && c < kWeaveEnd) {
        // A turn is 256 units, so the 512 frames make two whole swings whose halves cancel,
        // bringing x back to about where it began.
        r.vx = 2 * Cos(c - kWeaveStart) / 3;
        r.vy = Cos((2 * c - 880) / 3) / 3;
        const int32_t side = c % 20 == 0 ? 2400 : c % 20 == 10 ? -2400 : 0;
        if (side != 0) {
            for (int32_t i = 0; i < 5; ++i) {
                t.Fire(SatAdd(r.x, side), SatAdd(r.y, -800), -64, 150 + 20 * i, kObjBullet);
                t.Fire(SatAdd(r.x, side), SatAdd(r.y, 2400), 64, 150 + 20 * i, kObjBullet);
            }
        }
    } else if (c == kWeaveEnd) {
        r.vx = 0;
        // Holds the vertical speed the weave formula gives at 952: 1024 / 3 is 341, which is 85
        // past a full turn. It lasts until kRingsEnd clears it.
        r.vy = Cos(85) / 3;
    } else if (c >= kRingsStart && c < kRingsEnd) {
        const int32_t m = c % 40;
        for (int32_t j = 0; j < 256; j += hard ? 8 : 16) {
            const int32_t a = aim + j;
            if (m == 0) {
                t.pool.AddBulletV(r.x, r.y, r.z, a, Sin(a), Cos(a + 32), kObjBullet, r.type, 0);
            } else if (m == 5) {
                t.pool.AddBulletV(r.x, r.y, r.z, a, Sin(a), Cos(a - 32), kObjBullet, r.type, 0);
            } else if (m == 20) {
                t.pool.AddBulletV(r.x + 2400, r.y + 2400, r.z, a, Sin(a), Cos(a) - 64, kObjBullet, r.type, 0);
            } else if (m == 25) {
                t.pool.AddBulletV(r.x - 2400, r.y + 2400, r.z, a, Sin(a), Cos(a) - 64, kObjBullet, r.type, 0);
            }
        }
        if (m == 0 || m == 5 || m == 20 || m == 25) *t.fired = true;
    } else if (c == kRingsEnd) {
        r.vy = 0;
    } else if (c > kRingsEnd && c < kSpiralsEnd) {
        // Held at y 8000; it shakes by a pixel there.
        if (r.y < 8000) {
            r.y = 8000;
        } else {
            r.y -= 100;
        }
        t.pool.AddBulletV(r.x, r.y, r.z, 15 * c, Sin(15 * c), Cos(7 * c), kObjBullet, r.type, 0);
        t.pool.AddBulletV(r.x, r.y, r.z, 13 * c, Sin(-13 * c), Cos(7 * c), kObjBullet, r.type, 0);
        *t.fired = true;
    } else if (c == kRepeat) {
        // state must start at 0 for the repeat; on the second pass it is 1, so the counter runs on
        // past kRepeat and the withdrawal begins.
        if (r.state == 0) {
            // The run frame makes it 120: the phases run once more.
            r.counter = kFansStart - 1;
            r.state = 1;
        }
    } else if (c > kRepeat && c < kGone) {
        Glide(r, c - kRepeat);
    }
}

void RunMirageMidBossDeath(const Turn& t) {
    EnemyRecord& r = t.r;
    r.z = SatSub(r.z, 100);
    const int32_t a = r.age;
    Core(t);
    const int32_t px = r.x / 100;
    if (a < 100) {
        // The pods spin opposite ways, faster and faster with a * a, and the left one drops
        // slightly quicker.
        t.draw->PutRotateDepth(px + 24, SatAdd(r.y, 10 * a) / 100 + 4, pat_mirage::kPatMidBossPod,
                               a * a / 100, r.z / 100);
        t.draw->PutRotateDepth(px - 24, SatAdd(r.y, 11 * a) / 100 + 4, pat_mirage::kPatMidBossPod,
                               -(a * a) / 100, r.z / 100);
    }
    if (a == 100) {
        // The bursts land where the other pod fell: as the sequence has always shown them.
        for (int32_t n = 0; n < 32; ++n) {
            t.RandomDebris(SatAdd(r.x, -2400), SatAdd(r.y, 10 * a + 400), 50);
            t.RandomDebris(SatAdd(r.x, 2400), SatAdd(r.y, 11 * a + 400), 50);
        }
        t.BossBurst();
    }
    for (int32_t n = 0; n < 8; ++n) t.RandomDebris(r.x, r.y, 100);
    if (a >= 124 && a < 140) {
        const int32_t k = a - 124;
        t.LightBeam(256 - 15 * k, 256, 9 + (k < 8 ? k : 8));
    }
    if (a >= 140) {
        t.DebrisBurst();
        t.pool.Remove(t.index);
    }
}

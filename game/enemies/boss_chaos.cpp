// Boss 1010 of Chaos: it comes forward out of the depth, sways and fires four windows in a loop,
// circled by eight satellites on chains that fire windows of their own. Its death sequence 1110
// ends the fight; each satellite coasts off and bursts (1111).
#include "game/enemies/boss.h"
#include "game/enemies/direction.h"
#include "game/enemies/enemy_steps.h"
#include "game/enemies/object_types.h"
#include "game/patterns.h"
#include "game/services/draw.h"
#include "game/services/random.h"

using enemy::Cos;
using enemy::IsHard;
using enemy::Sin;

namespace {

// The satellite's place on the orbit, 32 steps per child number, turning 4 a frame.
int32_t OrbitAngle(const EnemyRecord& s) {
    // The mask keeps the angle within 0 to 255, for negative sums too. Child 3 at counter 50 gives
    // 96 + 200 = 296, which becomes 40. Eight children at 32 steps fill the whole turn.
    return WrapAdd(WrapMul(32, s.state), 4 * s.counter) & 255;
}

}  // namespace

// The pattern gets the aim from before the movement, while the core is drawn with a fresh one from
// the new position. Drawing and the hit circle follow the pattern so that both match where the
// boss ends up this frame.
void RunChaosBoss(const Turn& t) {
    Boss1010Pattern(t, t.Aim());
    const EnemyRecord& r = t.r;
    const int32_t px = r.x / 100, py = r.y / 100, depth = r.z / 100;
    t.draw->PutRotateDepth(px, py, pat_chaos::kPatBossCore, t.Aim() - 64, depth);
    t.draw->PutRotateDepth(px, py, pat_chaos::kPatBossLayer, r.age / 4, depth);
    t.draw->PutRotateDepth(px, py, pat_chaos::kPatBossCounterLayer, (-r.age) / 3, depth);
    t.Circle(2000);
    t.CountAndPlate(kPatBossPlateA);
}

// The age is the script's clock. The windows lie at 40 to 439, 880 to 1239, 1680 to 2039 and 2080
// to 2439, with pauses between them; the satellites run similar windows on their own age, so a
// shift in one script needs checking against the other.
void Boss1010Pattern(const Turn& t, int32_t aim) {
    EnemyRecord& r = t.r;
    enemy::MotionStep(r);
    // The approach ends on an exact match, so the depth and its speed have to land on 25600.
    if (r.z == 25600) r.vz = r.az = 0;
    const int32_t a = r.age;
    // Starts the sway to the left at the full speed of 200, with an acceleration pointing back.
    // The last line of the routine turns the acceleration round whenever the speed passes 200
    // either way.
    if (a == 40) {
        r.vx = -200;
        r.ax = 4;
    }
    if (a == 1) {
        // A ring of sixteen flashes bursting outward.
        for (int32_t d = 0; d < 256; d += 16) {
            EnemyRecord f{};
            f.x = r.x;
            f.y = r.y;
            f.z = 19200;
            f.vx = Cos(d);
            f.vy = Sin(d);
            f.angle = d;
            f.state = r.state;
            f.type = kObjExhaust;
            t.pool.AddRecord(f);
        }
    }
    const bool hard = IsHard();
    if (a >= 40 && a < 440) {
        if (a % (hard ? 2 : 3) == 0) {
            // Two streams turn in opposite senses: at age 42, b is 72 and the directions are 136
            // and 183; at 48, b is 96 and they are 160 and 159. The speed swings with the cosine
            // of nearly the same angle, and the small extra term (a - 40) / 64 slowly shifts that
            // swing against the direction.
            const int32_t b = 4 * a - 96;
            const int32_t u = b + (a - 40) / 64;
            t.Fire(b + 64, Cos(u) / 4 + 256, kObjBullet);
            t.Fire(255 - (b & 255), Cos(255 - (u & 255)) / 4 + 256, kObjBullet);
        }
    } else if (a >= 880 && a < 1240) {
        // Bullets in a ring are 8 steps apart, and a / 8 moves each ring on by 6 from the one
        // before, so they do not follow the same lines. The first ring comes at age 912, the first
        // multiple of 48 in the window.
        if (a % 48 == 0)
            for (int32_t k = 0; k < 32; ++k) t.Fire(8 * k + a / 8, 250, kObjBullet);
    } else if (a >= 1680 && a < 2040) {
        if (a % (hard ? 2 : 3) == 0) t.FallingBullet(aim);
    } else if (a >= 2080 && a < 2440) {
        // Hard alternates the two kinds of bullet on every frame; otherwise two frames fire and
        // two rest. The hit flag is set by hand after the branch because these bullets go straight
        // to the pool.
        const int32_t p = hard ? 2 : 4;
        if (a % p == 0) {
            const int32_t angle = RandomBelow(92) + 16;
            t.pool.AddBulletEx(r.x, r.y, r.z, angle, 256, kObjPatternBullet, r.type, 0);
        } else if (a % p == 1) {
            const int32_t angle = RandomBelow(92) + 16;
            t.pool.AddBulletEx(r.x, r.y, r.z, angle, 192, kObjBullet, r.type, 0);
        }
        *t.fired = true;
    } else if (a == 2440) {
        // Jumps back past the opening flashes and the approach, so each loop lasts 2400 frames.
        r.age = 40;
    }
    if (r.vx > 200 || r.vx < -200) r.ax = WrapMul(r.ax, -1);  // a file may give the most negative
}

void RunChaosSatellite(const Turn& t) {
    EnemyRecord& r = t.r;
    const int32_t aim = t.Aim();  // before the placing
    const int32_t theta = OrbitAngle(r);
    const int32_t c = r.counter;
    // With the parent gone the satellite keeps its last place and skips the chain, but it still
    // runs its pattern, is drawn and enters its death below.
    const EnemyRecord* p = t.Parent();
    if (p) {
        // The reach in x and in y swings at different rates, 3/4 and 5/7 of the counter, so the
        // path is not a fixed ellipse.
        r.x = SatAdd(p->x, Cos(theta) * (Sin(3 * c / 4) + 15) * 25 / 256);
        r.y = SatAdd(p->y, (Sin(5 * c / 7) + 10) * Sin(theta) * 25 / 256);
        r.z = p->z;
    }
    Boss1011Pattern(t, aim);
    const int32_t priority = r.z / 100;
    t.draw->PutCentered(r.x / 100, r.y / 100, pat_chaos::kPatBossSatellite, priority - 1);
    if (p) {
        for (int32_t k = 1; k <= 7; ++k) {
            const int32_t lx = ClampToInt32((int64_t{p->x} - r.x) * k / 8 + p->x);
            const int32_t ly = ClampToInt32((int64_t{p->y} - r.y) * k / 8 + p->y);
            t.draw->PutCentered(lx / 100, ly / 100, pat_chaos::kPatChainLink, priority - 2);
        }
    }
    // Turns this same record into its death object instead of spawning a new one. The velocity
    // points along the orbit angle, and the age is zeroed because the death sequence counts from
    // 0.
    if (t.ParentHp() < 1) {
        r.vx = Cos(theta);
        r.vy = Sin(theta);
        r.type = kObjChaosSatelliteDeath;
        r.age = 0;
        r.counter = 0;
    }
    t.CountPart();
}

void Boss1011Pattern(const Turn& t, int32_t aim) {
    EnemyRecord& r = t.r;
    const int32_t a = r.age;
    const bool hard = IsHard();
    const int32_t p = hard ? 60 : 90;
    if (a >= 480 && a < 840) {
        // The child number staggers the shots by four frames: on hard, child 0 fires at ages 520,
        // 580 and so on, child 1 at 516, 576. The later windows have no such term, so all
        // satellites of the same age fire together.
        if ((4 * int64_t{r.state} + a) % p == 40) {
            t.Fire(aim, 396, kObjBullet);
            t.Fire(aim, 416, kObjBullet);
        }
    } else if (a >= 880 && a < 1240) {
        if (a % p == 0) {
            t.Fire(aim, 266, kObjBullet);
            t.Fire(aim, 286, kObjBullet);
        }
    } else if (a >= 1280 && a < 1640) {
        if (a % 40 == 0)
            for (int32_t k = hard ? 0 : 2; k <= 3; ++k) t.Fire(64, 40 * k + 200, kObjBullet);
    } else if (a >= 2440) {
        r.age = 40;
    }
}

// Runs in overlapping stages: a wobble under explosions to age 199, a stretch to 239, bursts from
// 235 and the beam from 240. The fight ends at 260.
void RunChaosBossDeath(const Turn& t) {
    EnemyRecord& r = t.r;
    t.FrozenClock();
    t.Sink(50);
    const int32_t a = r.age;
    const int32_t px = r.x / 100, py = r.y / 100;
    if (a < 200) {
        const int32_t w = 32 * (a % 8);
        t.draw->PutCenteredScaled(px, py, 256 + Sin(w) / 2, 256 + Cos(w) / 2, pat_chaos::kPatBossCore, 256);
        t.ExplosionScatter(8, 5000);
    } else if (a < 240) {
        const int32_t k = a - 200;
        const int32_t rop = 20 - k / 4;
        // At the last step, k = 39, the width is 1504 and the height 22. A stage longer than 42
        // frames would make the height negative.
        t.draw->PutCenteredScaledRop(px, py, 256 + 32 * k, 256 - 6 * k, pat_chaos::kPatBossCore, rop, 256);
        t.draw->PutCenteredRop(px + a, py + a, pat_chaos::kPatBossLayer, rop, 256);
        t.draw->PutCenteredRop(px - a, py + a, pat_chaos::kPatBossCounterLayer, rop, 256);
    }
    if (a == 235) {
        t.BossBurst();
        t.GreatBurst(r.x, r.y, 32, true);
        t.DeletionReport("Transfer Tarminal...", " Next Target -> Mirage Server.");
    }
    if (a == 238) t.GreatBurst(r.x, r.y, -32, false);
    // The beam widens from 1 to 267 while its rop falls from 19 to 9.
    if (a >= 240 && a < 260) t.LightBeam(14 * (a - 240) + 1, 256, (260 - a) / 2 + 9);
    if (a == 245) t.GreatBurstPairs(r.x, r.y);
    if (a == 260) t.EndFight();
}

void RunChaosSatelliteDeath(const Turn& t) {
    EnemyRecord& r = t.r;
    r.x = SatAdd(r.x, r.vx);
    r.y = SatAdd(r.y, r.vy);
    // Integer division cuts towards zero, so a speed of 1 becomes 0 and the satellite really comes
    // to rest instead of creeping on.
    r.vx = static_cast<int32_t>(int64_t{r.vx} * 95 / 100);
    r.vy = static_cast<int32_t>(int64_t{r.vy} * 95 / 100);
    // Skips the rest of the coasting once both speeds are zero. The age limit keeps the jump from
    // repeating, which would hold the sequence at 160.
    if (r.vx == 0 && r.vy == 0 && r.age < 159) r.age = 160;
    const int32_t a = r.age;
    const int32_t px = r.x / 100, py = r.y / 100;
    if (a < 160) {
        t.draw->PutCentered(px, py, pat_chaos::kPatBossSatellite, 256);
    } else if (a < 170) {
        // Squeezes the picture from 256 by 256 to 31 wide and 481 high, leading into the narrow
        // beam that follows.
        t.draw->PutCenteredScaled(px, py, (170 - a) * 25 + 6, (a - 160) * 25 + 256,
                                  pat_chaos::kPatBossSatellite, 256);
    } else if (a < 180) {
        if (a == 170) t.DebrisBurst();
        t.LightBeam((a - 170) * 25 + 6, 256, (180 - a) / 2 + 9);
    } else {
        t.pool.Remove(t.index);
    }
}

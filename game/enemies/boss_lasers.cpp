// The laser parts 1046 and 1066 of the plate guardians: each flies to its home point, gathers light,
// fires a beam of one-frame blasts along its angle and falls out of the field. They cannot be hit;
// their boss's final phase or death bursts them (1146, 1166).
#include "game/enemies/boss.h"
#include "game/enemies/boss_eschatology.h"
#include "game/enemies/enemy_steps.h"
#include "game/patterns.h"
#include "game/services/draw.h"
#include "game/services/random.h"

using enemy::Cos;
using enemy::Sin;

namespace {

constexpr int32_t kFallenOut = 26000;
constexpr int32_t kChargeSe = 17;
constexpr int32_t kBeamSe = 15;

int32_t BodyPattern(int32_t type) {
    return type == kObjRoamLaser || type == kObjRoamLaserDeath ? pat_roam::kPatLaser
                                                               : pat_eschatology::kPatOrb;
}

bool InBeamRange(int32_t v) {
    return v >= -8000 && v <= 30000;
}

}  // namespace

void Boss1046Pattern(const Turn& t) {
    EnemyRecord& r = t.r;
    const int32_t a = r.age;
    if (a < 40) {
        // Closes on its home point, faster and faster; there at age 40.
        r.x = ClampToInt32(r.x + (int64_t{r.ax} - r.x) * r.counter / 40);
        r.y = ClampToInt32(r.y + (int64_t{r.ay} - r.y) * r.counter / 40);
        return;
    }
    if (a == 40) r.ax = r.ay = 0;
    enemy::MotionStepPlane(r);
    if (a < 120) {
        if (a == 40) t.LoopSe(kChargeSe);
        for (int32_t pair = 0; pair < 2; ++pair) {
            const int32_t tx = r.x, ty = SatAdd(r.y, 800);
            const int32_t ga = WrapAdd(RandomBelow(64) - 32, r.angle);
            const int32_t gr = RandomBelow(13) + 10;
            t.ConvergingGlow(SatAdd(tx, Cos(ga) * gr), SatAdd(ty, Sin(ga) * gr), tx, ty);
            const int32_t far = RandomBelow(100);
            t.ConvergingGlow(SatAdd(tx, Cos(r.angle) * far), SatAdd(ty, Sin(r.angle) * far), tx, ty);
        }
    } else if (a < 320) {
        if (a == 120) {
            t.StopSe(kChargeSe);
            t.LoopSe(kBeamSe);
        }
        if (InBeamRange(r.x) && InBeamRange(r.y)) {
            t.BlastChain(r.x, r.y, r.z, r.angle, 11, Cos(r.angle) * 10, Sin(r.angle) * 10, r.counter);
        }
    } else if (a == 320) {
        t.StopSe(kBeamSe);
        r.ay = 20;
    }
}

void RunLaserPart(const Turn& t) {
    EnemyRecord& r = t.r;
    if (r.y >= kFallenOut) {
        t.pool.Remove(t.index);
        return;
    }
    Boss1046Pattern(t);
    const int32_t p = BodyPattern(r.type);
    t.draw->PutRotateDepthRop(r.x / 100, r.y / 100, p + 1, 17, r.age / 2, 256);
    t.draw->PutCentered(r.x / 100, r.y / 100, p, 257);
    // A part of state 1 outlives the final phase and bursts with its boss; one of state 0 bursts
    // when the final phase begins. A record no longer there counts as a dead boss.
    const EnemyRecord* boss = t.Parent();
    const int32_t hp = boss ? boss->hp : 0;
    const int32_t counter = boss ? boss->counter : 0;
    if ((r.state == 1 && hp < 1) || (r.state == 0 && counter >= 3000)) {
        r.type += 100;
        r.age = 0;
        r.counter = 0;
    }
    t.Count();
}

void RunLaserPartDeath(const Turn& t) {
    EnemyRecord& r = t.r;
    t.StopSe(kBeamSe);
    t.StopSe(kChargeSe);
    for (int32_t n = 0; n < 64; ++n) {
        RandomWide();
        const int32_t offset = RandomBelow(256);
        t.pool.AddDebris(r.x, r.y, r.z, 256, 256, offset, 0);
    }
    t.pool.Remove(t.index);
}

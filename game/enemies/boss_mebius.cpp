// The bosses of the fourth stage. Boss 1030 warps between phases timed by its counter, charges a
// beam along the bottom of the field and, below 30 % of its hit points, loops a last sequence;
// its death sequence 1130 warps in on the centre and ends the fight. Boss 1035 comes from the
// schedule, assembles itself, fires from its gun point and side guns and releases drones 1036;
// its death 1135 throws off four fragments 1137 and frees the record without ending the stage.
#include "game/enemies/boss_mebius.h"

#include <algorithm>

#include "game/enemies/boss.h"
#include "game/enemies/direction.h"
#include "game/enemies/enemy_steps.h"
#include "game/enemies/object_types.h"
#include "game/patterns.h"
#include "game/services/draw.h"
#include "game/services/hits.h"
#include "game/services/random.h"

using enemy::Cos;
using enemy::IsHard;
using enemy::Sin;
using namespace mebius_boss;
using namespace mebius_gun_boss;

namespace {

// The beam's looping sounds: the charge, then the beam itself.
constexpr int32_t kSeCharge = 17;
constexpr int32_t kSeBeam = 15;

// Below 30 % of the hit points. A record without hit points to measure against never is.
bool BelowThirtyPercent(int32_t hp, int32_t maxHp) {
    if (maxHp <= 0) return false;
    return int64_t{hp} * 100 / maxHp < 30;
}

// m of a period, mirrored above its half so that it rises and falls.
int32_t Fold(int32_t m, int32_t half, int32_t period) {
    return m > half ? period - m : m;
}

// A slide (s = -20) or a squash-and-appear warp (s = 20) to (tx, ty).
void SlideTo(EnemyRecord& r, int32_t tx, int32_t ty) {
    r.state = -20;
    r.ax = tx;
    r.ay = ty;
}
void WarpTo(EnemyRecord& r, int32_t tx, int32_t ty) {
    r.state = 20;
    r.ax = tx;
    r.ay = ty;
}

// The figure-eight drift of period 64 frames, from the phase's first frame; div sets its size.
void FigureEight(EnemyRecord& r, int32_t since, int32_t div) {
    r.vx = Cos(4 * (since % 64)) / div;
    r.vy = Sin((8 * since + 64) % 256) / div;
}

// Six bullets closing on the kept direction: S spreads them, narrowing from 160 to 30.
void ClosingFan(const Turn& t, int32_t since) {
    EnemyRecord& r = t.r;
    int32_t spread = 30;
    if (since < 80) {
        spread = 160;
    } else if (since < 210) {
        spread = 160 - (since - 80);
    }
    for (int32_t i : {-5, -3, -1, 1, 3, 5}) {
        t.pool.AddBullet(r.x, r.y, r.z, spread * i / 10 + r.angle, 450, kObjBullet, kObjMebiusBoss);
    }
    *t.fired = true;
}

// Two glows closing on the point below the body while the beam charges: one from a ring around
// it, one from the column below it.
void ChargeGlows(const Turn& t) {
    const EnemyRecord& r = t.r;
    const int32_t a = RandomBelow(128);
    const int32_t k = RandomBelow(13) + 10;
    const int32_t below = SatAdd(r.y, 800);
    t.ConvergingGlow(SatAdd(r.x, Cos(a) * k), SatAdd(below, Sin(a) * k), r.x, below);
    const int32_t k2 = RandomBelow(100);
    t.ConvergingGlow(r.x, SatAdd(below, 256 * k2), r.x, below);
}

// The beam chase's cycle of 80 frames: 40 of charge, 40 of beam, each with its looping sound.
void BeamCycle(const Turn& t, int32_t c) {
    const int32_t m = (c - kBeamStart) % kBeamCycle;
    if (m < kBeamCharge) {
        if (m == 0) t.LoopSe(kSeCharge);
        ChargeGlows(t);
        return;
    }
    if (m == kBeamCharge) {
        t.StopSe(kSeCharge);
        t.LoopSe(kSeBeam);
    }
    // Seven one-frame blasts in a column below the body.
    t.BlastChain(t.r.x, t.r.y, t.r.z, 64, 7, 0, 2816, c);
    if (m == kBeamCycle - 1) t.StopSe(kSeBeam);
}

// The point opposite the player on a circle of radius 9984 around the centre.
void SlideOpposite(const Turn& t) {
    EnemyRecord& r = t.r;
    const int32_t a = Direction(t.playerX - kCentre, t.playerY - kCentre) + 128;
    r.angle = a;
    SlideTo(r, Cos(a) * (kCircleRadius / 256) + kCentre, Sin(a) * (kCircleRadius / 256) + kCentre);
}

// Reflecting volleys thrown to both sides of the player's bearing from the centre.
void ReflectingVolleys(const Turn& t) {
    const EnemyRecord& r = t.r;
    const int32_t d = Direction(t.playerX - 12000, t.playerY - 12000);
    for (int32_t n = 0; n < 3; ++n) {
        for (int32_t base : {d + 96, d - 32}) {
            const int32_t speed = RandomBelow(100) + 180;
            const int32_t angle = base + RandomBelow(64);
            t.pool.AddBulletEx(r.x, r.y, r.z, angle, speed, kObjBullet, kObjMebiusBoss, 1);
        }
    }
}

// Three bullets of one type, each with a random speed drawn before its angle.
void LooseThree(const Turn& t, int32_t baseSpeed, int32_t baseAngle, int32_t angleRange) {
    const EnemyRecord& r = t.r;
    for (int32_t n = 0; n < 3; ++n) {
        const int32_t speed = RandomBelow(100) + baseSpeed;
        const int32_t angle = baseAngle + RandomBelow(angleRange);
        t.pool.AddBullet(r.x, r.y, r.z, angle, speed, kObjBullet, kObjMebiusBoss);
    }
    *t.fired = true;
}

// Motion and fire of the first loop, C 0 to 3000.
void FirstLoop(const Turn& t, int32_t c, int32_t aim, int64_t dist2, int32_t quadrant) {
    EnemyRecord& r = t.r;
    VumiEnemy& pool = t.pool;
    const bool hard = IsHard();
    const int32_t s = r.state;
    if (c < kCornersStart) {
        if (s != 0) return;
        if (c < 20) {
            r.x = 16000;
            r.y = 26000;
            SlideTo(r, 8000, 20000);
        } else if (c < 40) {
            SlideTo(r, 16000, 16000);
        } else if (c < 60) {
            SlideTo(r, 6000, 12000);
        } else {
            WarpTo(r, 12000, 6000);
        }
    } else if (c < kCornersEnd) {
        if (dist2 <= int64_t{kDodgeDistance} * kDodgeDistance && s == 0) {
            // The next corner counter-clockwise on the screen.
            static const int32_t kCorners[4][2] = {
                {4000, 4000}, {4000, 20000}, {20000, 20000}, {20000, 4000}};
            const int32_t* corner = kCorners[(quadrant + 1) % 4];
            SlideTo(r, corner[0], corner[1]);
        }
        if (c % (hard ? 5 : 8) == 0) {
            const int32_t base = aim + RandomBelow(48);
            for (int32_t off : {-40, -24, -8}) {
                const int32_t speed = RandomBelow(100) + 150;
                pool.AddBullet(r.x, r.y, r.z, base + off, speed, kObjPatternBullet, kObjMebiusBoss);
            }
            *t.fired = true;
        }
    } else if (c == kCentreStart) {
        WarpTo(r, 12000, 6000);
    } else if (c > kCentreStart && c < kCentreEnd) {
        if (s == 0) {
            if (c % 4 == 0) {
                const int32_t w = Fold((c / 4) % 24, 12, 24);
                pool.AddBullet(r.x, r.y, r.z, aim + 16 + 2 * w, 350, kObjPatternBullet, kObjMebiusBoss);
                pool.AddBullet(r.x, r.y, r.z, aim - 16 - 2 * w, 350, kObjPatternBullet, kObjMebiusBoss);
                *t.fired = true;
            }
            if (c % (hard ? 5 : 8) == 0) LooseThree(t, 150, aim - 32, 64);
        }
        if (dist2 < kCloseFireDistance2) {
            pool.AddBullet(r.x, r.y, r.z, aim, 350, kObjBullet, kObjMebiusBoss);
            *t.fired = true;
        }
    } else if (c >= kBeamStart && c < kBeamEnd) {
        // Steps of 80 toward the ship's column; closer than that it steps past and back.
        if (r.x < t.playerX) {
            r.x += 80;
        } else if (r.x > t.playerX) {
            r.x -= 80;
        }
        if (c % (hard ? 4 : 6) == 0) {
            const int32_t angle = RandomBelow(256);
            const int32_t n = hard ? 8 : 4;
            for (int32_t k = 0; k < n; ++k)
                pool.AddBullet(r.x, r.y, r.z, angle, 180 + 20 * k, kObjBullet, kObjMebiusBoss);
            *t.fired = true;
        }
        BeamCycle(t, c);
    } else if (c >= 1280 && c < kSpiralStart) {
        t.StopSe(kSeBeam);
        t.StopSe(kSeCharge);
    } else if (c >= kSpiralStart && c < kFirstFanStart) {
        FigureEight(r, c - kSpiralStart, 12);
        if (c % 5 != 0) {
            const int32_t step = hard ? 64 : 86;
            for (int32_t j = 0; j < 256; j += step) {
                pool.AddBullet(r.x, r.y, r.z, 10 * c + j, (c - kSpiralStart) / 2 + 200, kObjBullet,
                               kObjMebiusBoss);
            }
            *t.fired = true;
        }
    } else if (c == kFirstFanStart) {
        WarpTo(r, 12000, 6000);
        r.vx = r.vy = 0;
        r.angle = aim;
    } else if (c > 1680 && c < 1980) {
        FigureEight(r, c - 1680, 8);
        if (s == 0 && c % 3 == 0) ClosingFan(t, c - 1680);
    } else if (c == kOppositeStart) {
        r.vx = r.vy = 0;
    } else if (c > kOppositeStart && c < kOppositeEnd) {
        if (s == 0) SlideOpposite(t);
        // The slide has begun, so s is negative here: one or two volleys per slide.
        if (r.state % (hard ? 7 : 11) == 0) ReflectingVolleys(t);
        const bool linedUp = (t.dx < 2000 && t.dx > -2000) || (t.dy < 2000 && t.dy > -2000);
        if (linedUp && c % (hard ? 4 : 8) == 0) LooseThree(t, 180, 0, 64);
    } else if (c >= kOppositeEnd) {
        // Round again: the next frame is C 61, a warp home.
        r.counter = 60;
    }
}

// Motion and fire of the last loop, C 3001 to 4120.
void LastLoop(const Turn& t, int32_t c, int32_t aim) {
    EnemyRecord& r = t.r;
    VumiEnemy& pool = t.pool;
    const bool hard = IsHard();
    const int32_t s = r.state;
    if (c == kLastLoopStart) {
        SlideTo(r, 12000, 5000);
        t.StopSe(kSeCharge);
        t.StopSe(kSeBeam);
    } else if (c >= 3080 && c < 3380) {
        FigureEight(r, c - 3080, 8);
        r.angle = aim;
        if (s == 0 && c % 3 == 0) ClosingFan(t, c - 3080);
    } else if (c >= 3380 && c < 3390) {
        r.angle = aim;
    } else if (c >= 3390 && c < 3440) {
        // The drift counts from 3090 here, as the phase has always done.
        FigureEight(r, c - 3090, 8);
        if (s == 0 && c % 3 == 0) {
            for (int32_t i = -2; i <= 2; ++i) {
                pool.AddBullet(r.x, r.y, r.z, 5 * i + r.angle, 5 * (c - 3390) + 200, kObjBullet,
                               kObjMebiusBoss);
            }
            *t.fired = true;
        }
    } else if (c == 3440) {
        SlideTo(r, 22000, 12000);
    } else if (c >= kRoundStart && c < kRoundEnd) {
        RoundPoint(c, &r.x, &r.y);
        if (c % 4 == 0) {
            for (int32_t i = -2; i < 3; i += hard ? 1 : 2) {
                pool.AddBullet(r.x, r.y, r.z, 12 * i + aim, 200, kObjBullet, kObjMebiusBoss);
            }
            *t.fired = true;
        }
    } else if (c >= 4080 && c < 4120) {
        r.vx = r.vy = 0;
    } else if (c == 4120) {
        r.counter = 3000;
    }
}

// The warp step and the body, then the four pulsing rings.
void WarpAndRings(const Turn& t) {
    EnemyRecord& r = t.r;
    VumiDraw* draw = t.draw;
    const int32_t body = pat_mebius::kPatBossBand + (r.age / 2) % 8;
    const int32_t priority = r.z / 100;
    int32_t& s = r.state;
    if (s == 0) {
        r.x = SatAdd(r.x, r.vx);
        r.y = SatAdd(r.y, r.vy);
        draw->PutCentered(r.x / 100, r.y / 100, body, priority);
    } else if (s < 0) {
        ++s;
        // 64 bits: a schedule may place the record and its target anywhere.
        const int64_t ex = int64_t{r.ax} - r.x;
        const int64_t ey = int64_t{r.ay} - r.y;
        // A trail from here to the target: one afterimage more for every frame still to go. The
        // display list keeps no more than its capacity, so a state from a file far below zero
        // queues only the afterimages that can be kept.
        for (int32_t k = s, n = 0; k <= 0 && n < draw->capacity; ++k, ++n) {
            draw->PutCentered(ClampToInt32((ex * k / 20 + r.ax) / 100),
                              ClampToInt32((ey * k / 20 + r.ay) / 100), body, priority);
        }
        r.x = ClampToInt32(s * ex / 20 + r.ax);
        r.y = ClampToInt32(s * ey / 20 + r.ay);
    } else if (s <= 10) {
        if (s == 10) {
            r.x = r.ax;
            r.y = r.ay;
        }
        draw->PutCenteredScaled(r.x / 100, r.y / 100, 256 - 20 * s, 512 + 80 * s, body, priority);
        --s;
    } else {
        const int32_t k = 20 - s;
        draw->PutCenteredScaled(r.x / 100, r.y / 100, SatAdd(512, SatMul(80, k)), SatSub(256, SatMul(20, k)),
                                body, priority);
        --s;
    }

    struct Ring {
        int32_t period;
        int32_t half;
        int32_t pattern;
        int32_t turn;
        int32_t step;
    };
    static constexpr Ring kRings[] = {
        {14, 6, pat_mebius::kPatBossRing2, 5, 30},
        {10, 4, pat_mebius::kPatBossRing, 3, 40},
        {22, 10, pat_mebius::kPatBossRing2, 11, 20},
        {26, 12, pat_mebius::kPatBossRing, 7, 15},
    };
    const int32_t px = r.x / 100;
    const int32_t py = r.y / 100;
    for (const Ring& ring : kRings) {
        const int32_t m = Fold(r.age % ring.period, ring.half, ring.period);
        draw->PutRotateDepthRop(px, py, ring.pattern, 17, ring.turn * r.age, priority - ring.step * m);
    }
}

// 32 debris scattered over a square of 64 pixels around the record.
void ScatterDebris(const Turn& t) {
    const EnemyRecord& r = t.r;
    for (int32_t n = 0; n < 32; ++n) {
        const int32_t offset = RandomBelow(256);
        const int32_t sy = RandomBelow(100) + 50;
        const int32_t sx = RandomBelow(100) + 50;
        const int32_t oy = RandomBelow(6400);
        const int32_t ox = RandomBelow(6400);
        t.pool.AddDebris(SatAdd(r.x, ox - 3200), SatAdd(r.y, oy - 3200), r.z, sx, sy, offset, 0);
    }
}

int32_t Body1035(const EnemyRecord& r) {
    return pat_mebius::kPatGunBossBody + (r.age % 20) / 5;
}

// A bullet from each side gun, in their order.
void SideGuns(const Turn& t, const int32_t angles[4], int32_t speed) {
    const EnemyRecord& r = t.r;
    static const int32_t kGuns[4][2] = {{-3200, 1600}, {3200, 1600}, {-2400, -400}, {2400, -400}};
    for (int32_t g = 0; g < 4; ++g) {
        t.pool.AddBullet(SatAdd(r.x, kGuns[g][0]), SatAdd(r.y, kGuns[g][1]), r.z, angles[g], speed,
                         kObjPatternBullet, kObjMebiusGunBoss);
    }
}

void ReleaseDrone(const Turn& t) {
    const EnemyRecord& r = t.r;
    EnemyRecord drone{};
    drone.x = r.x;
    drone.y = r.y + 2000;
    drone.z = r.z + 200;
    const int32_t a = RandomBelow(256);
    drone.vx = Sin(a);
    drone.vy = Cos(a);
    drone.angle = a;
    drone.type = kObjMebiusDrone;
    drone.param = t.index;
    drone.hp = 64;
    t.pool.AddRecord(drone);
}

}  // namespace

void mebius_boss::RoundPoint(int32_t c, int32_t* x, int32_t* y) {
    const int32_t u = (c - kRoundStart) % 256;
    *x = Cos(u) * (kCircleRadius / 256) + kCentre;
    *y = Sin(u) * (kCircleRadius / 256) + kCentre;
}

void RunMebiusBoss(const Turn& t) {
    Boss1030Pattern(t);
    WarpAndRings(t);
    if (t.r.z == 25600) t.Circle(1200);
    t.CountAndPlate(kPatBossPlateB);
}

void Boss1030Pattern(const Turn& t) {
    EnemyRecord& r = t.r;
    const int32_t aim = t.Aim();
    const int64_t px = (int64_t{t.playerX} - r.x) / 100;
    const int64_t py = (int64_t{t.playerY} - r.y) / 100;
    const int64_t dist2 = px * px + py * py;
    int32_t quadrant = 0;
    if (r.x < 12000) {
        quadrant = r.y < 12000 ? 0 : 1;
    } else {
        quadrant = r.y < 12000 ? 3 : 2;
    }
    int32_t c = r.counter;
    if (BelowThirtyPercent(r.hp, r.maxHp) && c < kLastLoopStart) {
        r.counter = kLastLoopStart;
        t.pool.CancelBullets();
        c = kLastLoopStart;
    }
    if (c <= 3000) {
        FirstLoop(t, c, aim, dist2, quadrant);
    } else {
        LastLoop(t, c, aim);
    }
}

void RunMebiusBossDeath(const Turn& t) {
    EnemyRecord& r = t.r;
    const int32_t a = r.age;
    t.FrozenClock();
    if (a == 0) {
        // Killed during the beam chase, the loops would otherwise sound on into the next stage.
        t.StopSe(kSeBeam);
        t.StopSe(kSeCharge);
    }
    if (a == 440) {
        t.EndFight();
        return;
    }
    if (a <= 360 && a % 20 == 0) {
        // A random point of a square that shrinks onto the centre.
        r.state = 20;
        r.ax = 33 * a + RandomBelow(24000 - 66 * a);
        r.ay = 33 * a + RandomBelow(24000 - 66 * a);
        t.DebrisBurst();
    }
    if (a >= 361 && a < 400) {
        const int32_t k = a - 360;
        const int32_t rop = 9 + std::min(k / 2, 8);
        t.LightBeam(256 - 6 * k, 256, rop);
        t.LightBeam(256, 256 - 6 * k, rop);
        t.GreatBurstPairs(r.x, r.y, 2);
    }
    if (a == 400) {
        t.PlaySe(5);
        t.BossBurst();
    }
    if (a > 400) {
        const int32_t k = a - 400;
        t.draw->PutCenteredScaledRop(r.x / 100, 120, k * k / 5, k * k / 5, kPatBossDeathRing, 17, 256);
        if (a == 405) t.GreatBurst(r.x, r.y, 32, true);
        if (a == 410) t.GreatBurst(r.x, r.y, -32, false);
        if (a == 415) t.GreatBurstPairs(r.x, r.y);
    }
    if (a < 400) {
        t.ExplosionScatter(12, 5000);
        WarpAndRings(t);
    }
}

void RunMebiusGunBoss(const Turn& t) {
    EnemyRecord& r = t.r;
    const int32_t a = r.age;
    VumiDraw* draw = t.draw;
    const int32_t body = Body1035(r);
    const int32_t priority = r.z / 100;
    if (a < 40) {
        // It glides in and fades in; from then on it stands.
        enemy::MotionStepPlane(r);
        draw->PutCenteredRop(r.x / 100, r.y / 100, body, a / 5 + 9, priority);
        return;
    }
    if (a < 80) {
        draw->PutCentered(r.x / 100, r.y / 100, body, priority);
        const int32_t k = a - 40;
        for (int32_t i = 0; i < 4; ++i) {
            if (RandomBelow(4) == i) {
                draw->PutCenteredRop(r.x / 100, r.y / 100, pat_mebius::kPatGunBossFlicker + i, k / 8 + 12,
                                     priority - 1);
            }
        }
        return;
    }
    if (a < 120) {
        draw->PutCentered(r.x / 100, r.y / 100, body, priority);
        const int32_t k = a - 80;
        for (int32_t i = 0; i < 4; ++i) {
            draw->PutCenteredRop(r.x / 100, r.y / 100, pat_mebius::kPatGunBossPieces + i, k / 5 + 9,
                                 priority - 1);
        }
        return;
    }
    Boss1035Pattern(t);
    draw->PutCentered(r.x / 100, r.y / 100, body, priority);
    draw->PutCenteredRop(r.x / 100, r.y / 100, pat_mebius::kPatGunBossCore, 17, priority - 1);
    // The body is hit at its gun point, 20 pixels below its centre.
    r.hitSlot = t.hits->AddEnemy(r.x, SatAdd(r.y, kGunPointBelow), 2000, r.type, t.index);
    t.CountAndPlate(kPatBossPlateB);
}

void Boss1035Pattern(const Turn& t) {
    EnemyRecord& r = t.r;
    VumiEnemy& pool = t.pool;
    const bool hard = IsHard();
    const int32_t c = r.counter;
    const int32_t gx = r.x;
    const int32_t gy = SatAdd(r.y, kGunPointBelow);
    const int32_t aim = Direction(SatSub(t.playerX, gx), SatSub(t.playerY, gy));
    bool fire = false;
    if (c >= kFansStart && c < kFansEnd) {
        if (c % 40 == 0) {
            const int32_t rows = hard ? 8 : 6;
            const int32_t side = hard ? 2 : 1;
            for (int32_t i = 0; i < rows; ++i) {
                for (int32_t k = -side; k <= side; ++k)
                    pool.AddBullet(gx, gy, r.z, aim + 10 * k, 30 * i + 150, kObjBullet, kObjMebiusGunBoss);
            }
            fire = true;
        }
    } else if (c >= 400 && c < 800) {
        const int32_t m = c % 80;
        if (m < 20 && c % 4 == 0) {
            const int32_t angles[4] = {aim, aim, aim, aim};
            SideGuns(t, angles, 300);
            fire = true;
        } else if (m == 20 || m == 40 || m == 60) {
            const int32_t speed = 250 + 50 * (m / 20 - 1);
            for (int32_t j = 0; j < 256; j += hard ? 8 : 16)
                pool.AddBullet(gx, gy, r.z, aim + j, speed, kObjBullet, kObjMebiusGunBoss);
            fire = true;
        }
    } else if (c >= 840 && c < 1200) {
        if (c % (hard ? 6 : 8) == 0) {
            const int32_t base = 3 * Fold(c % 32, 15, 32) - 30;
            for (int32_t n = 0; n < 2; ++n) {
                const int32_t a1 = base + RandomBelow(16);
                pool.AddBulletEx(gx, gy, r.z, a1, 200, kObjBullet, kObjMebiusGunBoss, 1);
                const int32_t a2 = base + 128 + RandomBelow(16);
                pool.AddBulletEx(gx, gy, r.z, a2, 200, kObjBullet, kObjMebiusGunBoss, 1);
            }
            fire = true;
        }
    } else if (c >= 1280 && c < 1600) {
        const int32_t p = hard ? 4 : 6;
        if (c % p == 0) {
            const int32_t q = c / p;
            const int32_t angles[4] = {7 * q, 64 - 5 * q, 128 + 13 * q, 192 - 11 * q};
            SideGuns(t, angles, 300);
            fire = true;
        }
        if (c % 40 == 0) {
            ReleaseDrone(t);
            fire = true;
        }
    } else if (c >= 1640 && c < 2000) {
        if (c % (hard ? 4 : 6) == 0) {
            pool.AddBulletEx(gx, gy, r.z, 5 * c, 200, kObjBullet, kObjMebiusGunBoss, 1);
            pool.AddBulletEx(gx, gy, r.z, 5 * c + 128, 200, kObjBullet, kObjMebiusGunBoss, 1);
            fire = true;
        }
    } else if (c >= 2040 && c < 2760) {
        if (c % 20 == 0) {
            ReleaseDrone(t);
            fire = true;
        }
    }
    if (fire) *t.fired = true;
}

void RunMebiusDrone(const Turn& t) {
    EnemyRecord& r = t.r;
    r.x = SatAdd(r.x, r.vx);
    r.y = SatAdd(r.y, r.vy);
    if (r.x < -2000 || r.x > 26000 || r.y < -2000 || r.y > 26000) {
        t.pool.Remove(t.index);
        return;
    }
    const EnemyRecord* boss = t.Parent();
    if (!boss || boss->hp < 1) {
        // It bursts in its next turn; a drone going down can no longer be hit.
        r.type += 100;
    } else {
        if (r.age % (IsHard() ? 6 : 8) == 0) {
            const int32_t d = t.Aim();
            t.pool.AddBulletEx(r.x, r.y, r.z, d, 192, kObjPatternBullet, kObjMebiusDrone, 0);
            t.pool.AddBulletEx(r.x, r.y, r.z, d + 128, 192, kObjPatternBullet, kObjMebiusDrone, 0);
            *t.fired = true;
        }
        t.Circle(200);
    }
    t.draw->PutCentered(r.x / 100, r.y / 100, pat_mebius::kPatDrone, r.z / 100);
    t.draw->PutRotateDepth(r.x / 100, r.y / 100, pat_mebius::kPatDrone, 5 * r.age, r.z / 100);
}

void RunMebiusDroneDeath(const Turn& t) {
    ScatterDebris(t);
    t.pool.Remove(t.index);
}

void RunMebiusGunBossDeath(const Turn& t) {
    EnemyRecord& r = t.r;
    const int32_t a = r.age;
    if (a == 0) {
        for (int32_t k = 0; k < 4; ++k) {
            EnemyRecord fragment = r;
            fragment.type = kObjMebiusFragment;
            fragment.vx = fragment.vy = fragment.vz = 0;
            fragment.ax = RandomBelow(20) - 10;
            fragment.ay = RandomBelow(20) - 10;
            fragment.az = -10;
            fragment.group = 0;
            fragment.state = k;
            t.pool.AddRecord(fragment);
        }
    }
    if (a < 124) {
        t.ExplosionScatter(12, 5000);
        if (a % 6 == 0) ScatterDebris(t);
    }
    if (a == 124) t.PlaySe(5);
    if (a >= 125 && a <= 139) {
        const int32_t k = a - 124;
        t.LightBeam(256 - 15 * k, 256, 9 + std::min(k, 8));
    }
    if (a >= 140) {
        t.pool.Remove(t.index);
        return;
    }
    t.draw->PutCentered(r.x / 100, r.y / 100, Body1035(r), r.z / 100);
}

void RunMebiusFragment(const Turn& t) {
    EnemyRecord& r = t.r;
    enemy::MotionStep(r);
    if (r.z < 12800) {
        ScatterDebris(t);
        t.pool.Remove(t.index);
        return;
    }
    t.draw->PutPerspectiveRop(r.x / 100, r.y / 100, SatAdd(pat_mebius::kPatGunBossPieces, r.state), 17,
                              r.z / 100 - 1);
}

// Final boss 1050: a banner, then a first form that circles the field centre with beams and bullet
// streams, throws rings of orbs and sinks down the field launching gunners; its wing forms take
// over at two thirds of its hit points. In its last form a touch ends the fight too.
#include "game/enemies/boss_final.h"

#include <algorithm>

#include "game/enemies/direction.h"
#include "game/enemies/enemy_steps.h"
#include "game/patterns.h"
#include "game/services/draw.h"
#include "game/services/hits.h"
#include "game/services/random.h"

using enemy::Cos;
using enemy::IsHard;
using enemy::Scale;
using enemy::Sin;
using namespace final_boss;

namespace {

constexpr int32_t kRadius = 1600;
constexpr int32_t kCentre = 12000;
// The ship's centre within 32 pixels of the boss's.
constexpr int64_t kTouchDistance2 = int64_t{3200} * 3200;
// The counter doubles as the script's state: low values are the first form, 8000 starts the wing
// forms, and 41000 means the ship was touched in the last form.
constexpr int32_t kTouched = 41000;
constexpr int32_t kWingForms = 8000;
constexpr int32_t kTouchSilence = 45000;

int32_t BodyFrame(int32_t age) {
    return pat_eschatology::kPatFinalBody + (age / 4) % 8;
}

// One step of a glide that closes the remaining gap by step / steps.
void Approach(EnemyRecord& r, int32_t step, int32_t steps, int32_t tx, int32_t ty) {
    // In 64 bits: a schedule may place the boss anywhere, and the gap may not fit.
    r.x = ClampToInt32(r.x + int64_t{step} * (int64_t{tx} - r.x) / steps);
    // The step that equals steps closes the gap completely, and later calls then find no gap and
    // leave the record where it is.
    r.y = ClampToInt32(r.y + int64_t{step} * (int64_t{ty} - r.y) / steps);
}

void Banner(const Turn& t, int32_t c) {
    const int32_t lines = c < 80 ? c / 16 + 1 : 5;
    for (int32_t i = 0; i < lines; ++i) {
        int32_t f = 8;
        if (c < 16 * i + 16) {
            f = (c - 16 * i) / 2;
        } else if (c >= 360) {
            f = (400 - c) / 5;
        }
        t.draw->PutCenteredRop(120, 140 + 10 * i, pat_eschatology::kPatFinalBanner + i, 9 + f, 256);
    }
}

// Round the field centre, twice as fast while it trails the ship's direction by under a quarter turn.
void CirclingStep(const Turn& t, int32_t c) {
    // The record's angle is kept in tenths of a step, so 2560 is a full turn, which allows a speed
    // of 0.4 or 0.8 steps a frame.
    EnemyRecord& r = t.r;
    const int32_t p = Direction(t.playerX - kCentre, t.playerY - kCentre);
    if (((r.angle / 10 - p) & 255) > 192) r.angle -= 4;
    r.angle -= 4;
    if (r.angle < 0) r.angle += 2560;
    const int32_t w = ((c - 420) / 2) & 255;
    // The radius breathes once in 512 counts. It depends on c alone, so the path runs on smoothly
    // when the beams stop at 1420.
    const int32_t radius = Sin(w) / 64 + 24;
    r.x = Cos(r.angle / 10) * radius + kCentre;
    r.y = Sin(r.angle / 10) * radius + kCentre;
}

void FirstFormHpTest(EnemyRecord& r) {
    // Moves the script to the wing forms by overwriting the counter. With 1000 maximum points this
    // happens at 666 or below; the product is 64 bits wide so that large values do not overflow.
    if (r.hp <= int64_t{2} * r.maxHp / 3) r.counter = kWingForms;
}

void CirclingWithBeams(const Turn& t, int32_t c) {
    EnemyRecord& r = t.r;
    const int32_t k = c - 420;
    // After 60 frames of charging, the beams turn back two steps every three frames, starting at
    // direction 0: k = 63 gives -2.
    ChargeThenBeams(t, k, 60, 8, (-2 * (k - 60)) / 3);
    const bool hard = IsHard();
    struct Stream {
        int32_t period;
        int32_t angle;
        int32_t speed;
    };
    // Three streams with unrelated periods, so they rarely fire on the same frame. They also run
    // during the charge.
    const Stream streams[] = {
        {hard ? 3 : 5, 5 * k, 120}, {hard ? 5 : 7, 3 * k + 85, 150}, {hard ? 7 : 11, k + 170, 170}};
    for (const Stream& s : streams) {
        if (k % s.period != 0) continue;
        t.pool.AddBullet(r.x, r.y, r.z, s.angle, s.speed, kObjPatternBullet, kParam);
        *t.fired = true;
    }
    CirclingStep(t, c);
    FirstFormHpTest(r);
}

// True at 1500, 1650, 1800, 1950 and 2100, which makes five rings a loop.
bool OrbRingFrame(int32_t c) {
    return c >= 1500 && c <= 2100 && (c - 1500) % 150 == 0;
}

void OrbRing(const Turn& t) {
    const EnemyRecord& r = t.r;
    const int32_t d = Direction(kCentre - r.x, kCentre - r.y);
    for (int32_t k = 0; k < 8; ++k) {
        EnemyRecord orb{};
        orb.type = kObjFinalOrb;
        // Here vx and vy carry the boss's position, not a speed, and ax and ay half a unit vector
        // towards the field centre. The state spaces the eight orbs 32 steps apart.
        orb.vx = r.x;
        orb.vy = r.y;
        orb.z = 25600;
        orb.ax = Cos(d) / 2;
        orb.ay = Sin(d) / 2;
        orb.hp = 100;
        orb.maxHp = 100;
        orb.state = 32 * k;
        t.pool.AddRecord(orb);
    }
}

// The phase starts at 2481, so k is 0 on its first frame and the charging sound starts there. At
// 36 a frame the 499 frames carry the boss about 180 pixels down.
void SinkingWithBeams(const Turn& t, int32_t c, int32_t aim) {
    EnemyRecord& r = t.r;
    const int32_t k = c - 2481;
    r.y += 36;
    ChargeThenBeams(t, k, 60, 8, 0);
    if (c % (IsHard() ? 12 : 16) == 0) {
        EnemyRecord gunner{};
        gunner.x = r.x;
        gunner.y = r.y;
        gunner.z = r.z;
        gunner.ax = RandomBelow(20000) + 2000;
        gunner.ay = r.y;
        gunner.angle = aim;
        gunner.type = kObjFinalGunner;
        t.pool.AddRecord(gunner);
    }
    FirstFormHpTest(r);
}

}  // namespace

namespace final_boss {

// The directions r0 + 96 and r0 - 32 lie half a turn apart, so the glows close in from two
// opposite sides. Eight pairs make 18 glows a call, as one more pair at a common random distance
// is added at the end.
void Charge(const Turn& t, int32_t pairs) {
    const EnemyRecord& r = t.r;
    const int32_t r0 = RandomBelow(64);
    auto glow = [&](int32_t direction, int32_t distance) {
        t.ConvergingGlow(r.x + Cos(direction) * distance, r.y + Sin(direction) * distance, r.x, r.y);
    };
    for (int32_t n = 0; n < pairs; ++n) {
        const int32_t near = RandomBelow(13) + 10;
        glow(r0 + 96, near);
        const int32_t other = RandomBelow(13) + 10;
        glow(r0 - 32, other);
    }
    const int32_t far = RandomBelow(100);
    glow(r0 - 32, far);
    glow(r0 + 96, far);
}

void Beam(const Turn& t, int32_t direction) {
    const EnemyRecord& r = t.r;
    auto inside = [](int32_t v) { return v >= -8000 && v <= 30000; };
    // Too far outside the field the beam is left out altogether.
    if (!inside(r.x) || !inside(r.y)) return;
    t.BlastChain(r.x, r.y, r.z, direction, 11, Cos(direction) * 10, Sin(direction) * 10, r.counter);
}

// The sounds change on exact values of k, so it must be called for every frame from 0 on. It never
// ends the beam loop; the caller has to call StopLoops when its phase is over.
void ChargeThenBeams(const Turn& t, int32_t k, int32_t chargeFrames, int32_t pairs, int32_t direction) {
    if (k < chargeFrames) {
        if (k == 0) t.LoopSe(kSeCharge);
        Charge(t, pairs);
        return;
    }
    if (k == chargeFrames) {
        t.StopSe(kSeCharge);
        t.LoopSe(kSeBeam);
    }
    Beam(t, direction);
    Beam(t, direction + 128);
}

void StopLoops(const Turn& t) {
    t.StopSe(kSeCharge);
    t.StopSe(kSeBeam);
}

}  // namespace final_boss

void RunFinalBoss(const Turn& t) {
    EnemyRecord& r = t.r;
    // The frame works on its opening values even where the script moves the record or its clock.
    const int32_t a = r.age;
    const int32_t c = r.counter;
    t.FrozenClock();
    Boss1050Pattern(t);
    const int32_t px = r.x / 100;
    const int32_t py = r.y / 100;
    const int32_t depth = r.z / 100 - 4;
    // While it fades in over 400 frames the boss has no hit circle and is not counted as a part.
    if (a < 400) {
        t.draw->PutCenteredRop(px, py, BodyFrame(a), a / 50 + 9, depth);
    } else {
        t.draw->PutCentered(px, py, BodyFrame(a), depth);
        if (c <= kLastFormLoop) {
            t.Circle(kRadius);
            t.CountPart();
            const int64_t ex = int64_t{r.x} - t.playerX;
            const int64_t ey = int64_t{r.y} - t.playerY;
            // The distance is compared squared, in 64 bits: offsets of 1920 and 2560 give exactly
            // 3200 and still touch. This comes after CountPart, because the pressure set here has
            // to replace the counted value.
            if (Touchable(c) && ex * ex + ey * ey <= kTouchDistance2) {
                t.frame->pressure = -1500;
                r.counter = kTouched;
            }
        } else {
            // The beam brightens in steps of 20 counts and holds once 160 are reached.
            const int32_t rise = std::min(c - kTouched, 160);
            t.draw->PutCenteredRop(120, 120, kPatLightBeam, rise / 20 + 9, 512);
        }
    }
    t.Plate(kPatBossPlateFinal);
}

void Boss1050Pattern(const Turn& t) {
    EnemyRecord& r = t.r;
    const int32_t aim = t.Aim();
    const int32_t c = r.counter;
    if (c < 400) {
        Banner(t, c);
    } else if (c < 420) {
        Approach(r, c - 400, 20, kCentre, 6000);
        // 1920 is direction 192, above the centre, so the circling picks up close to where the
        // glide leaves the boss.
        r.angle = 1920;
    } else if (c < 1420) {
        CirclingWithBeams(t, c);
    } else if (c < 2240) {
        // The beams end with the frame after them; the boss circles on without a pause.
        if (c == 1420) StopLoops(t);
        CirclingStep(t, c);
        if (OrbRingFrame(c)) OrbRing(t);
        FirstFormHpTest(r);
    } else if (c <= 2480) {
        // Step 40 is reached at 2280; from there to 2480 the boss waits at the target.
        Approach(r, c - 2240, 40, kCentre, 2000);
    } else if (c < 2980) {
        SinkingWithBeams(t, c, aim);
    } else if (c == 2980) {
        StopLoops(t);
    } else if (c == 3060) {
        // From 2981 to 3059 no branch applies and the boss rests. Going back to 400 repeats the
        // form without its banner.
        r.counter = 400;
    } else if (c >= kWingForms && c < kLastFormLoop) {
        WingForms(t, aim);
    } else if (c == kLastFormLoop) {
        r.counter = kFourthForm;
    } else if (c >= kTouchSilence) {
        StopLoops(t);
    }
}

void RunFinalBossDeath(const Turn& t) {
    EnemyRecord& r = t.r;
    const int32_t a = r.age;
    // The beam and charge loops would otherwise sound on through the whole fall and the ending.
    if (a == 0) StopLoops(t);
    // Tested first, and left at once, because EndFight removes the record. From 400 to 559 nothing
    // is drawn, which leaves the debris time to clear.
    if (a >= 560) {
        t.EndFight(-900);
        return;
    }
    if (a >= 400) return;
    t.draw->PutCentered(r.x / 100, r.y / 100, BodyFrame(a), r.z / 100 - 4);
    t.Circle(kRadius);
    if (a % 2 == 0) {
        EnemyRecord spark{};
        spark.x = r.x;
        spark.y = r.y;
        spark.z = r.z;
        spark.ax = RandomBelow(240) - 120;
        spark.ay = RandomBelow(160) - 80;
        spark.type = kObjGlideBullet;
        t.pool.AddRecord(spark);
    }
    // Every tenth frame throws one blast and 64 pieces of debris within 24 pixels of the boss on
    // each axis.
    if (a % 10 == 0) {
        const int32_t dx = RandomBelow(4800) - 2400;
        const int32_t dy = RandomBelow(4800) - 2400;
        const int32_t p = RandomBelow(2);
        t.pool.AddStatic(SatAdd(r.x, dx), SatAdd(r.y, dy), r.z, kObjSpinningBlast, p);
        for (int32_t n = 0; n < 64; ++n) {
            const int32_t offset = RandomBelow(256);
            const int32_t ry = RandomBelow(4800);
            const int32_t rx = RandomBelow(4800);
            t.pool.AddDebris(SatAdd(r.x, rx - 2400), SatAdd(r.y, ry - 2400), r.z, 256, 256, offset, 0);
        }
        const int32_t s = RandomBelow(2);
        t.PlaySe(s);
    }
}

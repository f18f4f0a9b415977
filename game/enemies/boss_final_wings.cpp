// The final boss's wing forms: four wings of seven segments unfold around the body and fire from
// their tips; at one third of the hit points the three outer segments of every wing break off,
// at one sixty-fourth two more, and every pass through the last form's loop breaks two more again.
#include "game/enemies/boss_final.h"
#include "game/enemies/direction.h"
#include "game/enemies/enemy_steps.h"
#include "game/patterns.h"
#include "game/services/draw.h"
#include "game/services/random.h"

using enemy::Cos;
using enemy::IsHard;
using enemy::Scale;
using enemy::Sin;

namespace final_boss {

namespace {

// The boss's counter selects the form: these starts, with kFourthForm, bound the ranges WingForms
// tests, and each form's entry step runs at its start + 1.
constexpr int32_t kSecondForm = 8000;
constexpr int32_t kThirdForm = 16000;

// Wings 0 and 2 lean right, 1 and 3 mirror them.
bool Mirrored(int32_t wing) {
    return wing % 2 == 1;
}

void Bullet(const Turn& t, Point from, int32_t angle, int32_t speed, int32_t type, int32_t state) {
    t.pool.AddBulletEx(from.x, from.y, t.r.z, angle, speed, type, kParam, state);
}

Point Body(const EnemyRecord& r) {
    return {r.x, r.y};
}

// Wing 3 fires from a little further out in the first two patterns.
int32_t PatternTip(int32_t k) {
    return k / kSegments == 3 ? 10 : 9;
}

// Every p frames the next of the 28 segments fires at the player, wing by wing. In normal mode c =
// 81 gives k = 27, the last segment of wing 3, and c = 84 wraps to k = 0.
void AimedTips(const Turn& t, int32_t c) {
    const bool hard = IsHard();
    const int32_t p = hard ? 2 : 3;
    if (c % p == 0) {
        const int32_t k = (c / p) % 28;
        const Point m = Muzzle(t.r, k, PatternTip(k));
        Bullet(t, m, Direction(t.playerX - m.x, t.playerY - m.y), 120, kObjBullet, 0);
        *t.fired = true;
    }
    const int32_t q = hard ? 10 : 15;
    if (c % q == 0) {
        const int32_t b = c / q;
        // Eight bullets, or sixteen when hard; each ring is turned 7 from the one before.
        for (int32_t a = 0; a < 256; a += hard ? 16 : 32)
            Bullet(t, Body(t.r), a + 7 * b, 220, kObjPatternBullet, 0);
    }
}

void TipTriples(const Turn& t, int32_t c) {
    if (c % 2 != 0) return;
    const int32_t k = (c / 2) % 28;
    // c grows by 2 from shot to shot, so the triple turns by 14 while the firing segment moves on
    // by one.
    const int32_t a = (7 * c) & 255;
    const int32_t speed = IsHard() ? 256 : 200;
    const Point m = Muzzle(t.r, k, PatternTip(k));
    for (int32_t turn : {0, 85, 190}) Bullet(t, m, a + turn, speed, kObjBullet, 0);
    *t.fired = true;
}

void Scatter(const Turn& t, int32_t c, int32_t aim) {
    const int32_t n = IsHard() ? 2 : 1;
    if (c % 3 == 0) {
        const int32_t k = RandomBelow(28);
        *t.fired = true;
        const Point m = Muzzle(t.r, k, 9);
        for (int32_t shot = 0; shot < n; ++shot) {
            for (int32_t base : {60, 188}) {
                const int32_t speed = RandomBelow(40) + 160;
                // The angles fall in 60 to 67 and 188 to 195, narrow bands about straight down
                // (64) and straight up (192).
                const int32_t angle = RandomBelow(8) + base;
                Bullet(t, m, angle, speed, kObjBullet, 0);
            }
        }
    }
    if (c % 7 == 0) {
        const int32_t b = aim + 3 * c;
        const int32_t v = c % 40;
        // The fan opens and closes over 40 frames: v = 0 gives 1, v = 20 gives 21, v = 21 gives 19
        // and v = 39 gives 1 again.
        const int32_t spread = v < 21 ? v + 1 : 40 - v;
        *t.fired = true;
        for (int32_t j = -n; j <= n; ++j)
            for (int32_t turn : {0, 85, 170})
                Bullet(t, Body(t.r), j * spread + b + turn, 200, kObjPatternBullet, 0);
    }
}

void SecondForm(const Turn& t, int32_t aim) {
    EnemyRecord& r = t.r;
    const int32_t cc = r.counter;
    if (cc == kSecondForm + 1) {
        StopLoops(t);
        t.pool.CancelBullets();
        return;
    }
    if (cc <= kSecondForm + 20) {
        if (cc > kSecondForm + 1) {
            // Each frame covers step twentieths of the distance left, so step 20 covers all of it
            // and lands on (12000, 10000) from any start.
            const int32_t step = cc - kSecondForm;
            r.x += Scale(step, 12000 - r.x, 20);
            r.y += Scale(step, 10000 - r.y, 20);
        }
        return;
    }
    const int32_t c = cc - 8041;
    // One unfold step a frame from counter 8042, then held at 32, fully open.
    if (c > 0) DrawWings(t, c < 32 ? c : 32, kSegments);
    if (c >= 80 && c < 480) {
        AimedTips(t, c);
    } else if (c >= 520 && c < 1220) {
        TipTriples(t, c);
    } else if (c >= 1280 && c < 2080) {
        Scatter(t, c - 1280, aim);
    } else if (c == 2160) {
        // This is c = 79, so the loop resumes with AimedTips at c = 80 and does not replay the
        // slide or the unfolding.
        r.counter = 8120;
    }
    // Tested last so that it overrides the loop above; the early returns keep the form from ending
    // during the slide.
    if (r.hp <= r.maxHp / 3) r.counter = kThirdForm;
}

void ThirdForm(const Turn& t) {
    EnemyRecord& r = t.r;
    const int32_t cc = r.counter;
    if (cc == kThirdForm + 1) {
        BreakSegments(t, 4, 6);
        t.pool.CancelBullets();
    }
    DrawWings(t, 32, 4);
    const int32_t c = cc - 16120;
    if (c >= 80 && c < 1224) {
        ChargeThenBeams(t, cc - 16200, 120, 2, (cc - 16320) / 4);
        const bool hard = IsHard();
        if (cc % (hard ? 20 : 24) == 0) {
            // The spin speeds up for half of a 1024-frame cycle and slows, then reverses, for the other.
            const int32_t m = cc % 1024;
            // The state is the turn added per volley and the angle its running sum, so both have
            // to persist in the record between turns.
            r.state += m < 256 || m > 767 ? 1 : -1;
            r.angle += r.state;
            for (int32_t a = 0; a < 256; a += hard ? 32 : 64)
                Bullet(t, Body(r), r.angle + a, 120, kObjBullet, 1);
            *t.fired = true;
        }
    } else if (c >= 1224) {
        // The loop resumes at 16320, where the charge is already over (k = 120). From there to
        // 17344 is 1024 counts: the beam direction has made one full turn of 256 and cc % 1024 is
        // back at 960, so beams and spin carry on without a jump.
        r.counter = 16319;
    }
    if (r.hp <= r.maxHp / 64) r.counter = kFourthForm;
}

void FourthForm(const Turn& t) {
    const EnemyRecord& r = t.r;
    const int32_t c = r.counter - kFourthForm;
    // The third form can end in mid-charge or mid-beam, so its looping sounds are stopped here.
    if (c == 1) {
        BreakSegments(t, 2, 3);
        t.pool.CancelBullets();
        StopLoops(t);
    }
    DrawWings(t, 32, 2);
    if (c % 80 == 0) {
        const int32_t base = RandomBelow(256);
        // 48 bullets 4 apart span 188 of the circle's 256, leaving a gap of 68 whose place the
        // random base decides.
        for (int32_t k = 0; k < 48; ++k) Bullet(t, Body(r), base + 4 * k, 80, kObjBullet, 1);
    }
    if (c % 48 == 0) {
        for (int32_t n = 0; n < 64; ++n) {
            const int32_t offset = RandomBelow(128) - 64;
            const int32_t sy = RandomBelow(128) + 128;
            const int32_t sx = RandomBelow(128) + 128;
            const int32_t ry = RandomBelow(1600);
            const int32_t rx = RandomBelow(1600);
            t.pool.AddDebris(r.x + rx - 800, r.y + ry - 800, r.z, sx, sy, offset, 0);
        }
    }
}

}  // namespace

// Works in whole pixels. At s = 0 a wing's segments share one point; the s * s * i terms then
// spread them, the outer ones furthest. At s = 32 an upper segment is 17 + 8 * i aside and 40 + 8
// * i up, the figures Muzzle and BreakSegments use in hundredths, so change all three together.
Point WingSegmentCentre(int32_t x, int32_t y, int32_t s, int32_t wing, int32_t i) {
    const int32_t sign = Mirrored(wing) ? -1 : 1;
    if (wing < 2) {
        return {x + sign * (s + s * s * i / 128 - 15), y - 3 * s / 4 - s * s * i / 128 - 16};
    }
    return {x + sign * (2 * s / 5 + s * s * i / 140), y - s / 5 - s * s * i / 164};
}

int32_t WingSegmentAngle(int32_t s, int32_t wing, int32_t i) {
    const int32_t lean = s / 2 + i * i * s / 32;
    return Mirrored(wing) ? 64 + lean : 64 - lean;
}

// Its angles are WingSegmentAngle at s = 32: 48 - i * i, mirrored 80 + i * i. For k = 9, wing 1
// and segment 2, the centre is 3300 left and 5600 up, and the angle is 84. Cos and Sin are scaled
// by 256, so a tip of 9 is about 23 pixels.
Point Muzzle(const EnemyRecord& boss, int32_t k, int32_t tip) {
    const int32_t wing = k / kSegments;
    const int32_t i = k % kSegments;
    const int32_t sign = Mirrored(wing) ? -1 : 1;
    const int32_t a = Mirrored(wing) ? 80 + i * i : 48 - i * i;
    Point p{};
    if (wing < 2) {
        p = {boss.x + sign * (800 * i + 1700), boss.y - 800 * i - 4000};
    } else {
        p = {boss.x + sign * 100 * (12 + 1024 * i / 140), boss.y - 100 * (6 + 1024 * i / 164)};
    }
    return {p.x + tip * Cos(a), p.y + tip * Sin(a)};
}

void DrawWings(const Turn& t, int32_t s, int32_t count) {
    const EnemyRecord& r = t.r;
    for (int32_t i = 0; i < count; ++i) {
        for (int32_t wing = 0; wing < kWings; ++wing) {
            const Point c = WingSegmentCentre(r.x / 100, r.y / 100, s, wing, i);
            const bool upper = wing < 2;
            const int32_t rop = (upper ? s / 4 : s / 6) + 9;
            const int32_t depth = r.z / 100 - (upper ? 5 : 6);
            t.draw->PutRotateDepthRop(c.x, c.y, pat_eschatology::kPatFinalWing, rop,
                                      WingSegmentAngle(s, wing, i), depth);
        }
    }
}

// Builds new records from the boss's position alone and keeps no note of what broke before; the
// caller must draw fewer segments afterwards.
void BreakSegments(const Turn& t, int32_t first, int32_t last) {
    const EnemyRecord& r = t.r;
    for (int32_t i = first; i <= last; ++i) {
        for (int32_t wing = 0; wing < kWings; ++wing) {
            const bool mirrored = Mirrored(wing);
            const bool upper = wing < 2;
            const int32_t sign = mirrored ? -1 : 1;
            EnemyRecord s{};
            s.type = kObjFinalSegment;
            if (upper) {
                s.x = r.x + sign * (800 * i + 1700);
                s.y = r.y - 800 * i - 4000;
            } else {
                s.x = r.x + sign * (102400 * i / 140 + 1280);
                s.y = r.y - 640 - 102400 * i / 164;
            }
            // Position, depth and angle repeat the fully unfolded wing, so a segment starts
            // falling from where it was drawn.
            s.z = SatSub(r.z, upper ? 500 : 600);
            const int32_t drift = RandomBelow(2);
            s.ax = mirrored ? -drift : drift;
            s.ay = RandomBelow(4) + 2;
            s.angle = mirrored ? 8000 + 100 * i * i : 4800 - 100 * i * i;
            // RunFinalSegment adds 9 to this, giving 17 or 14 at age 0, the same ROP DrawWings
            // reaches at s = 32.
            s.state = upper ? 8 : 5;
            t.pool.AddRecord(s);
        }
    }
}

void WingForms(const Turn& t, int32_t aim) {
    // Read once, so a form that moves the counter to the next form hands over on the following
    // turn.
    const int32_t c = t.r.counter;
    if (c < kThirdForm) {
        SecondForm(t, aim);
    } else if (c < kFourthForm) {
        ThirdForm(t);
    } else {
        FourthForm(t);
    }
}

}  // namespace final_boss

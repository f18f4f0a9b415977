// Cubes, debris and glows, score pop-ups and the scenes' markers.
#include <cstdio>

#include "game/enemies/behaviours.h"
#include "game/enemies/enemy_steps.h"
#include "game/patterns.h"
#include "game/services/draw.h"
#include "game/services/random.h"

using namespace enemy;

void RunCube(const Turn& t) {
    EnemyRecord& r = t.r;
    MotionStep(r);
    // Thrown up, it turns and then falls at the speed it has when it passes 299.
    if (r.vy > 299) r.ay = 0;
    // The picture offset is the age modulo 8, so the eight cube patterns repeat in order for as
    // long as the cube lives.
    t.draw->PutCenteredRop(Px(r), Py(r), kPatCube + r.age % 8, 18, 257);
    t.BulletCircle(1600);
    // The cube may stray 2000 beyond the field's 0 to 24000 before it goes. The test stands last
    // because Remove resets the very record that r refers to.
    if (r.x < -2000 || r.x > 24000 || r.y < -2000 || r.y > 24000) t.pool.Remove(t.index);
}

void RunDebris(const Turn& t) {
    EnemyRecord& r = t.r;
    if (r.age > 64) {
        t.pool.Remove(t.index);
        return;
    }
    // Nine tenths of the acceleration is added, so an ax of -50 changes vx by -45. The product is
    // formed in 64 bits because ax times 90 may not fit in 32.
    r.vx = SatAdd(r.vx, static_cast<int32_t>(int64_t{r.ax} * 90 / 100));
    r.vy = SatAdd(r.vy, static_cast<int32_t>(int64_t{r.ay} * 90 / 100));
    r.x = SatAdd(r.x, r.vx);
    r.y = SatAdd(r.y, r.vy);
    // The draw operation falls from 17 at age 0 to 9 at age 64, the last age that is drawn.
    t.draw->PutCenteredRop(Px(r), Py(r), kPatSparkDots, 17 - r.age / 8, Depth(r));
}

void RunConvergingGlow(const Turn& t) {
    EnemyRecord& r = t.r;
    // At the last age, 19, a step covers 19/20 of the distance left, so the glow closes in without
    // a final jump onto the target.
    if (r.age > 19) {
        t.pool.Remove(t.index);
        return;
    }
    // Closes on (ax, ay, az), faster as it ages; each step ends between the two points, which
    // may lie further apart than 32 bits hold.
    r.x = static_cast<int32_t>(r.x + (int64_t{r.ax} - r.x) * r.age / 20);
    r.y = static_cast<int32_t>(r.y + (int64_t{r.ay} - r.y) * r.age / 20);
    r.z = static_cast<int32_t>(r.z + (int64_t{r.az} - r.z) * r.age / 20);
    const int32_t dot = RandomBelow(2);
    const int32_t group = RandomBelow(3);
    int32_t fade = 8;
    // State 0 fades from 8 to 1, since 8 * 19 / 20 gives 7 at age 19; state 1 rises from 0 to 7,
    // and other states hold 8.
    if (r.state == 0) fade = 8 - 8 * r.age / 20;
    if (r.state == 1) fade = 8 * r.age / 20;
    t.draw->PutCenteredRop(Px(r), Py(r), kPatFlareA + dot + 4 * group, 9 + fade, Depth(r));
}

void RunStretchGlow(const Turn& t) {
    EnemyRecord& r = t.r;
    if (r.age > 32) {
        t.pool.Remove(t.index);
        return;
    }
    // The second scale grows from 256 to 1280 at age 32 while the first stays at 256, so the glow
    // lengthens in one direction only.
    t.draw->PutPerspectiveScaledRop(Px(r), Py(r), 256, 32 * r.age + 256, kPatStretchGlow, 20 - r.age / 4,
                                    270);
}

void RunShrinkingGlow(const Turn& t) {
    EnemyRecord& r = t.r;
    const int32_t age = r.age;
    if (age >= 80) {
        t.pool.Remove(t.index);
        return;
    }
    if (age < 40) {
        // The scale shrinks by 20 a frame from 676 at age 0 to 256 at age 21, then holds there
        // until the second half begins.
        const int32_t s = age < 21 ? age : 21;
        const int32_t scale = (21 - s) * 20 + 256;
        t.draw->PutCenteredScaledRop(Px(r), Py(r), scale, scale, kPatSurfaceGlow, 17, 270);
    } else {
        // After a hold up to age 60, k runs to 19: the first scale reaches 8 * 361 + 256 = 3144
        // and the second drops to 66, so it stays positive.
        const int32_t k = age < 60 ? 0 : age - 60;
        t.draw->PutCenteredScaledRop(Px(r), Py(r), 8 * k * k + 256, 256 - 10 * k, kPatSurfaceGlow, 17, 270);
    }
}

// Drawn in the third ending, with the Ombrel archive loaded.
void RunSequenceMark(const Turn& t) {
    EnemyRecord& r = t.r;
    if (r.age >= 120) {
        t.pool.Remove(t.index);
        return;
    }
    MotionStep(r);
    const int32_t rop = (120 - r.age) / 15;
    t.draw->PutPerspectiveRop(Px(r), Py(r), pat_ombrel::kPatThirdEndingCaption, rop, Depth(r));
    t.draw->PutPerspectiveRop(Px(r), Py(r), pat_ombrel::kPatTunnel, rop + 9, Depth(r));
}

namespace {
// "x%d": the multiplier of the kill.
void DrawPopup(VumiDraw* draw, const EnemyRecord& r, int32_t rop, int32_t priority) {
    // The longest text, x-2147483648, needs 13 bytes with its terminator, so 16 are enough for
    // every 32-bit value.
    char text[16];
    std::snprintf(text, sizeof text, "x%d", r.popup);
    draw->DrawStringRop(Px(r), Py(r), text, rop, priority, kPatTextFont);
}
}  // namespace

void RunBossPopup(const Turn& t) {
    EnemyRecord& r = t.r;
    if (r.age >= 120) {
        t.pool.Remove(t.index);
        return;
    }
    const int32_t s = r.age < 80 ? 120 - r.age : 40;
    DrawPopup(t.draw, r, s / 5 + 9, 400);
}

void RunPopup(const Turn& t) {
    EnemyRecord& r = t.r;
    if (r.age >= 60) {
        t.pool.Remove(t.index);
        return;
    }
    r.x = SatAdd(r.x, 100 - r.age);
    // Both branches meet at 8, as (60 - 20) / 5 is 8, so the fade starts without a jump and ends
    // at 0.
    const int32_t fade = r.age < 20 ? 8 : (60 - r.age) / 5;
    DrawPopup(t.draw, r, fade + 9, 200);
}

void RunBossBurst(const Turn& t) {
    EnemyRecord& r = t.r;
    const int32_t age = r.age;
    if (age >= 85) {
        t.pool.Remove(t.index);
        return;
    }
    if (age < 5) {
        const int32_t scale = 32 * age + 32;
        t.draw->PutCenteredScaledRop(Px(r), Py(r), scale, scale, kPatBossDeathRing, 17, 256);
    } else {
        // Age 5 gives 192, one more step of 32 after the 160 of age 4; from there the ring grows
        // by only 1 a frame while it fades from 17 to 9.
        const int32_t scale = age + 187;
        t.draw->PutCenteredScaledRop(Px(r), Py(r), scale, scale, kPatBossDeathRing, (85 - age) / 10 + 9, 256);
    }
}

void RunMenuSpark(const Turn& t) {
    EnemyRecord& r = t.r;
    if (r.age > 40) {
        t.pool.Remove(t.index);
        return;
    }
    MotionStepPlane(r);
    const int32_t left = 40 - r.age;
    t.draw->PutCenteredRop(Px(r), Py(r), SatAdd(kPatSparkDots, r.state), 9 + (left < 16 ? left / 2 : 8), 120);
}

void RunStreak(const Turn& t) {
    EnemyRecord& r = t.r;
    if (r.y < -20000 || r.y > 40000) {
        t.pool.Remove(t.index);
        return;
    }
    MotionStepPlane(r);
    const int32_t step = r.type == kObjFallingStreak ? -8 : 8;  // the tail trails behind the way it goes
    for (int32_t i = 0; i < 24; ++i) {
        t.draw->PutCenteredRop(Px(r), Py(r) + step * i, pat_title::kPatStreakDot, (26 - i) / 3 + 9, 120);
    }
}

void RunSceneMarker(const Turn& t) {
    EnemyRecord& r = t.r;
    // Here popup is a delay, not a multiplier: the marker holds its slot undrawn until its age
    // passes it. The operation then climbs from 0 to 10, and the marker is removed after the draw
    // at popup + 40.
    if (r.age <= r.popup) return;
    t.draw->PutCenteredRop(Px(r), Py(r), SatAdd(kPatDelayedMarker, r.state), (r.age - r.popup) / 4, 256);
    if (r.age >= r.popup + 40) t.pool.Remove(t.index);
}

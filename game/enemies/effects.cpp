// Pure visual effects: flashes, exhaust and spark particles, the weather objects.
#include "game/enemies/behaviours.h"
#include "game/enemies/enemy_steps.h"
#include "game/patterns.h"
#include "game/services/draw.h"

using namespace enemy;

namespace {

// The weather of Chaos draws the picture its state picks: the gust (2) or a rain streak (4, 6).
constexpr int32_t kWeatherBase = pat_chaos::kPatGust - 2;
static_assert(kWeatherBase + 4 == pat_chaos::kPatRain && kWeatherBase + 6 == pat_chaos::kPatRainLong);
constexpr int32_t kLightningLeft =
    pat_chaos::kPatLightning + 4;  // the left-hand bolts follow the right-hand ones

}  // namespace

void RunFlash(const Turn& t) {
    EnemyRecord& r = t.r;
    if (r.age >= 40) {
        t.pool.Remove(t.index);
        return;
    }
    const int32_t scale = 64 + 8 * r.age;
    t.draw->PutCenteredScaledRop(Px(r), Py(r), scale, scale, kPatExplosionRing, 9 + r.age / 5, 256);
}

void RunSpinFlash(const Turn& t) {
    EnemyRecord& r = t.r;
    const int32_t rop = 9 + r.age / 5;
    t.draw->PutRotateDepthRop(120, 70, kPatVortexFlash, rop, 4 * r.age, 128 + 28 * r.age);
    t.draw->PutRotateDepthRop(Px(r), Py(r), kPatVortexFlash, rop, WrapMul(r.state, r.age * 4),
                              64 + 8 * r.age);
    if (r.age >= 40) t.pool.Remove(t.index);
}

void RunExhaust(const Turn& t) {
    EnemyRecord& r = t.r;
    MotionStep(r);
    if (!t.FieldTest()) return;
    if (r.age >= 19) {
        t.pool.Remove(t.index);
        return;
    }
    t.draw->PutCenteredRop(Px(r), Py(r), pat_enemy::kPatExhaust, 9 + (18 - r.age) / 3, Depth(r));
}

void RunSpark(const Turn& t) {
    EnemyRecord& r = t.r;
    const int32_t n = r.age < 120 ? 80 : 200 - r.age;
    MotionStep(r);
    if (!t.FieldTest()) return;
    if (r.age > 200) {
        t.pool.Remove(t.index);
        return;
    }
    t.draw->PutPerspectiveRop(Px(r), Py(r), pat_enemy::kPatSpark + r.state, n / 10, Depth(r));
}

void RunRain(const Turn& t) {
    EnemyRecord& r = t.r;
    const int32_t rop = r.z <= 25600 ? 8 : 4;
    MotionStep(r);
    if (!t.FieldTest()) return;
    t.draw->PutPerspectiveRop(Px(r), Py(r), kWeatherBase + r.state, rop, Depth(r));
}

void RunGust(const Turn& t) {
    EnemyRecord& r = t.r;
    const int32_t rop = r.z <= 25600 ? 8 : (38400 - r.z) / 1600;
    MotionStep(r);
    // Only the depth ends it: it may drift far off the sides while it recedes.
    if (r.z > 38400) {
        t.pool.Remove(t.index);
        return;
    }
    t.draw->PutPerspectiveScaledRop(Px(r), Py(r), Depth(r), Depth(r), kWeatherBase + r.state, rop, Depth(r));
}

void RunLightning(const Turn& t) {
    EnemyRecord& r = t.r;
    if (r.age >= 40) {
        t.pool.Remove(t.index);
        return;
    }
    const bool second = r.type == kObjLightningLeft;
    if (r.age == 0) t.draw->PutCenteredRop(120, 120, kPatLightBeam, second ? 13 : 11, Depth(r));
    const int32_t rop = second ? (40 - r.age) / 5 + 9 : (40 - r.age) / 6 + 9;
    t.draw->PutPerspectiveRop(
        Px(r), Py(r), SatAdd(second ? kLightningLeft : pat_chaos::kPatLightning, r.state), rop, Depth(r));
}

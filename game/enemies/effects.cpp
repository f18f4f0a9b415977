// Pure visual effects: flashes, exhaust and spark particles, the weather objects.
#include "game/draw.h"
#include "game/enemies/behaviours.h"
#include "game/enemies/enemy_steps.h"

using namespace enemy;

void RunFlash(const Turn& t) {
    EnemyRecord& r = t.r;
    if (r.age >= 40) {
        t.pool.Remove(t.index);
        return;
    }
    const int32_t scale = 64 + 8 * r.age;
    t.draw->PutCenteredScaledRop(Px(r), Py(r), scale, scale, 761, 9 + r.age / 5, 256);
}

void RunSpinFlash(const Turn& t) {
    EnemyRecord& r = t.r;
    const int32_t rop = 9 + r.age / 5;
    t.draw->PutRotateDepthRop(120, 70, 764, rop, 4 * r.age, 128 + 28 * r.age);
    t.draw->PutRotateDepthRop(Px(r), Py(r), 764, rop, r.state * r.age * 4, 64 + 8 * r.age);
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
    t.draw->PutCenteredRop(Px(r), Py(r), 1351, 9 + (18 - r.age) / 3, Depth(r));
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
    t.draw->PutPerspectiveRop(Px(r), Py(r), 1358 + r.state, n / 10, Depth(r));
}

void RunRain(const Turn& t) {
    EnemyRecord& r = t.r;
    const int32_t rop = r.z <= 25600 ? 8 : 4;
    MotionStep(r);
    if (!t.FieldTest()) return;
    t.draw->PutPerspectiveRop(Px(r), Py(r), 1352 + r.state, rop, Depth(r));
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
    t.draw->PutPerspectiveScaledRop(Px(r), Py(r), Depth(r), Depth(r), 1352 + r.state, rop, Depth(r));
}

void RunLightning(const Turn& t) {
    EnemyRecord& r = t.r;
    if (r.age >= 40) {
        t.pool.Remove(t.index);
        return;
    }
    const bool second = r.type == kObjLightningLeft;
    if (r.age == 0) t.draw->PutCenteredRop(120, 120, 1288, second ? 13 : 11, Depth(r));
    const int32_t rop = second ? (40 - r.age) / 5 + 9 : (40 - r.age) / 6 + 9;
    t.draw->PutPerspectiveRop(Px(r), Py(r), (second ? 1368 : 1364) + r.state, rop, Depth(r));
}

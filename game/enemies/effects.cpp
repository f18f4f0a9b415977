// Pure visual effects: flashes, exhaust and spark particles, the weather objects.
#include "game/draw.h"
#include "game/enemies/enemy.h"
#include "game/enemies/enemy_steps.h"

using namespace enemy;

void VumiEnemy::RunFlash1(Turn& t) {
    EnemyRecord& r = t.r;
    if (r.age >= 40) {
        Remove(t.index);
        return;
    }
    const int32_t scale = 64 + 8 * r.age;
    draw->PutCenteredScaledRop(Px(r), Py(r), scale, scale, 761, 9 + r.age / 5, 256);
}

void VumiEnemy::RunFlash2(Turn& t) {
    EnemyRecord& r = t.r;
    const int32_t rop = 9 + r.age / 5;
    draw->PutRotateDepthRop(120, 70, 764, rop, 4 * r.age, 128 + 28 * r.age);
    draw->PutRotateDepthRop(Px(r), Py(r), 764, rop, r.state * r.age * 4, 64 + 8 * r.age);
    if (r.age >= 40) Remove(t.index);
}

void VumiEnemy::RunExhaust38(Turn& t) {
    EnemyRecord& r = t.r;
    MotionStep(r);
    if (!FieldTest(t)) return;
    if (r.age >= 19) {
        Remove(t.index);
        return;
    }
    draw->PutCenteredRop(Px(r), Py(r), 1351, 9 + (18 - r.age) / 3, Depth(r));
}

void VumiEnemy::RunSpark39(Turn& t) {
    EnemyRecord& r = t.r;
    const int32_t n = r.age < 120 ? 80 : 200 - r.age;
    MotionStep(r);
    if (!FieldTest(t)) return;
    if (r.age > 200) {
        Remove(t.index);
        return;
    }
    draw->PutPerspectiveRop(Px(r), Py(r), 1358 + r.state, n / 10, Depth(r));
}

void VumiEnemy::RunWeather40(Turn& t) {
    EnemyRecord& r = t.r;
    const int32_t rop = r.z <= 25600 ? 8 : 4;
    MotionStep(r);
    if (!FieldTest(t)) return;
    draw->PutPerspectiveRop(Px(r), Py(r), 1352 + r.state, rop, Depth(r));
}

void VumiEnemy::RunWeather41(Turn& t) {
    EnemyRecord& r = t.r;
    const int32_t rop = r.z <= 25600 ? 8 : (38400 - r.z) / 1600;
    MotionStep(r);
    // Only the depth ends it: it may drift far off the sides while it recedes.
    if (r.z > 38400) {
        Remove(t.index);
        return;
    }
    draw->PutPerspectiveScaledRop(Px(r), Py(r), Depth(r), Depth(r), 1352 + r.state, rop, Depth(r));
}

void VumiEnemy::RunWeatherFlash(Turn& t) {
    EnemyRecord& r = t.r;
    if (r.age >= 40) {
        Remove(t.index);
        return;
    }
    const bool second = r.type == 49;
    if (r.age == 0) draw->PutCenteredRop(120, 120, 1288, second ? 13 : 11, Depth(r));
    const int32_t rop = second ? (40 - r.age) / 5 + 9 : (40 - r.age) / 6 + 9;
    draw->PutPerspectiveRop(Px(r), Py(r), (second ? 1368 : 1364) + r.state, rop, Depth(r));
}

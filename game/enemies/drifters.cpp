// Enemies that fly across the field on their own velocity and fire on fixed timers.
#include <cstdlib>

#include "game/enemies/behaviours.h"
#include "game/enemies/direction.h"
#include "game/enemies/enemy_steps.h"
#include "game/patterns.h"
#include "game/services/draw.h"
#include "game/services/random.h"

using namespace enemy;

namespace {
// The spinning-core look of the first drifters.
void DrawCore(VumiDraw* draw, const EnemyRecord& r, int32_t base) {
    draw->PutPerspective(Px(r), Py(r), base + (r.age / 2) % 8, Depth(r));
}
}  // namespace

void RunDrifter(const Turn& t) {
    EnemyRecord& r = t.r;
    MotionStep(r);
    if (!t.FieldTest()) return;
    if (r.vx == 0) {
        // Stalled: it stops firing and drops.
        r.ax /= 2;
        r.ay = 10;
    } else if ((r.age + 20) % 60 < 4) {
        const int32_t aim = t.Aim();
        for (int32_t d : {-16, 0, 16}) t.Fire(aim + d, 320, kObjPatternBullet);
    }
    DrawCore(t.draw, r, pat_enemy::kPatDrifter);
    if (OnPlane(r)) t.EnemyCircle();
    t.Count();
}

void RunWobbler(const Turn& t) {
    EnemyRecord& r = t.r;
    r.vy = Cos(16 * (r.age % 16)) + 100;
    r.x = SatAdd(r.x, r.vx);
    r.y = SatAdd(r.y, r.vy);
    if (!t.FieldTest()) return;
    if (r.age % 60 == 20) {
        const int32_t aim = t.Aim();
        for (int32_t n = 0; n < 4; ++n) {
            const int32_t speed = 100 + RandomBelow(80);
            const int32_t spread = RandomBelow(32);
            t.Fire(aim + spread - 16, speed, kObjBullet);
        }
    }
    DrawCore(t.draw, r, pat_enemy::kPatDrifter);
    if (OnPlane(r)) t.EnemyCircle();
    t.Count();
}

void RunRingDrifter(const Turn& t) {
    EnemyRecord& r = t.r;
    MotionStep(r);
    if (!t.FieldTest()) return;
    if (r.age % 200 == 20) t.FireRing(t.Aim(), 32, 100, kObjBullet);
    DrawCore(t.draw, r, pat_enemy::kPatDrifter);
    if (OnPlane(r)) t.EnemyCircle();
    t.Count();
}

void RunLobber(const Turn& t) {
    EnemyRecord& r = t.r;
    MotionStep(r);
    if (!t.FieldTest()) return;
    if (r.z > 25600) r.z = 25600;
    if (r.age % 240 == 20) {
        for (int32_t a : {192, 160, 224}) t.Fire(a, 40, kObjBlast);
    }
    DrawCore(t.draw, r, pat_enemy::kPatDrifter);
    if (OnPlane(r)) t.EnemyCircle();
    t.Count();
}

void RunWeaver(const Turn& t) {
    EnemyRecord& r = t.r;
    r.y = SatAdd(r.y, r.vy);
    const int32_t w = Sin(WrapMul(r.counter, r.state));
    r.x = SatAdd(r.x, w);
    if (!t.FieldTest()) return;
    t.draw->PutCentered(Px(r), Py(r), pat_enemy::kPatWeaverBody, Depth(r));
    t.draw->PutRotateDepthRop(Px(r), Py(r), pat_enemy::kPatWeaverOverlay, 18, Direction(w, 256) + 64,
                              Depth(r));
    if (OnPlaneExact(r)) t.EnemyCircle();
    t.Count();
}

void RunHoverer(const Turn& t) {
    EnemyRecord& r = t.r;
    r.x = SatAdd(r.x, r.vx);
    if (r.age < 80) {
        const int32_t d = 80 - r.age;
        r.y = 5000 - d * d;
    } else if (r.age >= 90) {
        r.vy = SatAdd(r.vy, r.ay);
        r.y = SatAdd(r.y, r.vy);
    }
    if (!t.FieldTest()) return;
    if (r.age == 75 || r.age == 85) {
        const int32_t spread = RandomBelow(7);
        t.Fire(t.Aim() + spread - 3, 150, kObjBullet);
    }
    t.draw->PutCentered(Px(r), Py(r), pat_enemy::kPatWeaverBody, Depth(r));
    t.draw->PutRotateDepthRop(Px(r), Py(r), pat_enemy::kPatWeaverOverlay, 18, 128, Depth(r));
    if (OnPlaneExact(r)) t.EnemyCircle();
    t.Count();
}

void RunBrakingGunner(const Turn& t) {
    EnemyRecord& r = t.r;
    if (r.state == 0 && r.vy <= 80) {
        r.ay = 0;
        r.state = 1;
    } else if (r.state == 1 && r.age % 20 == 0) {
        // Fired from where it was before this turn's move.
        const int32_t aim = t.Aim();
        const int32_t speed = 100 + RandomBelow(120);
        const int32_t spread = RandomBelow(32);
        t.Fire(aim + spread - 8, speed, kObjBullet);
    }
    MotionStep(r);
    if (!t.FieldTest()) return;
    const int32_t heading = Direction(r.vx, r.vy);
    t.draw->PutCentered(Px(r), Py(r), pat_enemy::kPatBrakingGunnerBody, Depth(r));
    t.draw->PutRotateDepthRop(Px(r), Py(r), pat_enemy::kPatBrakingGunnerGlow, 18, heading + 64, Depth(r));
    if (OnPlane(r)) t.EnemyCircle();
    t.Count();
}

void RunRingGunner(const Turn& t) {
    EnemyRecord& r = t.r;
    MotionStep(r);
    if (!t.FieldTest()) return;
    if (r.age % 200 == 20) t.FireRing(t.Aim(), IsHard() ? 16 : 32, 180, kObjBullet);
    DrawCore(t.draw, r, pat_enemy::kPatRingGunner);
    if (OnPlane(r)) t.EnemyCircle();
    t.Count();
}

void RunTripleGunner(const Turn& t) {
    EnemyRecord& r = t.r;
    MotionStep(r);
    if (AbsBelow(r.vx, 10)) {
        r.vx = 0;
        r.ax = 0;
    }
    if (!t.FieldTest()) return;
    const int32_t aim = t.Aim();
    if (r.age == 40) {
        for (int32_t d : {-16, 0, 16}) t.Fire(aim + d, 150, kObjBullet);
    } else if (r.age == 50 && IsHard()) {
        for (int32_t d : {-16, 16}) t.Fire(aim + d, 200, kObjBullet);
    } else if (r.age == 80) {
        for (int32_t d : {-16, 0, 16}) t.Fire(aim + d, 200, kObjBullet);
    }
    t.draw->PutCentered(Px(r), Py(r), pat_enemy::kPatRingGunner + (r.age / 2) % 8, Depth(r));
    if (OnPlane(r)) t.EnemyCircle();
    t.Count();
}

void RunSkimmer(const Turn& t) {
    EnemyRecord& r = t.r;
    MotionStepPlane(r);
    if (!InField(r, 26000)) {
        t.pool.Remove(t.index);
        return;
    }
    if (OnPlane(r)) t.EnemyCircle();
    t.draw->PutRotatePerspective(Px(r), Py(r), pat_enemy::kPatBrakingGunnerBody, 128, 256);
    t.draw->PutRotatePerspectiveRop(Px(r), Py(r), pat_enemy::kPatBrakingGunnerGlow, 17, 128, 256);
    t.Count();
}

void RunFanPod(const Turn& t) {
    EnemyRecord& r = t.r;
    if (r.vy <= 80) {
        r.ay = 0;
        const int32_t phase = r.age % 60;
        if (r.state == 0 && (phase == 0 || phase == 10 || phase == 20)) {
            // A column of bullets of rising speed, from where it was before this turn's move.
            const int32_t angle = t.Aim() + (10 - phase) * 6;
            const int32_t n = IsHard() ? 5 : 3;
            for (int32_t j = 0; j < n; ++j) t.Fire(angle, 150 + 20 * j, kObjBullet);
        }
    }
    MotionStep(r);
    if (!t.FieldTest()) return;
    t.draw->PutCentered(Px(r), Py(r), pat_enemy::kPatFanPodBody + (r.age % 16) / 4, Depth(r));
    t.draw->PutCenteredRop(Px(r), Py(r), pat_enemy::kPatFanPodGlowB + (r.age % 18) / 6, 17, Depth(r) - 1);
    t.draw->PutCenteredRop(Px(r), Py(r), pat_enemy::kPatFanPodGlowA + (r.age % 18) / 6, 17, Depth(r) + 1);
    if (OnPlane(r)) t.EnemyCircle();
    t.Count();
}

void RunSweepingSpinner(const Turn& t) {
    EnemyRecord& r = t.r;
    const int32_t aim = t.Aim();
    r.vx = SatAdd(r.vx, Cos(aim - 128) / 48);
    r.vy = SatAdd(r.vy, r.ay);
    r.vz = SatAdd(r.vz, r.az);
    r.x = SatAdd(r.x, r.vx);
    r.y = SatAdd(r.y, r.vy);
    r.z = SatAdd(r.z, r.vz);
    if (!t.FieldTest()) return;
    const int32_t phase = r.age % 100;
    if (phase == 0) r.angle = aim;
    if (phase % 20 == 0) t.Fire(WrapAdd(r.angle, 40 - phase), 200, kObjBullet);
    t.draw->PutRotateDepthRop(Px(r), Py(r), pat_enemy::kPatCarrierGlow, 17, r.age / 4, Depth(r));
    t.draw->PutCentered(Px(r), Py(r), pat_enemy::kPatCarrierBody + (r.age % 8) / 2, Depth(r));
    if (OnPlane(r)) t.EnemyCircle();
    t.Count();
}

void RunDiver(const Turn& t) {
    EnemyRecord& r = t.r;
    MotionStep(r);
    if (!t.FieldTest()) return;
    PlaneFloor(r);
    if (AbsBelow(r.vy, 40)) {
        r.vy = 40;
        r.ay = 6;
    }
    const int32_t aim = t.Aim();
    if (r.age >= 80 && r.age < 100 && r.age % 8 == 0) t.FireRing(aim, IsHard() ? 32 : 64, 150, kObjBullet);
    t.draw->PutRotatePerspective(Px(r), Py(r), pat_enemy::kPatNoseUpBody, aim + 64, Depth(r));
    t.draw->PutRotatePerspectiveRop(Px(r), Py(r), pat_enemy::kPatNoseUpGlow, 17, aim + 64, Depth(r));
    if (OnPlane(r)) t.EnemyCircle();
    t.Count();
}

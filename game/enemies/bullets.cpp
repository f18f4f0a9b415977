// Enemy bullets and the short-lived effects of hits, kills, the ship and cancelled bullets.
#include "game/enemies/behaviours.h"
#include "game/enemies/enemy_steps.h"
#include "game/patterns.h"
#include "game/services/draw.h"

using namespace enemy;

namespace {
bool Inside(const EnemyRecord& r, int32_t low, int32_t high) {
    return r.x >= low && r.x <= high && r.y >= low && r.y <= high;
}
}  // namespace

void RunBullet(const Turn& t) {
    EnemyRecord& r = t.r;
    if (r.age == 0) t.pool.AddStatic(r.x, r.y, r.z, kObjBulletFlare, 256);
    MotionStepPlane(r);
    t.pool.Bounce(&r);
    if (!Inside(r, -1000, 25000)) {
        t.pool.Remove(t.index);
        return;
    }
    // The look tells whether it can still reflect.
    const int32_t base = r.state < 1 ? kPatBullet : kPatReflectingBullet;
    t.draw->PutPerspective(Px(r), Py(r), base + (r.age / 2) % 8, Depth(r) + 10);
    t.BulletCircle(BulletHitRadius());
    t.CountTarget();
}

void RunBeam(const Turn& t) {
    EnemyRecord& r = t.r;
    if (r.age > 10 || !Inside(r, 0, 24000)) {
        t.pool.Remove(t.index);
        return;
    }
    if (r.age == 1) {
        r.vx = SatAdd(r.vx, r.ax);
        r.vy = SatAdd(r.vy, r.ay);
        if (r.z < 25600) r.z += 100;
        t.pool.AddAccelBullet(SatAdd(r.x, r.vx), SatAdd(r.y, r.vy), r.z, r.angle, r.speed, kObjBeam, t.index,
                              r.state);
    }
    const int32_t step = r.age == 0 ? 0 : r.age / 4 + 1;
    t.draw->PutPerspectiveRop(Px(r), Py(r), kPatBeamSegments + 32 * step + (WrapAdd(r.angle, -4) & 255) / 8,
                              19 - r.age / 2, Depth(r) + 1);
    // Only the segments that started at state 0 ever hit, all their life long.
    if (r.state == r.age) t.BulletCircle(400);
    r.state = SatAdd(r.state, 1);
}

void RunBlast(const Turn& t) {
    EnemyRecord& r = t.r;
    if (r.age >= 1) {
        t.pool.Remove(t.index);
        return;
    }
    const int32_t a = WrapAdd(r.angle, 64);
    t.draw->PutRotateDepth(Px(r), Py(r), SatAdd(kPatBeamBlast, r.state), a, Depth(r) - 2);
    t.draw->PutRotateDepthRop(Px(r), Py(r), SatAdd(kPatBeamBlastGlow, r.state), 17, a, Depth(r) - 1);
    t.draw->PutRotateDepthRop(Px(r), Py(r), kPatBeamBlastOuter + r.state / 8, 13, a, Depth(r));
    if (r.x > 0 && r.x < 24000 && r.y > 0 && r.y < 24000) t.BulletCircle(1200);
    t.CountTarget();
}

void RunPatternBullet(const Turn& t) {
    EnemyRecord& r = t.r;
    if (r.age == 0) {
        EnemyRecord flare = kFreeRecord;
        flare.x = r.x;
        flare.y = r.y;
        flare.z = r.z;
        flare.type = kObjBulletFlare;
        flare.state = 2;
        t.pool.AddRecord(flare);
    }
    MotionStepPlane(r);
    const int32_t base = r.age % 10 < 5 ? kPatPatternBulletDim : kPatPatternBulletBright;
    t.draw->PutPerspective(Px(r), Py(r), base + (r.angle & 255) / 3, Depth(r) + 10);
    if (!Inside(r, 0, 24000)) {
        t.pool.Remove(t.index);
        return;
    }
    t.BulletCircle(200);
    t.CountTarget();
}

void RunFallingBullet(const Turn& t) {
    EnemyRecord& r = t.r;
    if (r.age == 0) t.pool.AddStatic(r.x, r.y, r.z, kObjBulletFlare, 262);
    r.vx = SatAdd(r.vx, r.ax);
    r.vy = SatAdd(r.vy, r.ay);
    if (r.vy > 350) {
        r.vy = 350;
        r.ay = 0;
    }
    r.x = SatAdd(r.x, r.vx);
    r.y = SatAdd(r.y, r.vy);
    t.pool.Bounce(&r);
    t.CountTarget();
    if (!Inside(r, 0, 24000)) {
        t.pool.Remove(t.index);
        return;
    }
    t.draw->PutPerspective(Px(r), Py(r), kPatReflectingBullet + (r.age / 2) % 8, Depth(r) + 10);
    t.BulletCircle(400);
}

void RunOrb(const Turn& t) {
    EnemyRecord& r = t.r;
    const bool fast = r.type == kObjFastOrb;
    int32_t level = 8;
    if (!fast && r.age < 80) level = r.age / 10;
    if (fast && r.age < 8) level = r.age;
    // Charged: it can hit, and only now does it fly.
    if (level == 8) {
        t.BulletCircle(4000);
        MotionStepPlane(r);
    }
    if (!Inside(r, -16000, 40000)) {
        t.pool.Remove(t.index);
        return;
    }
    t.draw->PutCenteredRop(Px(r), Py(r), fast ? pat_enemy::kPatFastOrbCore : pat_enemy::kPatOrbCore,
                           level + 9, Depth(r) + 1);
    t.draw->PutRotateDepthRop(Px(r), Py(r), fast ? pat_enemy::kPatFastOrbRing : pat_enemy::kPatOrbRing,
                              level / 2 + 4, 3 * r.age, Depth(r));
    t.CountTarget();
}

void RunEffect(const Turn& t) {
    EnemyRecord& r = t.r;
    const int32_t age = r.age;
    const int32_t x = Px(r), y = Py(r);
    auto end = [&](int32_t last) {
        if (age <= last) return false;
        t.pool.Remove(t.index);
        return true;
    };
    switch (r.type) {
        case kObjSpinningBlast:
            if (end(20)) return;
            t.draw->PutRotateDepthRop(x, y, SatAdd(kPatExplosionRing, r.state), 19 - age / 2, 12 * age,
                                      16 * age + 64);
            break;
        case kObjExplosion: {
            if (end(16)) return;
            const int32_t core = 4 * age + 1, ring = age * age, rop = 19 - age / 2;
            t.draw->PutCenteredScaledRop(x, y, core, core, kPatExplosion, rop, 258);
            t.draw->PutCenteredScaledRop(x, y, ring, ring, kPatShockRing, rop, 258);
            t.draw->DrawCircle(x, y, 51 - (20 - age) * (20 - age) / 8, 2, 255, 255, 255, 512);
            break;
        }
        case kObjHitSpark:
            r.vx = static_cast<int32_t>(int64_t{r.vx} * 90 / 100);
            r.vy = static_cast<int32_t>(int64_t{r.vy} * 90 / 100);
            r.vz = static_cast<int32_t>(int64_t{r.vz} * 90 / 100);
            r.x = SatAdd(r.x, r.vx);
            r.y = SatAdd(r.y, r.vy);
            r.z = SatAdd(r.z, r.vz);
            if (age > 30 || r.vx == 0 || r.vy == 0) {
                t.pool.Remove(t.index);
                return;
            }
            t.draw->PutCenteredRop(Px(r), Py(r), SatAdd(kPatSparkDots, r.state), 15 - age / 5, 270);
            break;
        case kObjSmallBlast:
            if (end(11)) return;
            t.draw->PutCentered(x, y, kPatFlareB + age / 4, 300);
            break;
        case kObjHitFlash:
            if (end(2)) return;
            t.draw->PutCentered(x, y, kPatFlareC + age, 300);
            break;
        case kObjBulletFlare:
            if (end(2)) return;
            t.draw->PutCentered(x, y, SatAdd(kPatFlareA + age, SatMul(4, r.state)), Depth(r) + 10);
            break;
        case kObjShipFragment:
            if (end(80)) return;
            MotionStep(r);
            t.draw->PutRotateDepthRop(Px(r), Py(r), SatAdd(kPatShipFragments, r.state), 20 - age / 8,
                                      WrapAdd(r.angle, 5 * age), 260);
            break;
        case kObjShipFlash: {
            if (end(10)) return;
            const int32_t scale = 512 - 45 * age;
            t.draw->PutCenteredScaledRop(x, y, scale, scale, kPatShipExplosionFlash, 20 - age, 260);
            break;
        }
        case kObjPlaneFlash:
            if (end(1)) return;
            t.draw->PutPerspectiveRop(x, y, kPatMuzzleFlash, 17, Depth(r));
            break;
        case kObjShipBlast:
            t.draw->PutCenteredRop(x, y, SatAdd(kPatRazidShip + 1, SatMul(2, r.state)), 17, 260);
            t.draw->PutCentered(x, y, SatAdd(kPatRazidShip, SatMul(2, r.state)), 260);
            t.pool.Remove(t.index);
            break;
        default:  // 265: flashes for five frames, then leaves a small cube
            t.draw->PutCentered(x, y, kPatFlareA + age, Depth(r) + 10);
            if (age > 3) {
                t.pool.AddDrop(r.x, r.y, r.z, kObjSmallCube, 0);
                t.pool.Remove(t.index);
            }
            break;
    }
}

void RunGlideBullet(const Turn& t) {
    EnemyRecord& r = t.r;
    if (r.state <= 0) {
        MotionStepPlane(r);
        if (!Inside(r, 0, 24000)) {
            t.pool.Remove(t.index);
            return;
        }
        t.draw->PutCenteredRop(Px(r), Py(r), kPatGlideParticle, 17, Depth(r));
        return;
    }
    if (r.age > r.state) {
        t.pool.Remove(t.index);
        return;
    }
    // A straight glide from where it was placed to (ax, ay); the drawn point is kept in vx, vy.
    // In 64 bits: the point lies between the two, but their difference may not fit.
    r.vx = static_cast<int32_t>(r.x + (int64_t{r.ax} - r.x) * r.age / r.state);
    r.vy = static_cast<int32_t>(r.y + (int64_t{r.ay} - r.y) * r.age / r.state);
    t.draw->PutCenteredRop(r.vx / 100, r.vy / 100, kPatGlideParticle, 17, Depth(r));
}

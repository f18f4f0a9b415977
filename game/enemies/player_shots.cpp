// The ship's weapons: straight shots, the homing tracing-laser shot with its trail, the burst.
#include "game/enemies/behaviours.h"
#include "game/enemies/enemy_steps.h"
#include "game/patterns.h"
#include "game/services/draw.h"

using namespace enemy;

void RunStraightShot(const Turn& t) {
    EnemyRecord& r = t.r;
    MotionStep(r);
    t.draw->PutCentered(Px(r), Py(r), SatAdd(kPatShipShots, r.state), 256);
    t.ShotCircle(600);
    if (r.x < -100 || r.x > 25000 || r.y < -100 || r.y > 25000) t.pool.Remove(t.index);
}

void RunHomingShot(const Turn& t) {
    EnemyRecord& r = t.r;
    if (r.x < -6000 || r.x > 30000 || r.y < -6000 || r.y > 30000 || r.age >= 400) {
        t.pool.Remove(t.index);
        return;
    }

    // The trail takes the position and angle from before this frame's move, so it lies behind the
    // shot. Adding records fills slots of fixed storage, which keeps r valid.
    EnemyRecord trail = kFreeRecord;
    trail.x = r.x;
    trail.y = r.y;
    if (r.age == 0) {
        trail.type = kObjLaunchRing;
        t.pool.AddRecord(trail);
    }
    trail.type = kObjHomingTrail;
    trail.angle = r.angle;
    t.pool.AddRecord(trail);

    // Only a living enemy, boss or boss part stays a target; its slot may have been reused.
    const int32_t target = SatSub(r.state, 1);
    // The state holds the target's slot plus one, so 1 means slot 0 and 0 means no target.
    const bool valid = r.state >= 1 && t.pool.Valid(target) && t.pool.Record(target).hp >= 1 &&
                       (t.pool.Record(target).type <= 128 || t.pool.Record(target).type >= 1000);
    if (!valid) {
        // Zero makes FindUnaimedLaser offer this shot again; meanwhile it flies straight on.
        r.state = 0;
    } else {
        const EnemyRecord& e = t.pool.Record(target);
        const int64_t c = Cos(r.angle), s = Sin(r.angle);
        const int64_t tx = int64_t{e.x} - r.x, ty = int64_t{e.y} - r.y;
        // The sign of the cross product tells the side. At angle 0 a target at greater y gives a
        // negative value, so the angle grows by 5 of 256 towards it.
        r.angle = WrapAdd(r.angle, tx * s - ty * c >= 0 ? -5 : 5);
        // Keeps the angle in 0 to 255, so that angle / 4 below stays within 64 pictures.
        if (r.angle < 0) r.angle += 256;
        if (r.angle >= 256) r.angle -= 256;
    }

    // The speed is tested before the addition, so it can reach 440 but not pass it by this step.
    if (r.age > 15 && r.speed <= 400) r.speed += 40;
    r.x += Scale(r.speed, Cos(r.angle), 256);
    r.y += Scale(r.speed, Sin(r.angle), 256);
    t.draw->PutRotateDepthRop(Px(r), Py(r), kPatTracingLaser + r.angle / 4, 17, r.angle, 256);
    t.ShotCircle(800);
}

void RunHomingTrail(const Turn& t) {
    EnemyRecord& r = t.r;
    if (r.age >= 19) {
        t.pool.Remove(t.index);
        return;
    }
    t.draw->PutRotateDepthRop(Px(r), Py(r), kPatTracingLaser + r.angle / 4, 9 + (18 - r.age) / 2, r.angle,
                              256);
}

void RunLaunchRing(const Turn& t) {
    EnemyRecord& r = t.r;
    if (r.age >= 17) {
        t.pool.Remove(t.index);
        return;
    }
    // Squaring the age opens the ring ever faster, from 0 to 256 at age 16, its last frame.
    const int32_t scale = r.age * r.age;
    t.draw->PutCenteredScaledRop(Px(r), Py(r), scale, scale, kPatShockRing, 17 - r.age / 2, 258);
}

void RunBurst(const Turn& t) {
    EnemyRecord& r = t.r;
    if (r.age >= r.state) {
        t.pool.Remove(t.index);
        return;
    }
    // A power below 4 fades in steps of one frame rather than dividing by zero.
    const int32_t quarter = r.state / 4 > 0 ? r.state / 4 : 1;
    // The state is the lifetime: with 40 a quarter is 10 frames, and the operation falls from 17
    // to 14.
    t.draw->PutCenteredRop(Px(r), Py(r), kPatVovizerBurst + r.age % 8, 17 - r.age / quarter, 257);
    t.ShotCircle(3200);
}

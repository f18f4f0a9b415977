// Heavy gunships, the gunships that fly in and leave, the spirals
// through the centre and the ramming darts.
#include <cstdlib>

#include "game/enemies/behaviours.h"
#include "game/enemies/direction.h"
#include "game/enemies/enemy_steps.h"
#include "game/enemies/family_steps.h"
#include "game/patterns.h"
#include "game/services/draw.h"
#include "game/services/random.h"

using namespace enemy;
using namespace family;

void RunGunship(const Turn& t) {
    EnemyRecord& r = t.r;
    const int32_t aim = t.Aim();
    MotionStep(r);
    // 50 is the lowest downward speed: a braking gunship settles at it and keeps sinking until it
    // leaves the field.
    if (r.vy < 50) {
        r.vy = 50;
        r.ay = 0;
    }
    if (!t.FieldTest()) return;
    t.EnemyCircle(1600);
    if (r.age % 4 == 0) {
        if (Easy()) {
            const int32_t m = r.age % 60;
            // Only ages divisible by 4 get here, so the right gun fires at m = 52 and 56 and the
            // left one at m = 12 and 16.
            if (m >= 50 && m <= 59) t.SidePair(2400, 130, 150, kObjPatternBullet);
            if (m >= 10 && m <= 19) t.SidePair(-2400, 130, 150, kObjPatternBullet);
        } else {
            // On the faster 40-frame cycle only the left gun fires.
            const int32_t m = r.age % 40;
            if (m >= 5 && m <= 24) t.SidePair(-2400, 130, 150, kObjBullet);
        }
    }
    if (r.age % 2 == 0) {
        const bool easy = Easy();
        // Must be even, because the centre gun is only called on even ages and takes its aim when
        // q equals from.
        const int32_t from = easy ? 30 : 20;
        FireCentreGun(t, aim, CentreGun{r.age % 40, easy ? 8 : 4, 150, from, 39, easy ? 100 : 130, 130});
    }
    DrawGunship(t, pat_enemy::kPatGunshipBody);
}

void RunSwooper(const Turn& t) {
    EnemyRecord& r = t.r;
    MotionStep(r);
    if (r.state == 0 || r.state == 1) {
        const int32_t side = r.state == 0 ? 1 : -1;
        const bool nearEdge = r.state == 0 ? r.x < 4000 : r.x > 20000;
        // Near its edge the craft stops sideways and moves in depth toward the plane. State 0
        // turns at the left edge and then flies right, state 1 the reverse; other states skip the
        // manoeuvre.
        if (nearEdge && r.z < 25600) {
            r.vz = 600;
            r.vx = 0;
        }
        // Landing exactly on 25600 does not count yet: vz is still 600, so the next move
        // overshoots and the craft is set back here. Afterwards z equals 25600 and neither test
        // fires again.
        if (r.z > 25600) {
            r.z = 25600;
            r.vz = 0;
            r.vx = 100 * side;
            r.ax = 2 * side;
        }
    }
    if (!t.FieldTest()) return;
    if (OnPlaneExact(r)) {
        const int32_t m = r.age % 40;
        if (m >= 20 && r.age % (Easy() ? 6 : 4) == 0) {
            const int32_t k = m - 20;
            // The sign swings both shots toward the player's side as they speed up. With the
            // player to the left at age 28, k is 8, so the angles are 80 and 176 and the speed is
            // 240.
            const int32_t s = t.playerX < r.x ? 1 : -1;
            t.Fire(64 + 2 * k * s, 200 + 5 * k, kObjBullet);
            t.Fire(192 - 2 * k * s, 200 + 5 * k, kObjBullet);
        }
        t.EnemyCircle();
    }
    t.draw->PutPerspective(Px(r), Py(r), pat_enemy::kPatSwooper + (r.counter / 3) % 7, Depth(r));
    t.Count();
}

void RunWheelGunner(const Turn& t) {
    EnemyRecord& r = t.r;
    MotionStep(r);
    PlaneCapStrict(r);
    if (!t.FieldTest()) return;
    // Shooting and being hit need the 24000 square, which is narrower than the field test, so a
    // craft still outside it is only drawn and counted.
    if (OnPlaneExact(r) && r.x > 0 && r.x < 24000 && r.y > 0 && r.y < 24000) {
        const int32_t q = r.age % 40;
        // Angle and speed grow together into a spiral: q = 12 gives angle 96 and speed 190. From
        // age 40 to 79 it overlaps with the straight shots below.
        if (r.age >= 40 && q % (Easy() ? 6 : 3) == 0) t.Fire(8 * q, 130 + 5 * q, kObjBullet);
        if (r.age < 80 && r.age % 6 == 0) t.Fire(64, 200, kObjBullet);
        t.EnemyCircle();
    }
    t.draw->PutPerspective(Px(r), Py(r), pat_enemy::kPatWheelGunnerBody, Depth(r));
    t.draw->PutRotatePerspectiveRop(Px(r), Py(r), pat_enemy::kPatWheelGunnerGlow, 17, 2 * r.age, Depth(r));
    t.Count();
}

void RunBrakingSpinner(const Turn& t) {
    EnemyRecord& r = t.r;
    if (r.state == 0) {
        // Braking ends here and the craft coasts on at the speed it has. The spray starts on a
        // later frame, since this branch excludes the firing one.
        if (r.vy <= 80) {
            r.ay = 0;
            r.state = 1;
        }
    } else if (r.state == 1 && r.age % (Easy() ? 8 : 4) == 0) {
        // A rotating spray from where it was before this turn's move.
        t.Fire(4 * (r.age % 64), 130 + 3 * (r.age % 43), kObjBullet);
    }
    MotionStep(r);
    // Only the glow follows the direction of flight; the body stays upright.
    const int32_t heading = Direction(r.vx, r.vy);
    t.draw->PutCentered(Px(r), Py(r), pat_enemy::kPatNoseUpBody, Depth(r));
    t.draw->PutRotateDepthRop(Px(r), Py(r), pat_enemy::kPatNoseUpGlow, 18, heading + 64, Depth(r));
    if (!t.FieldTest()) return;
    if (OnPlane(r)) t.EnemyCircle();
    t.Count();
}

void RunDart(const Turn& t) {
    EnemyRecord& r = t.r;
    const int32_t aim = t.Aim();
    MotionStep(r);
    // On the plane it dashes along its last heading, ever faster.
    if (r.z < 25600) StartDash(r, 48);
    // The heading is renewed only while z is above 25600. StartDash leaves z at exactly 25600, so
    // neither test applies again and the dash keeps its last heading.
    if (r.z > 25600) {
        if (r.type == kObjHeadingDart || r.type == kObjHeadingDartB) {
            r.angle = r.state;
        } else {
            r.angle = r.state == 1 ? 64 : r.state == 2 ? 192 : aim;
        }
    }
    if (!t.FieldTest()) return;
    // The after-image restarts every 12 frames, changing its draw mode every 3 and moving 10
    // deeper per frame: phase 7 gives mode 15 at depth d + 70.
    const int32_t x = Px(r), y = Py(r), d = Depth(r), phase = r.age % 12;
    t.draw->PutRotateDepth(x, y, pat_enemy::kPatNoseUpBody, r.angle + 64, d);
    t.draw->PutRotateDepthRop(x, y, pat_enemy::kPatNoseUpGlow, 17, r.angle + 64, d);
    t.draw->PutRotateDepthRop(x, y, pat_enemy::kPatDartAfterImage, 13 + phase / 3, WrapAdd(r.angle, 64),
                              d + 10 * phase);
    if (OnPlaneExact(r)) {
        // It hurts the ship like a bullet and can be shot like an enemy; hitSlot keeps the latter.
        t.BulletCircle(1600);
        t.EnemyCircle();
    }
    t.Count();
}

void RunClimbingCraft(const Turn& t) {
    EnemyRecord& r = t.r;
    const int32_t aim = t.Aim();
    MotionStep(r);
    if (AbsBelow(r.vy, 120)) {
        r.vy = -120;
        r.ay = 0;
    }
    PlaneCap(r);
    const int32_t every = Easy() ? 4 : 2;
    if (r.age % every == 0) {
        if (r.state == 0) {
            if (r.age >= 60 && r.age <= 79) {
                // k runs from -10 to 9, so the fan sweeps across the player from aim - 40 upward;
                // the second window sweeps back the other way.
                const int32_t k = r.age - 70;
                t.Fire(aim + 4 * k, 150, kObjBullet);
                t.Fire(aim + 4 * k, 100, kObjBullet);
            } else if (r.age >= 90 && r.age <= 109) {
                const int32_t k = r.age - 100;
                t.Fire(aim - 4 * k, 150, kObjBullet);
                t.Fire(aim - 4 * k, 100, kObjBullet);
            }
        } else if (r.state == 1 && r.age >= 40 && r.age <= 79) {
            // The two arms start on either side of the aim, meet on it at age 48 with speed 150,
            // then cross and spread: at age 76, k = 28 gives aim - 196 and aim + 140 at speed 262.
            const int32_t k = r.age - 48;
            t.Fire(aim - 7 * k, 150 + 4 * k, kObjBullet);
            t.Fire(aim + 5 * k, 150 + 4 * k, kObjBullet);
        }
    }
    DrawAimedCraft(t, aim);
    t.Count();
    if (!t.FieldTest()) return;
    if (OnPlane(r)) t.EnemyCircle();
}

void RunSinkingRinger(const Turn& t) {
    EnemyRecord& r = t.r;
    const int32_t aim = t.Aim();
    MotionStep(r);
    SinkOnPlane(r, 3);
    // Each ring has 256 / 32 = 8 bullets, one of them at the player. Easy gives 4 rings (ages 80
    // to 104), otherwise 5 (84 to 108).
    if (r.age >= 80 && r.age <= 109 && r.age % (Easy() ? 8 : 6) == 0) t.FireRing(aim, 32, 130, kObjBullet);
    DrawAimedCraft(t, aim);
    t.Count();
    if (!t.FieldTest()) return;
    if (OnPlane(r)) t.EnemyCircle();
}

void RunClimbingDiver(const Turn& t) {
    const bool easy = Easy();
    // A ring step of 32 makes 8 bullets, one of 16 makes 16; the shot speed is the same on both
    // settings.
    ClimbingDiverTurn(t, ClimbingFire{100, easy ? 3 : 2, 4, easy ? 32 : 16});
}

void RunShowerCraft(const Turn& t) {
    ShowerCraftTurn(t, Easy() ? 8 : 6, 3);
}

void RunSpiral(const Turn& t) {
    EnemyRecord& r = t.r;
    const int32_t aim = t.Aim();
    // The radius is -64 at counter 0, reaches 0 around 192 and then grows with the opposite sign,
    // so the craft passes through the centre at 12000, 12000 and comes out on the other side.
    const int32_t radius = (r.counter - 192) / 3;
    const int32_t phase = r.type == kObjSpiral ? WrapAdd(r.counter, r.state) : WrapAdd(r.state, -r.counter);
    r.x = 12000 + radius * Sin(phase);
    r.y = 12000 + radius * Cos(phase);
    if (r.age % 80 == 79) {
        t.Fire(aim, 100, kObjBullet);
        if (!Easy()) t.Fire(aim, 130, kObjBullet);
    }
    t.draw->PutPerspective(Px(r), Py(r), pat_enemy::kPatWheelGunnerBody, Depth(r));
    t.draw->PutRotatePerspectiveRop(Px(r), Py(r), pat_enemy::kPatWheelGunnerGlow, 17, 2 * r.counter,
                                    Depth(r));
    // The position comes from the formula and is never tested against the field, so age alone ends
    // this record. The return keeps the freed record from being hit or counted.
    if (r.age >= 360) {
        t.pool.Remove(t.index);
        return;
    }
    if (OnPlaneExact(r)) t.EnemyCircle();
    t.Count();
}

void RunHeavyGunship(const Turn& t) {
    EnemyRecord& r = t.r;
    const int32_t aim = t.Aim();
    MotionStep(r);
    // A gunship rising at 50 or more keeps its speed and slows by its own ay; once the rise drops
    // below 50 it turns at once and sinks at a steady 50.
    if (r.vy > -50) {
        r.vy = 50;
        r.ay = 0;
    }
    PlaneFloor(r);
    if (!t.FieldTest()) return;
    if (OnPlaneExact(r)) {
        t.EnemyCircle(1600);
        if (r.age % 4 == 0) {
            const int32_t m = r.age % 80;
            if (m >= 40 && m <= 59) t.SidePair(2400, 150, 200, kObjPatternBullet);
            if (m >= 5 && m <= 24) t.SidePair(-2400, 150, 200, kObjPatternBullet);
        }
        const bool easy = Easy();
        if (r.age % (easy ? 4 : 2) == 0) {
            // Both cycle lengths are multiples of the firing interval, so q = 20 is met in every
            // cycle and the aim is renewed. In the 40-frame cycle q ends at 38, before the limit
            // of 40.
            FireCentreGun(t, aim, CentreGun{r.age % (easy ? 60 : 40), easy ? 8 : 4, 180, 20, 40, 150, 150});
        }
    }
    DrawGunship(t, pat_enemy::kPatGunshipBody);
}

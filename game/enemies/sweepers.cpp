// Enemies that sweep fans across the player's direction, and the converging spiral.
#include <cstdlib>

#include "game/enemies/behaviours.h"
#include "game/enemies/enemy_steps.h"
#include "game/patterns.h"
#include "game/services/draw.h"
#include "game/services/random.h"

using namespace enemy;

// Four types share this turn, which handles speed limits, shots, particles and drawing in that
// order, with type switches for the first three. A craft that fails the field test does none of
// these and is not counted.
void RunSweeper(const Turn& t) {
    EnemyRecord& r = t.r;
    const int32_t type = r.type;
    MotionStep(r);
    if (!t.FieldTest()) return;
    const int32_t aim = t.Aim();
    const int32_t age = r.age;

    // Set in a frame that finds the sinking type short of the plane's depth, and used further down
    // for its burst of exhaust.
    bool arrived = false;
    switch (type) {
        case kObjClimbingSweeper:
            // The craft brakes under its own acceleration until vy is small, then is switched to a
            // steady climb of 50.
            if (AbsBelow(r.vy, 50)) {
                r.vy = -50;
                r.ay = 0;
            }
            PlaneCap(r);
            break;
        case kObjSinkingSweeper:
            if (r.z < 25600) {
                PlaneFloor(r);
                arrived = true;
            }
            if (AbsBelow(r.vy, 40)) {
                r.vy = 40;
                // Unlike the other types this one keeps an acceleration, so it sinks faster and
                // faster from 40.
                r.ay = 5;
            }
            break;
        case kObjExhaustSweeper:
            if (AbsBelow(r.vy, 100)) {
                r.vy = -80;
                r.ay = 0;
            }
            PlaneCap(r);
            break;
        default:  // 32
            // Only the sideways motion is stopped; vy and ay go on as they were spawned.
            if (AbsBelow(r.vx, 20)) {
                r.vx = 0;
                r.ax = 0;
            }
            PlaneCap(r);
            break;
    }

    // Two sweeps across the player: out one way, back the other.
    switch (type) {
        case kObjClimbingSweeper:
            // The aim is held from age 60, so both sweeps cross the same line even if the player
            // moves. The other types use the current aim for every shot.
            if (age < 60) r.angle = aim;
            if (age >= 60 && age < 80 && age % 4 == 0) t.Fire(r.angle + 4 * (age - 70), 150, kObjBullet);
            // Ages 92 to 108 fire at 32, 16, 0, -16 and -32 steps, against -40 to 24 on the way
            // out.
            if (age >= 90 && age < 110 && age % 4 == 0) t.Fire(r.angle - 4 * (age - 100), 150, kObjBullet);
            break;
        case kObjSinkingSweeper:
            if (age >= 80 && age < 100 && age % 4 == 0) t.Fire(aim + 4 * (age - 90), 150, kObjBullet);
            break;
        case kObjExhaustSweeper:
            if (age >= 60 && age < 80 && age % 4 == 0) t.Fire(aim + 4 * (age - 70), 150, kObjBullet);
            if (age >= 90 && age < 110 && age % 4 == 0) t.Fire(aim - 4 * (age - 100), 150, kObjBullet);
            break;
        default: {
            // Each volley a column of rising speed; three of them on hard.
            const int32_t n = IsHard() ? 3 : 1;
            auto volley = [&](int32_t angle) {
                // All bullets of a volley share one angle and draw apart by speed: 180, 200 and
                // 220 on hard.
                for (int32_t j = 0; j < n; ++j) t.Fire(angle, 180 + 20 * j, kObjBullet);
            };
            if (age >= 60 && age <= 80 && age % 10 == 0) volley(aim + 2 * (age - 70));
            // The remainder 5 puts these volleys at 95, 105 and 115, at 10, -10 and -30 steps from
            // the aim.
            if (age >= 90 && age <= 120 && age % 10 == 5) volley(aim - 2 * (age - 100));
            break;
        }
    }

    switch (type) {
        case kObjClimbingSweeper:
            if (age < 30 && age % 4 == 0) {
                // The spread of 0 to 31 keeps the sparks between 48 and 79, about the direction
                // 64.
                const int32_t spread = RandomBelow(32);
                t.AddParticle(kObjSpark, r.x, r.y, r.z, 48 + spread, r.state);
            }
            break;
        case kObjSinkingSweeper:
            if (r.state == 1) {
                if (arrived) {
                    // Sixteen particles, 16 steps apart, make one full ring.
                    for (int32_t a = 0; a < 256; a += 16) t.AddParticle(kObjExhaust, r.x, r.y, 19200, a, 1);
                }
                if (OnPlaneExact(r) && age % 4 == 0) {
                    t.AddParticle(kObjExhaust, r.x, r.y, 19200, 48, 1);
                    t.AddParticle(kObjExhaust, r.x, r.y, 19200, 80, 1);
                }
            }
            break;
        default:  // 31, 32
            if (age % 4 == 0) {
                t.AddParticle(kObjExhaust, r.x, r.y, 19200, 48, r.state);
                t.AddParticle(kObjExhaust, r.x, r.y, 19200, 80, r.state);
            }
            break;
    }

    const bool plain = type == kObjClimbingSweeper || type == kObjSinkingSweeper;
    const int32_t body =
        plain ? pat_enemy::kPatBrakingGunnerBody : pat_enemy::kPatExhaustSweeperBody + (age % 16) / 4;
    const int32_t second = plain ? pat_enemy::kPatBrakingGunnerGlow : pat_enemy::kPatExhaustSweeperGlow;
    t.draw->PutRotatePerspective(Px(r), Py(r), body, aim + 64, Depth(r));
    t.draw->PutRotatePerspectiveRop(Px(r), Py(r), second, 17, aim + 64, Depth(r));
    if (OnPlane(r)) t.EnemyCircle();
    t.Count();
}

// It closes in and fires until age 199, then fades through age 217 and is removed at 218. Position
// is computed from age and the target, so vx and vy must never be applied as speeds.
void RunConverger(const Turn& t) {
    EnemyRecord& r = t.r;
    const int32_t age = r.age;
    if (age >= 218) {
        t.pool.Remove(t.index);
        return;
    }
    if (age < 200) {
        // Closes in from a corner on the target point held in vx, vy.
        const int32_t d = 100 - age;
        // The offset shrinks with the square of the time left: 20000 at age 0, 5000 at 50, 2 at
        // 99. From age 100 it is 0 and the craft rests on the target.
        const int32_t o = d >= 1 ? 2 * d * d : 0;
        switch (r.state) {
            case 0:
                r.x = SatAdd(r.vx, o);
                r.y = SatAdd(r.vy, o);
                break;
            case 1:
                r.x = SatSub(r.vx, o);
                r.y = SatAdd(r.vy, o);
                break;
            case 2:
                r.x = SatSub(r.vx, o);
                r.y = SatSub(r.vy, o);
                break;
            case 3:
                r.x = SatAdd(r.vx, o);
                r.y = SatSub(r.vy, o);
                break;
            default:
                break;
        }
        t.draw->PutRotatePerspective(Px(r), Py(r), pat_enemy::kPatWideOrbiterBody, age, Depth(r));
        t.draw->PutRotatePerspectiveRop(Px(r), Py(r), pat_enemy::kPatWideOrbiterOverlay, 17, age, Depth(r));
        // Ages 168 to 199 fire one bullet each, from 256 down to 8 in steps of 8, which is one
        // full turn of 32 bullets.
        if (age >= 168) t.Fire(8 * (200 - age), 200, kObjBullet);
        t.EnemyCircle();
    } else {
        r.z = SatAdd(r.z, 10 * age);
        // The value starts at 17, the one the overlay had before, and falls to 9 at age 217, its
        // last drawn frame. No circle is made in this phase.
        const int32_t rop = 9 + (217 - age) / 2;
        t.draw->PutRotatePerspectiveRop(Px(r), Py(r), pat_enemy::kPatWideOrbiterBody, rop, age, Depth(r));
        t.draw->PutRotatePerspectiveRop(Px(r), Py(r), pat_enemy::kPatWideOrbiterOverlay, rop, age, Depth(r));
    }
    t.Count();
}

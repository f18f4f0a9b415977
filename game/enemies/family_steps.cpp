// Looks and steps that several of the later enemy families share.
#include "game/enemies/family_steps.h"

#include <cstdlib>

#include "game/enemies/direction.h"
#include "game/enemies/enemy_steps.h"
#include "game/patterns.h"
#include "game/services/draw.h"
#include "game/services/hits.h"
#include "game/services/random.h"

namespace family {

using namespace enemy;

bool Easy() {
    return !IsHard();
}

// The body steps through 4 patterns held for 4 frames each and the glows through 3 held for 3
// frames each, so the patterns of each look must lie in a row from its base.
void DrawPod(const Turn& t, int32_t body, int32_t glowA, int32_t glowB) {
    const EnemyRecord& r = t.r;
    t.draw->PutCentered(Px(r), Py(r), body + (r.age / 4) % 4, Depth(r));
    t.draw->PutCenteredRop(Px(r), Py(r), glowA + (r.age / 3) % 3, 17, Depth(r));
    t.draw->PutCenteredRop(Px(r), Py(r), glowB + (r.age / 3) % 3, 17, Depth(r));
}

// The art points up, which is heading 192, hence the added quarter turn: 192 + 64 = 256, a full
// turn, leaves it upright.
void DrawAimedCraft(const Turn& t, int32_t angle) {
    const EnemyRecord& r = t.r;
    t.draw->PutRotatePerspective(Px(r), Py(r), pat_enemy::kPatNoseUpBody, angle + 64, Depth(r));
    t.draw->PutRotatePerspectiveRop(Px(r), Py(r), pat_enemy::kPatNoseUpGlow, 17, angle + 64, Depth(r));
}

void DrawHeadingCraft(const Turn& t) {
    const EnemyRecord& r = t.r;
    t.draw->PutRotateDepth(Px(r), Py(r), pat_enemy::kPatNoseUpBody, r.angle + 64, Depth(r));
    t.draw->PutRotateDepthRop(Px(r), Py(r), pat_enemy::kPatNoseUpGlow, 17, r.angle + 64, Depth(r));
}

void DrawGunship(const Turn& t, int32_t base) {
    const EnemyRecord& r = t.r;
    const int32_t x = Px(r), y = Py(r), d = Depth(r);
    t.draw->PutRotateDepth(x, y, base, 0, d);
    t.draw->PutRotateDepthRop(x, y, base + 1, 17, 2 * r.age, d);
    t.draw->PutRotateDepth(x + 24, y + 4, base + 2, 0, d);
    t.draw->PutRotateDepth(x - 24, y + 4, base + 2, 0, d);
}

void TwinGuns(const Turn& t, int32_t downEvery) {
    const EnemyRecord& r = t.r;
    if (r.age >= 20 && r.age <= 59 && r.age % downEvery == 0) {
        t.Fire(r.x - 800, r.y, 64, 256, kObjBullet);
        t.Fire(r.x + 800, r.y, 64, 256, kObjBullet);
    }
    // The two angles mirror each other about straight down (64): 58 and 70 at age 60, 22 and 106
    // at age 96. The left gun leans right and the right gun left, so the streams cross.
    if (r.age >= 60 && r.age <= 99 && r.age % (Easy() ? 8 : 6) == 0) {
        t.Fire(r.x - 800, r.y, 118 - r.age, 256, kObjBullet);
        t.Fire(r.x + 800, r.y, r.age + 10, 256, kObjBullet);
    }
}

void FireFallingBullet(const Turn& t, int32_t fallBase) {
    // Separate statements fix the order of the draws; as arguments of one call they would be
    // evaluated in an unspecified order.
    const int32_t ay = RandomBelow(10) + fallBase;
    const int32_t vy = -RandomBelow(200);
    const int32_t vx = RandomBelow(300) - 150;
    t.FireVA(0, vx, vy, 0, ay, kObjFallingBullet, 0);
}

void StartDash(EnemyRecord& r, int32_t divisor) {
    r.z = 25600;
    r.vz = 0;
    r.az = 0;
    r.vx = 0;
    r.vy = 0;
    // Integer division drops the remainder: heading 64 with divisor 48 gives ay = 256 / 48 = 5,
    // and a component smaller than the divisor becomes 0.
    r.ax = Cos(r.angle) / divisor;
    r.ay = Sin(r.angle) / divisor;
}

void SinkOnPlane(EnemyRecord& r, int32_t ay) {
    PlaneFloor(r);
    // Setting exactly 40 puts vy outside this test, so with ay at 0 or more the kick happens once
    // and the craft then speeds up freely.
    if (AbsBelow(r.vy, 40)) {
        r.vy = 40;
        r.ay = ay;
    }
}

void HaltThenLeave(EnemyRecord& r) {
    // Runs before the leaving test, so a slow or climbing craft is held at 0 until age 120. At age
    // 121 that 0 passes the test below and becomes 40, which neither test catches again.
    if (r.vy < 40) {
        r.vy = 0;
        r.ay = 0;
    }
    if (AbsBelow(r.vy, 40) && r.age > 120) {
        r.vy = 40;
        r.ay = 6;
    }
}

void ClimbingDiverTurn(const Turn& t, const ClimbingFire& f) {
    EnemyRecord& r = t.r;
    MotionStep(r);
    r.angle = t.Aim();
    PlaneFloor(r);
    if (AbsBelow(r.vy, 40)) {
        r.vy = -40;
        r.ay = -3;
    }
    if (r.age >= 40 && r.age <= 60) {
        // The speed grows with the square of the age: with baseSpeed 100 it is 10 * 10 / 2 + 100 =
        // 150 at age 40 and 30 * 30 / 2 + 100 = 550 at age 60.
        const int32_t d = r.age - 30;
        const int32_t speed = d * d / 2 + f.baseSpeed;
        if (r.state == 0 && r.age % f.singleEvery == 0) {
            t.Fire(r.angle, speed, kObjBullet);
        } else if (r.state == 1 && r.age % f.ringEvery == 0) {
            t.FireRing(r.angle, f.ringStep, speed, kObjBullet);
        }
    }
    t.Count();
    if (!t.FieldTest()) return;
    DrawHeadingCraft(t);
    if (OnPlaneExact(r)) t.EnemyCircle();
}

void ShowerCraftTurn(const Turn& t, int32_t every, int32_t fallBase) {
    EnemyRecord& r = t.r;
    const int32_t aim = t.Aim();
    MotionStep(r);
    if (AbsBelow(r.vx, 20)) {
        r.vx = 0;
        r.ax = 0;
    }
    PlaneCap(r);
    if (r.age >= 60 && r.age <= 120 && r.age % every == 0) FireFallingBullet(t, fallBase);
    t.draw->PutRotatePerspective(Px(r), Py(r), pat_enemy::kPatShowerCraftBody + (r.age % 16) / 4, aim + 64,
                                 Depth(r));
    t.draw->PutRotatePerspectiveRop(Px(r), Py(r), pat_enemy::kPatShowerCraftGlow, 17, 2 * r.age, Depth(r));
    if (!t.FieldTest()) return;
    if (OnPlane(r)) t.EnemyCircle();
    t.Count();
}

void FireCentreGun(const Turn& t, int32_t aim, const CentreGun& g) {
    EnemyRecord& r = t.r;
    if (r.state == 4 || r.state == -4) {
        if (g.q % g.tripleMod == 0) {
            // The factor 4 turns the triple once round in 64 frames and sets its shots 4 steps
            // apart: state 4 at age 10 fires at 36, 40 and 44, state -4 at the negated angles.
            for (int32_t k = -1; k <= 1; ++k) t.Fire(r.state * (r.age % 64 + k), g.tripleSpeed, kObjBullet);
        }
    } else if (r.state == 1 || r.state == -1) {
        if (g.q >= g.from) t.Fire(r.age * r.state * 5 + 32, 3 * g.q + g.singleSpeed, kObjBullet);
    } else if (g.q >= g.from && g.q <= g.to) {
        // The aim is stored only on this one phase, so the caller must call with q equal to from
        // in each cycle; otherwise the window fires along an old angle.
        if (g.q == g.from) r.angle = aim;
        for (int32_t d : {0, 16, -16}) t.Fire(WrapAdd(r.angle, d), g.aimedSpeed, kObjBullet);
    }
}

}  // namespace family

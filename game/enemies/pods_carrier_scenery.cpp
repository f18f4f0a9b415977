// The pods and craft that fly in and fire, the carrier with its satellites, the folding orbiter
// and the scenery effects.
#include <cstdlib>

#include "game/enemies/behaviours.h"
#include "game/enemies/enemy_steps.h"
#include "game/enemies/family_steps.h"
#include "game/patterns.h"
#include "game/services/draw.h"
#include "game/services/random.h"

using namespace enemy;
using namespace family;

namespace {

void DrawScaledPair(const Turn& t, int32_t k) {
    const EnemyRecord& r = t.r;
    // At k = 0 both scales are 256, which matches the unscaled drawing used between the folds. At
    // k = 20 they are 136 and 1056, narrow and tall.
    const int32_t sx = 256 - 6 * k, sy = 256 + 2 * k * k;
    t.draw->PutCenteredScaled(Px(r), Py(r), sx, sy, pat_enemy::kPatFoldingOrbiterBody, Depth(r));
    t.draw->PutCenteredScaledRop(Px(r), Py(r), sx, sy, pat_enemy::kPatFoldingOrbiterOverlay, 17, Depth(r));
}

// On the plane: its circle; then it counts.
void CircleOnPlaneAndCount(const Turn& t) {
    if (OnPlane(t.r)) t.EnemyCircle();
    t.Count();
}

}  // namespace

void RunTwinGunPod(const Turn& t) {
    EnemyRecord& r = t.r;
    MotionStep(r);
    if (!t.FieldTest()) return;
    PlaneFloor(r);
    HaltThenLeave(r);
    TwinGuns(t, Easy() ? 10 : 5);
    DrawPod(t, pat_enemy::kPatFanPodBody, pat_enemy::kPatFanPodGlowA, pat_enemy::kPatFanPodGlowB);
    CircleOnPlaneAndCount(t);
}

void RunClimbingFan(const Turn& t) {
    EnemyRecord& r = t.r;
    const int32_t aim = t.Aim();
    MotionStep(r);
    if (!t.FieldTest()) return;
    // Once braked to a slow vertical speed, the craft gets a steady climb of -120 and loses its
    // acceleration, so it leaves at an even pace.
    if (AbsBelow(r.vy, 120)) {
        r.vy = -120;
        r.ay = 0;
    }
    PlaneCap(r);
    const int32_t every = Easy() ? 6 : 4;
    if (r.state == 0) {
        // The angle follows the aim only until age 60. Both sweeps below then turn about this
        // remembered angle, not about where the ship has gone since.
        if (r.age < 60) r.angle = aim;
        int32_t angle = 0;
        bool shoot = false;
        if (r.age >= 60 && r.age <= 79 && r.age % every == 0) {
            // Off the easy setting, ages 60, 64, 68, 72 and 76 give offsets of -40, -24, -8, 8 and
            // 24.
            angle = r.angle + 4 * (r.age - 70);
            shoot = true;
        } else if (r.age >= 90 && r.age <= 109 && r.age % every == 0) {
            // The second sweep runs the other way: ages 92 to 108 in steps of 4 give offsets from
            // 32 down to -32.
            angle = r.angle - 4 * (r.age - 100);
            shoot = true;
        }
        if (shoot) {
            t.Fire(angle, 170, kObjBullet);
            if (!Easy()) t.Fire(angle, 120, kObjBullet);
        }
    } else if (r.state == 1 && r.age >= 40 && r.age <= 79 && r.age % every == 0) {
        // Here k starts negative, is 0 at age 48, where both bullets lie on the aim, and then
        // grows. Without Easy it ends at 28, with the pair at -196 and +140 and a speed of 292.
        const int32_t k = r.age - 48;
        t.Fire(aim - 7 * k, 180 + 4 * k, kObjBullet);
        t.Fire(aim + 5 * k, 180 + 4 * k, kObjBullet);
    }
    DrawAimedCraft(t, aim);
    CircleOnPlaneAndCount(t);
}

void RunVolleyCraft(const Turn& t) {
    EnemyRecord& r = t.r;
    const int32_t aim = t.Aim();
    MotionStep(r);
    if (!t.FieldTest()) return;
    if (AbsBelow(r.vx, 20)) {
        r.vx = 0;
        r.ax = 0;
    }
    PlaneCap(r);
    if (r.state == 0 || r.state == 1) {
        // States 0 and 1 fire the same volleys mirrored about the aim; other states do not fire.
        const int32_t sense = r.state == 0 ? 1 : -1;
        int32_t angle = 0;
        bool shoot = false;
        if (r.age >= 60 && r.age <= 80 && r.age % 10 == 0) {
            // Ages 60, 70 and 80 give offsets of -20, 0 and 20 in state 0.
            angle = aim + sense * 2 * (r.age - 70);
            shoot = true;
        } else if (r.age >= 90 && r.age <= 120 && r.age % 10 == 5) {
            // Ages 95, 105 and 115 give 10, -10 and -30 in state 0, so this volley swings back but
            // is not centred on the aim.
            angle = aim - sense * 2 * (r.age - 100);
            shoot = true;
        }
        const int32_t n = Easy() ? 2 : 3;
        // The bullets share one angle and differ in speed, 180, 200 and 220, so they string out
        // into a line.
        for (int32_t k = 0; shoot && k < n; ++k) t.Fire(angle, 180 + 20 * k, kObjBullet);
    }
    t.draw->PutRotatePerspective(Px(r), Py(r), pat_enemy::kPatCarrierBody + (r.age % 16) / 4, aim + 64,
                                 Depth(r));
    t.draw->PutRotatePerspectiveRop(Px(r), Py(r), pat_enemy::kPatCarrierGlow, 17, 4 * r.age, Depth(r));
    CircleOnPlaneAndCount(t);
}

void RunRingPod(const Turn& t) {
    EnemyRecord& r = t.r;
    MotionStep(r);
    if (!t.FieldTest()) return;
    const int32_t phase = r.age % 60;
    if (phase == 30 || phase == 34 || phase == 38 || phase == 42) {
        // The ring turns with the age, opens, then falls.
        const int32_t fall = Easy() ? 4 : 8;
        // Eight bullets stand 32 angle steps apart. The age goes into the velocity alone, so the
        // rings of one burst, 4 frames apart, are each turned by 4 steps from the last.
        for (int32_t a = 0; a < 256; a += 32)
            t.FireVA(a, Sin(a + r.age), Cos(a + r.age), 0, fall, kObjFallingBullet, 0);
    }
    DrawPod(t, pat_enemy::kPatFanPodBody, pat_enemy::kPatFanPodGlowA, pat_enemy::kPatFanPodGlowB);
    CircleOnPlaneAndCount(t);
}

void RunDasher(const Turn& t) {
    EnemyRecord& r = t.r;
    const int32_t aim = t.Aim();
    MotionStep(r);
    // Reaching the plane starts a straight dash along the last aim.
    if (r.z < 25600) StartDash(r, 16);
    // The heading is refreshed only while z is above 25600, so the dash keeps the direction it had
    // on arrival.
    if (r.z > 25600) r.angle = aim;
    if (!t.FieldTest()) return;
    const int32_t every = Easy() ? 4 : 2;
    if (r.state == 0 && r.age >= 40 && r.age <= 60 && r.age % every == 0) {
        // State 0 opens a pair of arms: k runs from 2 to 22, taking the offset from 6 to 66 and
        // the speed from 160 to 260.
        const int32_t k = r.age - 38;
        t.Fire(aim + 3 * k, 150 + 5 * k, kObjBullet);
        t.Fire(aim - 3 * k, 150 + 5 * k, kObjBullet);
    } else if (r.state == 1 && r.age >= 40 && r.age <= 50 && r.age % every == 0) {
        // State 1 closes instead: k falls from 11 to 1 when firing every second frame, so the
        // offset narrows from 77 to 7 and the bullets slow from 238 to 158.
        const int32_t k = 51 - r.age;
        t.Fire(aim + 7 * k, 150 + 8 * k, kObjBullet);
        t.Fire(aim - 7 * k, 150 + 8 * k, kObjBullet);
    }
    DrawHeadingCraft(t);
    if (OnPlaneExact(r)) t.EnemyCircle();
    t.Count();
}

void RunRisingGunner(const Turn& t) {
    EnemyRecord& r = t.r;
    MotionStep(r);
    r.angle = t.Aim();
    if (!t.FieldTest()) return;
    PlaneFloor(r);
    // Near the top of its braking it is sent off at -40, and the new ay of -3 keeps it gathering
    // speed on the way out.
    if (AbsBelow(r.vy, 40)) {
        r.vy = -40;
        r.ay = -3;
    }
    if (r.age >= 40 && r.age <= 60 && r.age % (Easy() ? 4 : 2) == 0) {
        // With d from 10 to 30, the speed rises from 170 to 570, so later bullets close up on the
        // earlier ones.
        const int32_t d = r.age - 30;
        t.Fire(r.angle, 120 + d * d / 2, kObjBullet);
    }
    DrawHeadingCraft(t);
    if (OnPlaneExact(r)) t.EnemyCircle();
    t.Count();
}

void RunScenery(const Turn& t) {
    EnemyRecord& r = t.r;
    // Brighter once it has come down to the plane; chosen before it moves.
    const int32_t rop = r.z <= 25600 ? 17 : 13;
    MotionStep(r);
    if (!t.FieldTest()) return;
    t.draw->PutPerspectiveRop(Px(r), Py(r), SatAdd(pat_mirage::kPatFallingScenery, r.state), rop, Depth(r));
}

void RunSceneryDebris(const Turn& t) {
    EnemyRecord& r = t.r;
    if (r.age >= 200) {
        t.pool.Remove(t.index);
        return;
    }
    // Braked by a tenth of its speed every frame, it glides to a stop.
    r.ax = -(r.vx / 10);
    r.ay = -(r.vy / 10);
    // A speed of 100 goes to 90, 81 and 73. Below 10 the integer quotient is 0, so a small speed
    // remains until age 200. The brake opposes the speed and is smaller, so plain addition cannot
    // overflow.
    r.vx += r.ax;
    r.vy += r.ay;
    r.x = SatAdd(r.x, r.vx);
    r.y = SatAdd(r.y, r.vy);
    r.z = SatAdd(r.z, r.vz);
    t.draw->PutRotateDepth(Px(r), Py(r), SatAdd(pat_mirage::kPatSplashFragments, r.state),
                           WrapAdd(4 * r.age, r.angle), Depth(r));
}

void RunDriftingScenery(const Turn& t) {
    EnemyRecord& r = t.r;
    MotionStepPlane(r);
    r.z = SatAdd(r.z, r.vz);
    if (!InField(r) || r.z < 6400 || r.z > 30000) {
        t.pool.Remove(t.index);
        return;
    }
    t.draw->PutRotateDepth(Px(r), Py(r), SatAdd(pat_mirage::kPatSplashFragments, r.state),
                           WrapAdd(4 * r.age, r.angle), Depth(r));
}

void RunSceneryFlash(const Turn& t) {
    EnemyRecord& r = t.r;
    MotionStepPlane(r);
    if (r.age >= 60) {
        t.pool.Remove(t.index);
        return;
    }
    t.draw->PutCenteredRop(Px(r), Py(r), pat_mirage::kPatSprayDrop, 9 + (60 - r.age) / 8, Depth(r));
}

void RunCarrier(const Turn& t) {
    EnemyRecord& r = t.r;
    MotionStepPlane(r);
    if (!t.FieldTest()) return;
    // Age 1 makes this happen once. Each satellite gets a quarter-turn start angle, the carrier's
    // slot in param and its sense of rotation in state; x and y are left out because RunSatellite
    // derives them from the carrier.
    if (r.age == 1) {
        for (int32_t angle : {0, 64, 128, 192}) {
            EnemyRecord s = kFreeRecord;
            s.z = 25600;
            s.angle = angle;
            s.type = kObjSatellite;
            s.param = t.index;
            s.state = r.state;
            t.pool.AddRecord(s);
        }
    }
    HaltThenLeave(r);
    t.draw->PutRotatePerspective(Px(r), Py(r), pat_enemy::kPatCarrierBody + (r.age % 16) / 4, 8 * r.age,
                                 Depth(r));
    t.draw->PutRotatePerspectiveRop(Px(r), Py(r), pat_enemy::kPatCarrierGlow, 17, 8 * r.age, Depth(r));
    CircleOnPlaneAndCount(t);
}

void RunSatellite(const Turn& t) {
    EnemyRecord& r = t.r;
    const int32_t phase = r.state == 0 ? WrapAdd(r.angle, r.age) : WrapAdd(r.angle, -r.age);
    // The slot number alone proves nothing, since a slot can be reused, so the type and hit points
    // are checked as well.
    const bool carried =
        t.pool.Valid(r.param) && t.pool.Record(r.param).type == kObjCarrier && t.pool.Record(r.param).hp >= 1;
    if (!carried) {
        for (int32_t n = 0; n < 32; ++n) {
            // The three draws are separate statements because C++ leaves the evaluation order of
            // call arguments open, and the random sequence would then depend on the compiler.
            const int32_t offset = RandomBelow(256);
            const int32_t scaleY = RandomBelow(100) + 50;
            const int32_t scaleX = RandomBelow(100) + 50;
            t.pool.AddDebris(r.x, r.y, r.z, scaleX, scaleY, offset, 0);
        }
        // Removal follows the debris, which needs the position that Remove wipes.
        t.pool.Remove(t.index);
        return;
    }
    const EnemyRecord& c = t.pool.Record(r.param);
    r.x = SatAdd(c.x, 10 * Cos(phase));
    r.y = SatAdd(c.y, 10 * Sin(phase));
    // The tangent is kept for whoever reads it; the position comes from the carrier alone.
    r.vx = -20 * Sin(phase);
    r.vy = 20 * Cos(phase);
    if (!t.FieldTest()) return;
    t.draw->PutPerspectiveRop(Px(r), Py(r), pat_enemy::kPatSatellite, 17, Depth(r));
    const int32_t m = r.age % 20;
    // The shot flies along the phase, straight away from the carrier: once every 20 frames with
    // Easy, otherwise at 4, 8 and 12.
    if (m == 12 || (!Easy() && (m == 4 || m == 8))) t.Fire(phase, 300, kObjBullet);
}

void RunFoldingOrbiter(const Turn& t) {
    EnemyRecord& r = t.r;
    const int32_t aim = t.Aim();
    r.vz = SatAdd(r.vz, r.az);
    r.z = SatAdd(r.z, r.vz);
    if (r.z < 25600 && r.age < 512) r.z = 25600;
    if (r.age == 512) {
        // It folds up and leaves the plane.
        r.z = 25600;
        r.vz = 800;
    }
    // The limit of 532 leaves 20 frames for folding, so k in the last drawing reaches 19.
    if (!InField(r) || r.age >= 532) {
        t.pool.Remove(t.index);
        return;
    }
    // Here vx is no speed along x but the rate and sense of the orbit. The product is taken in 64
    // bits before being reduced to an angle.
    const int64_t turn = int64_t{r.vx} * r.counter;
    const int32_t t1 = static_cast<int32_t>((turn + r.state) & 255);
    // The second term turns one and a half times as fast in the opposite sense. The mask also
    // brings negatives into range: a turn of 10 gives -15, which becomes 241.
    const int32_t t2 = static_cast<int32_t>((-(3 * turn) / 2) & 255);
    r.x = 12000 + 28 * Sin(t1) + 16 * Sin(t2);
    r.y = 12000 + 28 * Cos(t1) + 16 * Cos(t2);
    if (r.age % (Easy() ? 80 : 60) == 55) t.Fire(aim, 175, kObjBullet);
    if (r.age < 20) {
        DrawScaledPair(t, 20 - r.age);
    } else if (r.age < 512) {
        t.draw->PutPerspective(Px(r), Py(r), pat_enemy::kPatFoldingOrbiterBody, Depth(r));
        t.draw->PutRotatePerspectiveRop(Px(r), Py(r), pat_enemy::kPatFoldingOrbiterOverlay, 18,
                                        3 * (r.counter / 2) - 30, Depth(r));
    } else {
        DrawScaledPair(t, r.age - 512);
    }
    if (OnPlaneExact(r)) t.EnemyCircle();
    t.Count();
}

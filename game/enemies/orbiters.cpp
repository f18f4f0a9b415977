// Enemies that circle the field centre on the play plane between a depth arrival and departure.
#include "game/enemies/behaviours.h"
#include "game/enemies/enemy_steps.h"
#include "game/patterns.h"
#include "game/services/draw.h"
#include "game/services/random.h"

using namespace enemy;

// Only z is integrated from speed; x and y are computed afresh from the start angle in state and
// the running counter, so the orbit cannot drift. Types outside the fromBehind group arrive from
// larger z and leave towards smaller z.
void RunOrbiter(const Turn& t) {
    EnemyRecord& r = t.r;
    const int32_t type = r.type;
    const bool fromBehind = type == kObjRearOrbiter || type == kObjRearOrbiterReverse ||
                            type == kObjWideOrbiter || type == kObjWideOrbiterReverse;
    const bool wide = type == kObjWideOrbiter ||
                      type == kObjWideOrbiterReverse;  // two-term orbit, sparks, fire on every difficulty
    const bool reverse =
        type == kObjRearOrbiterReverse || type == kObjOrbiterReverse || type == kObjWideOrbiterReverse;

    r.vz = SatAdd(r.vz, r.az);
    r.z = SatAdd(r.z, r.vz);
    // Tested before the clamp below, so a wide orbiter beyond 51200 is removed instead of being
    // pulled back to the plane.
    if (wide && r.z > 51200) {
        t.pool.Remove(t.index);
        return;
    }
    if (fromBehind) {
        // Until age 512 the clamp holds it on the plane although vz still acts. At 512 vz is
        // replaced, so whatever speed built up meanwhile has no effect on the departure.
        if (r.age < 512) {
            if (r.z > 25600) r.z = 25600;
        } else if (r.age == 512) {
            r.z = 25600;
            r.vz = 800;
        }
        if (!t.FieldTest()) return;
        if (r.z > 51200) {
            t.pool.Remove(t.index);
            return;
        }
    } else {
        if (r.age < 512) {
            if (r.z < 25600) r.z = 25600;
        } else if (r.age == 512) {
            r.z = 25600;
            r.vz = -800;
        } else if (r.z < 8000) {
            t.pool.Remove(t.index);
            return;
        }
    }

    // Sparks leave at ages 0, 3, 6, 9, 12 and 15.
    if (wide && r.age < 16 && r.age % 3 == 0) {
        const int32_t spread = RandomBelow(32);
        t.AddParticle(kObjSpark, r.x, r.y, r.z, 48 + spread, 0);
    }

    // Orbit angles: only their low bits count.
    const int32_t a = reverse ? WrapAdd(r.state, -r.counter) : WrapAdd(r.counter, r.state);
    if (wide) {
        // The second term turns three times as fast as the first, so the two align and oppose in
        // turn and the radius swings between 18 and 38 times the sine's peak.
        const int32_t b = reverse ? WrapAdd(r.state, -3 * r.counter) : WrapAdd(3 * r.counter, r.state);
        r.x = 12000 + 28 * Sin(a) + 10 * Sin(b);
        r.y = 12000 + 28 * Cos(a) + 10 * Cos(b);
        t.draw->PutPerspective(Px(r), Py(r), pat_enemy::kPatWideOrbiterBody, Depth(r));
        t.draw->PutRotatePerspectiveRop(Px(r), Py(r), pat_enemy::kPatWideOrbiterOverlay, 18, 4 * r.counter,
                                        Depth(r));
        // While it orbits, this falls at ages 64, 192, 320 and 448.
        if (r.age % 128 == 64 && OnPlaneExact(r)) t.Fire(t.Aim(), 150, kObjBullet);
    } else {
        r.x = 12000 + 35 * Sin(a);
        r.y = 12000 + 35 * Cos(a);
        const int32_t spin = reverse ? 3 * (r.counter / 2) : r.counter;
        t.draw->PutPerspective(Px(r), Py(r), pat_enemy::kPatOrbiterBody, Depth(r));
        t.draw->PutRotatePerspectiveRop(Px(r), Py(r), pat_enemy::kPatOrbiterOverlay, 18, spin, Depth(r));
        if (IsHard() && r.age % 120 == 55 && OnPlaneExact(r)) t.Fire(t.Aim(), 150, kObjBullet);
    }

    if (OnPlaneExact(r)) t.EnemyCircle();
    t.Count();
    if (!fromBehind && !InField(r)) t.pool.Remove(t.index);
}

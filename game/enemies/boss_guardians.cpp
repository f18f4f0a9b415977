// The ring guardians 1040, 1041 and 1042 of the last stage: a body in perspective inside a ring of
// eight pieces that turns one way, then the other, firing volleys from every piece. They stand for
// 2000 frames at most; their death sequences 1140 to 1142 collapse the ring and fly the body out.
#include "game/enemies/boss_guardians.h"

#include <algorithm>

#include "game/enemies/boss.h"
#include "game/enemies/boss_eschatology.h"
#include "game/enemies/enemy_steps.h"
#include "game/patterns.h"
#include "game/services/draw.h"
#include "game/services/random.h"

using enemy::Cos;
using enemy::IsHard;
using enemy::Sin;

namespace {

using ring_guardian::kFirstVolley;
using ring_guardian::kLifetime;
using ring_guardian::kRadius;
constexpr int32_t kRingReach = 19;  // times the table's 256: 48.64 pixels

struct Point {
    int32_t x;
    int32_t y;
};

Point PieceCentre(const EnemyRecord& r, int32_t k) {
    const int32_t a = WrapAdd(r.angle, 32 * k);
    return {SatAdd(r.x, kRingReach * Sin(a)), SatAdd(r.y, kRingReach * Cos(a))};
}

// Larger at first, about half its size at age 40, full size from age 80.
int32_t ApproachZoom(int32_t age) {
    if (age < 40) return 6 * (20 - age);
    if (age < 80) return 3 * age - 240;
    return 0;
}

// Turns one way for 160 frames, then the other, fastest in the middle of each half.
void TurnRing(EnemyRecord& r) {
    const int32_t a = r.age;
    r.state = a % 320 < 160 ? 1 : -1;
    const int32_t t = a % 160;
    const int32_t fromEdge = t < 80 ? t : 160 - t;
    r.angle = WrapAdd(r.angle, (fromEdge / 20 + 1) * r.state);
}

}  // namespace

int32_t GuardianVolleyBullets(int32_t type, bool hard) {
    if (!hard) return 1;
    return type == kObjGuardian2 ? 2 : 3;
}

int32_t GuardianVolleyDirection(const Turn& t, int32_t k) {
    const EnemyRecord& r = t.r;
    switch (r.type) {
        case kObjGuardian2: {
            // The first eight records of the pool turn the matching piece's bullets back.
            int32_t d = WrapAdd(WrapMul(r.angle, -1), -32 * k);
            if (t.pool.Valid(k) && t.pool.Record(k).state == 1) d = WrapAdd(d, 128);
            return d;
        }
        case kObjGuardian3:
            return WrapAdd(r.counter % 256 - 32 * k, WrapMul(r.angle, -1));
        default:
            return WrapAdd(64 - 32 * k, WrapMul(r.angle, -1));
    }
}

void GuardianPattern(const Turn& t) {
    EnemyRecord& r = t.r;
    if (r.counter < kFirstVolley || r.counter % 5 != 0) return;
    if (r.type == kObjGuardian3 && r.counter >= kLifetime) return;
    const int32_t n = GuardianVolleyBullets(r.type, IsHard());
    const int32_t base = r.type == kObjGuardian3 ? 200 : 250;
    for (int32_t k = 0; k < 8; ++k) {
        const Point p = PieceCentre(r, k);
        const int32_t direction = GuardianVolleyDirection(t, k);
        for (int32_t j = 0; j < n; ++j)
            t.pool.AddBullet(p.x, p.y, r.z, direction, base + 50 * j, 256, r.type);
    }
    *t.fired = true;
}

void RunGuardian(const Turn& t) {
    EnemyRecord& r = t.r;
    const int32_t a = r.age;
    if (a >= kLifetime) {
        // Gone by itself: the kill earns neither score nor time.
        t.pool.Destroy(t.index, 0, 0, 0);
        return;
    }
    const int32_t d = ApproachZoom(a);
    const int32_t depth = r.z / 100 + d;
    t.draw->PutPerspectiveRop(r.x / 100, r.y / 100, pat_eschatology::kPatGuardianBody, 17, depth);
    TurnRing(r);
    for (int32_t k = 0; k < 8; ++k) {
        const Point p = PieceCentre(r, k);
        t.draw->PutRotatePerspectiveRop(p.x / 100, p.y / 100, pat_eschatology::kPatGuardianPieces + k, 8, a,
                                        depth + 2);
    }
    GuardianPattern(t);
    if (a > kFirstVolley) t.Circle(kRadius);
    t.CountAndPlate(kPatBossPlateA);
}

void RunGuardianDeath(const Turn& t) {
    EnemyRecord& r = t.r;
    const int32_t a = r.age;
    if (a >= 220) {
        t.pool.Remove(t.index);
        return;
    }
    if (a == 210) {
        t.BossBurst();
        t.PlaySe(5);
    }
    const int32_t px = r.x / 100;
    if (a < 180) {
        t.ExplosionScatter(12, 5000);
    } else if (a < 200) {
        const int32_t v = 200 - a;
        t.draw->PutCenteredScaledRop(px, 120, 256 - v * v / 2, 256, kPatLightBeam, 17, 256);
    } else {
        t.draw->PutCenteredScaledRop(px, 120, 256, 256, kPatLightBeam, std::min(220 - a, 8) + 9, 256);
    }
    // A schedule may place it nearer than the play plane: once the body would reach the viewer
    // there is nothing left to draw at that depth.
    const int32_t bodyDepth = r.z / 100 - a;
    if (bodyDepth > 0)
        t.draw->PutRotatePerspectiveRop(px, r.y / 100, pat_eschatology::kPatGuardianBody, 17, 0, bodyDepth);
    if (r.angle > 0) {
        --r.angle;
    } else if (r.angle < 0) {
        ++r.angle;
    }
    for (int32_t k = 0; k < 8; ++k) {
        const Point p = PieceCentre(r, k);
        if (bodyDepth + 1 > 0) {
            t.draw->PutRotatePerspectiveRop(p.x / 100, p.y / 100, pat_eschatology::kPatGuardianPieces + k, 8,
                                            a, bodyDepth + 1);
        }
        if (a % 3 != 0) continue;
        const int32_t z = SatAdd(r.z, 2 - a);
        for (int32_t j = 0; j < 2; ++j) {
            const int32_t sy = RandomBelow(100) + 2 * j + 55;
            const int32_t sx = RandomBelow(100) + 2 * j + 55;
            const int32_t ry = RandomBelow(12000);
            const int32_t rx = RandomBelow(12000);
            t.pool.AddDebris(SatAdd(r.x, rx - 6000), SatAdd(r.y, ry - 6000), z, sx, sy, 0, 0);
            const int32_t sy2 = RandomBelow(100) + 2 * j + 55;
            const int32_t sx2 = RandomBelow(100) + 2 * j + 55;
            t.pool.AddDebris(p.x, p.y, z, sx2, sy2, 0, 0);
        }
    }
}

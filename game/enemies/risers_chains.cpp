// The later craft, pods and gunship, the risers, the mirror gunner and the decorative chains.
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

namespace {

// Five bullets fanned 4 steps apart about the aim.
void AimedFive(const Turn& t, int32_t aim, int32_t speed) {
    // With an aim of 100 the bullets leave at 92, 96, 100, 104 and 108, so the middle one follows
    // the aim exactly.
    for (int32_t k = -2; k <= 2; ++k) t.Fire(aim + 4 * k, speed, kObjBullet);
}

// Rises at 110 per frame at least.
void Rise(EnemyRecord& r) {
    // Negative vy is upward. A craft at -90 is set to -110 and loses its ay, so it then climbs
    // steadily; one already at -150 is left alone and keeps its acceleration.
    if (r.vy > -110) {
        r.vy = -110;
        r.ay = 0;
    }
}

void DrawRiser(const Turn& t) {
    t.draw->PutCentered(Px(t.r), Py(t.r), pat_enemy::kPatSwooper + (t.r.age % 14) / 2, Depth(t.r));
}

// The field test of the types that count and draw in their removal frame: only the circle waits
// for it.
void CountThenCircleOnPlane(const Turn& t) {
    // The count has to come before the field test, because the test's early return would otherwise
    // skip it in the removal frame.
    t.Count();
    if (!t.FieldTest()) return;
    if (OnPlane(t.r)) t.EnemyCircle();
}

}  // namespace

void RunLateShowerCraft(const Turn& t) {
    ShowerCraftTurn(t, Easy() ? 9 : 5, 5);
}

void RunSinkingRingCraft(const Turn& t) {
    EnemyRecord& r = t.r;
    const int32_t aim = t.Aim();
    MotionStep(r);
    SinkOnPlane(r, 3);
    // Multiples of 6 in this window are 84, 90, 96, 102 and 108, which makes five rings; on easy,
    // multiples of 8 give four, at 80, 88, 96 and 104.
    if (r.age >= 80 && r.age <= 109 && r.age % (Easy() ? 8 : 6) == 0) t.FireRing(aim, 32, 150, kObjBullet);
    DrawAimedCraft(t, aim);
    CountThenCircleOnPlane(t);
}

void RunLateClimbingDiver(const Turn& t) {
    const bool easy = Easy();
    ClimbingDiverTurn(t, ClimbingFire{120, easy ? 4 : 2, easy ? 6 : 4, 16});
}

void RunLateTwinGunPod(const Turn& t) {
    EnemyRecord& r = t.r;
    MotionStep(r);
    PlaneFloor(r);
    HaltThenLeave(r);
    TwinGuns(t, Easy() ? 7 : 5);
    DrawPod(t, pat_enemy::kPatLateTwinGunPodBody, pat_enemy::kPatLateTwinGunPodGlowA,
            pat_enemy::kPatLateTwinGunPodGlowB);
    CountThenCircleOnPlane(t);
}

// The turn has two phases split at age 40, and ay changes its meaning between them: first the
// height the drawing starts from, then the vertical acceleration. Whatever spawns this type must
// therefore put a height in ay.
void RunSideSweeper(const Turn& t) {
    EnemyRecord& r = t.r;
    int32_t drawnY = r.y;
    if (r.age < 40) {
        // Entry: it sweeps sideways while its drawing slides from the start height (kept in ay).
        r.x = SatAdd(r.x, Sin(WrapAdd(r.angle, 19 * r.age)) * 20);
        // The drawn height moves in a straight line from ay at age 0 towards r.y at age 40. With
        // ay 0 and y 8000, age 10 draws at 2000. The product is taken in 64 bits so that a large
        // distance times the age cannot overflow.
        drawnY = static_cast<int32_t>(r.ay - (int64_t{r.ay} - r.y) * r.age / 40);
    } else {
        // The limits apply only after the entry, so the sideways sweep may start or pass outside
        // them. Returning straight after the removal keeps the freed record from being moved,
        // drawn or counted.
        if (r.x < -10000 || r.x > 26000 || r.y < -10000 || r.y > 26000) {
            t.pool.Remove(t.index);
            return;
        }
        // This runs once. The aim is frozen in angle for all later shots, and ay can be
        // overwritten because the start height is no longer needed.
        if (r.age == 40) {
            r.angle = t.Aim();
            r.vy = 0;
            r.ay = 1;
        }
        // Speed is raised before the position, so the first three frames move it by 1, 2 and 3.
        r.vy += r.ay;
        r.y += r.vy;
        drawnY = r.y;
    }
    const int32_t x = Px(r), y = drawnY / 100, d = Depth(r);
    // The body lies between its two glows, one at a depth one lower and one at a depth one higher,
    // so all three need the same d.
    t.draw->PutCentered(x, y, pat_enemy::kPatSideSweeperBody + (r.age % 16) / 4, d);
    t.draw->PutCenteredRop(x, y, pat_enemy::kPatSideSweeperGlowB + (r.age % 18) / 6, 17, d - 1);
    t.draw->PutCenteredRop(x, y, pat_enemy::kPatSideSweeperGlowA + (r.age % 18) / 6, 17, d + 1);
    if (r.age >= 40) {
        if (r.age % 4 == 0) {
            // The shot sweeps 40 steps either side of the held aim and back over 80 frames.
            const int32_t m = r.age % 80;
            // Age 40 gives m 40 and sweep 40, so the first shot goes 40 steps past the held aim;
            // age 60 fires straight along it and age 80 fires 40 steps short of it.
            const int32_t sweep = m < 40 ? m : 80 - m;
            t.Fire(r.angle + 2 * sweep - 40, 250, kObjPatternBullet);
        }
        // It is reached only from age 40, as during the entry the drawn height differs from r.y.
        t.EnemyCircle();
    }
    t.Count();
}

void RunSideDrifter(const Turn& t) {
    EnemyRecord& r = t.r;
    MotionStep(r);
    if (r.z > 25600) {
        // On the plane it drifts away from the player's side.
        r.z = 25600;
        // With vz and az cleared, z stays at exactly 25600 and this block is not entered again, so
        // the side is chosen once, on arrival. A negative dx means the player is to the left, and
        // ax 1 then pushes right.
        r.vz = 0;
        r.az = 0;
        r.vy = 10;
        r.ay = 2;
        r.vx = 0;
        r.ax = t.dx < 0 ? 1 : -1;
    }
    if (!t.FieldTest()) return;
    // Shots and the circle need the craft strictly inside the 24000 square, while the drawing
    // below needs only the field test.
    if (OnPlaneExact(r) && r.x > 0 && r.x < 24000 && r.y > 0 && r.y < 24000) {
        const bool easy = Easy();
        if (r.age % (easy ? 60 : 40) == 0) {
            const int32_t n = easy ? 5 : 7;
            for (int32_t k = 0; k < n; ++k) {
                if (t.dx < 0) {
                    // The two sides mirror their angles about 64 but run their speeds in opposite
                    // order: with n 5 this side goes from 163 down to 115, the other from 128 up
                    // to 176.
                    t.Fire(64 + 7 * k, 128 + 7 * n - 12 * k, kObjPatternBullet);
                } else {
                    t.Fire(64 - 7 * k, 128 + 12 * k, kObjPatternBullet);
                }
            }
        }
        t.EnemyCircle();
    }
    t.draw->PutPerspective(Px(r), Py(r), pat_enemy::kPatSideDrifterBody, Depth(r));
    t.draw->PutRotatePerspectiveRop(Px(r), Py(r), pat_enemy::kPatSideDrifterGlow, 17, 5 * r.age, Depth(r));
    t.Count();
}

void RunLooper(const Turn& t) {
    EnemyRecord& r = t.r;
    // This type keeps its own, wider limits in place of the field test, and the upper ones are
    // already outside at 30000.
    if (r.x < -6000 || r.x >= 30000 || r.y < -6000 || r.y >= 30000) {
        t.pool.Remove(t.index);
        return;
    }
    // The push on each axis swings with twice the age, so it repeats every 128 frames and bends
    // the path into loops; angle sets how strong it is on each axis. The motion is written out
    // here, which leaves az free for another use.
    r.vx = SatAdd(r.vx, (Cos(r.angle) * Cos(2 * r.age) / 64) / 256);
    r.vy = SatAdd(r.vy, (Sin(r.angle) * Sin(2 * r.age) / 64) / 256);
    r.x = SatAdd(r.x, r.vx);
    r.y = SatAdd(r.y, r.vy);
    if (r.age > 40 && r.age % 16 == 0 && (r.state == 0 || r.state == 1)) {
        // At age 48 w is 96, and the random offset of 0 to 63 spreads state 0's bullets over 64 to
        // 127 and the opposite 192 to 255. State 1 turns the arcs the other way.
        const int32_t w = 2 * r.age;
        // Each bullet of a pair takes its speed, then its offset.
        auto bullet = [&t](int32_t base) {
            // Separate statements fix the order of the two random draws; as arguments of one call,
            // C++ would leave that order open.
            const int32_t speed = RandomBelow(50) + 100;
            const int32_t offset = RandomBelow(64);
            t.Fire(offset + base, speed, kObjPatternBullet);
        };
        for (int32_t pair = 0; pair < 5; ++pair) {
            if (r.state == 0) {
                bullet(w - 32);
                bullet(w + 96);
            } else {
                bullet(-32 - w);
                bullet(96 - w);
            }
        }
    }
    // The animation frame is drawn after a volley's draws in the frames they share.
    if (r.age % 2 == 0) r.az = RandomBelow(6);
    // az holds a frame number from 0 to 5 here, each frame being a pair of neighbouring patterns.
    // It changes on even ages and is kept on odd ones.
    t.draw->PutCenteredRop(Px(r), Py(r), pat_enemy::kPatLooper + 2 * r.az, 17, Depth(r));
    t.draw->PutCenteredRop(Px(r), Py(r), pat_enemy::kPatLooper + 1 + 2 * r.az, 17, Depth(r) - 1);
    t.EnemyCircle(1600);
}

void RunLateGunship(const Turn& t) {
    EnemyRecord& r = t.r;
    const int32_t aim = t.Aim();
    MotionStep(r);
    if (r.vy > 50) {
        r.vy = 50;
        r.ay = 0;
    }
    PlaneFloor(r);
    if (!t.FieldTest()) return;
    if (OnPlaneExact(r)) {
        t.EnemyCircle(1600);
        if (r.age % 4 == 0) {
            const int32_t m = r.age % 80, q = r.age % 40;
            // Since only ages divisible by 4 get here, each side fires five times in 80 frames: at
            // 8 to 24 on the -2400 side and at 40 to 56 on the other.
            if (m >= 5 && m <= 24) t.SidePair(-2400, 150, 200, kObjPatternBullet);
            if (m >= 40 && m <= 59) t.SidePair(2400, 150, 200, kObjPatternBullet);
            if (r.state == 3 || r.state == -3) {
                // This volley leaves the fire flag alone.
                if (q % 4 == 0) {
                    const int32_t w = 2 * (r.age % 64);
                    // The two arms turn in opposite directions about q, which itself moves on. At
                    // age 44, q is 4 and w 88, so the angles are 92 and -84.
                    t.pool.AddBullet(r.x, r.y, r.z, w + q, 180, kObjBullet, r.type);
                    t.pool.AddBullet(r.x, r.y, r.z, q - w, 180, kObjBullet, r.type);
                }
            } else {
                FireCentreGun(t, aim, CentreGun{q, Easy() ? 8 : 4, 180, 20, 39, 150, 150});
            }
        }
    }
    DrawGunship(t, pat_enemy::kPatLateGunshipBody);
}

void RunFanDrifter(const Turn& t) {
    EnemyRecord& r = t.r;
    const int32_t aim = t.Aim();
    MotionStep(r);
    if (r.z < 25600) {
        // az stays, so it is pulled back onto the plane every frame.
        r.z = 25600;
        r.ax = 0;
        r.vz = 0;
    }
    // Once vy falls below 100 it is held at 80, which is still below 100, so the same values are
    // simply set again every frame.
    if (r.vy < 100) {
        r.vy = 80;
        r.ay = 0;
    }
    if (r.age % 60 == 40) {
        // The fan is lopsided in angle and speed: from 15 steps before the aim at 140 to 10 steps
        // past it at 240.
        for (int32_t k = -3; k <= 2; ++k) t.Fire(aim + 5 * k, 200 + 20 * k, kObjBullet);
    }
    t.draw->PutCenteredRop(Px(r), Py(r), pat_enemy::kPatFanDrifter + (r.age % 24) / 3, r.z <= 25600 ? 17 : 13,
                           Depth(r));
    // Drawn in the frame it leaves the field, but no longer a target then.
    if (!t.FieldTest()) return;
    if (OnPlane(r)) t.EnemyCircle();
}

void RunRiser(const Turn& t) {
    EnemyRecord& r = t.r;
    const int32_t aim = t.Aim();
    MotionStep(r);
    PlaneCapStrict(r);
    Rise(r);
    // Five volleys result, at ages 100, 120, 140, 160 and 180, provided the craft is on the plane
    // by then.
    if (r.age >= 100 && r.age <= 199 && OnPlaneExact(r) && r.age % 20 == 0) AimedFive(t, aim, 150);
    DrawRiser(t);
    CountThenCircleOnPlane(t);
}

void RunWeavingRiser(const Turn& t) {
    EnemyRecord& r = t.r;
    const int32_t aim = t.Aim();
    // A sideways weave whose phase is the state; ax is not applied.
    r.vx = SatAdd(r.vx, Sin(WrapAdd(4 * r.age, r.state)) / 32);
    r.vy = SatAdd(r.vy, r.ay);
    r.vz = SatAdd(r.vz, r.az);
    r.x = SatAdd(r.x, r.vx);
    r.y = SatAdd(r.y, r.vy);
    r.z = SatAdd(r.z, r.vz);
    PlaneCapStrict(r);
    Rise(r);
    if (r.age >= 60 && r.age <= 199 && OnPlaneExact(r)) {
        // The aimed volleys fall at 80, 120 and 160, while the sideways pairs below come every 12
        // frames from 60 to 192.
        if (r.age % 40 == 0 && r.age >= 80) AimedFive(t, aim, 200);
        if (r.age % 12 == 0) {
            t.FireEx(0, 150, kObjBullet, 1);
            t.FireEx(127, 150, kObjBullet, 1);
        }
    }
    DrawRiser(t);
    CountThenCircleOnPlane(t);
}

void RunSinkingFanCraft(const Turn& t) {
    EnemyRecord& r = t.r;
    const int32_t aim = t.Aim();
    MotionStep(r);
    SinkOnPlane(r, 6);
    // Ages 80, 84, 88, 92 and 96 fire at -40, -24, -8, 8 and 24 steps from the current aim.
    if (r.age >= 80 && r.age <= 99 && r.age % 4 == 0) t.Fire(aim + 4 * (r.age - 90), 150, kObjBullet);
    DrawAimedCraft(t, aim);
    CountThenCircleOnPlane(t);
}

void RunMirrorGunner(const Turn& t) {
    EnemyRecord& r = t.r;
    MotionStep(r);
    if (r.age % 60 == 30) {
        // Aimed at the player's mirror images in the top, right, left and bottom edges, so that
        // after one reflection each fan closes on the player.
        const int32_t px = t.playerX, py = t.playerY;
        // The sums below are made in 64 bits and clamped afterwards, so extreme positions cannot
        // overflow. For a player at x 6000 the right edge's image is at 42000, which is 30000 away
        // from a gunner at 12000.
        const int64_t x = r.x, y = r.y;
        const int32_t bases[4] = {
            Direction(t.dx, ClampToInt32(-y - py)), Direction(ClampToInt32(48000 - px - x), t.dy),
            Direction(ClampToInt32(-x - px), t.dy), Direction(t.dx, ClampToInt32(48000 - py - y))};
        for (int32_t b : bases) {
            for (int32_t k = -2; k <= 2; ++k) t.FireEx(b + 6 * k, 200, kObjBullet, 1);
        }
    }
    t.draw->PutCentered(Px(r), Py(r), pat_enemy::kPatFanDrifter + (r.age % 16) / 2, Depth(r));
    CountThenCircleOnPlane(t);
}

// Each link adds one successor at age 4 until state 4, so a chain begun at state 0 has five links.
// MotionStep must stay out of this turn, as it would apply the stored origin as acceleration.
void RunChain(const Turn& t) {
    EnemyRecord& r = t.r;
    if (r.age == 4 && r.state < 4) {
        // The next link leaves the chain's origin, kept in the acceleration fields.
        EnemyRecord link = kFreeRecord;
        link.x = r.ax;
        link.y = r.ay;
        link.z = r.az;
        link.vy = r.vy;
        link.vz = r.vz;
        // The origin is handed on so that the successor can start its own next link there; vx is
        // left out because every turn works it out afresh.
        link.ax = r.ax;
        link.ay = r.ay;
        link.az = r.az;
        link.angle = r.angle;
        link.type = r.type;
        link.state = r.state + 1;
        t.pool.AddRecord(link);
    }
    if (r.type == kObjChain) {
        r.vx = Sin(WrapAdd(r.angle, 2 * r.age)) / 2;
        r.z = SatAdd(r.z, r.vz);
    } else {
        // The offset runs from 32 down to 0 at age 32 and back up, so the link swings over 32
        // steps every 64 frames. The mask keeps the angle within one turn of 256.
        const int32_t swing = WrapAdd(r.angle, std::abs(32 - r.age % 64)) & 255;
        r.vx = Sin(swing) / 2;
        r.vy = Cos(swing) / 2;
    }
    r.x = SatAdd(r.x, r.vx);
    r.y = SatAdd(r.y, r.vy);
    if (!t.FieldTest()) return;
    const int32_t heading = Direction(r.vx, r.vy) + 64;
    // State lowers the value link by link: from 14 to 10 for kObjChain and from 12 to 10 for the
    // other type.
    const int32_t rop = r.type == kObjChain ? SatSub(14, r.state) : 12 - r.state / 2;
    t.draw->PutRotatePerspectiveRop(Px(r), Py(r), SatAdd(pat_enemy::kPatChainLinkA, r.state), rop, heading,
                                    Depth(r));
    t.draw->PutRotatePerspectiveRop(Px(r), Py(r), SatAdd(pat_enemy::kPatChainLinkB, r.state), rop, heading,
                                    Depth(r));
}

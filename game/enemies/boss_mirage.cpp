// Boss 1020 of Mirage: it surfaces from below with splashes, marks where it comes next with
// shrinking glows, carries three fixed parts and releases diving parts; at a quarter of its hit
// points it cancels the bullets and fires four spiral streams. Its death sequence 1120 ends the
// fight; the parts burst with it (1121, 1122).
#include "game/enemies/boss_mirage.h"

#include "game/enemies/boss.h"
#include "game/enemies/enemy_steps.h"
#include "game/enemies/object_types.h"
#include "game/patterns.h"
#include "game/services/draw.h"
#include "game/services/random.h"

using enemy::Cos;
using enemy::IsHard;
using enemy::Sin;
using namespace mirage_boss;

namespace {

// The z of 25600 is the same depth at which Boss1020Pattern stops the boss's own motion in depth.
// From 1100 on the pattern calls this 40 frames before the next entry, as at 1180 for 1220, so
// moving an entry means moving its glow too.
void Glow(const Turn& t, int32_t x, int32_t y) {
    EnemyRecord g{};
    g.x = x;
    g.y = y;
    g.z = 25600;
    g.type = kObjShrinkingGlow;
    t.pool.AddRecord(g);
}

enum class Splash { kUp, kDown, kRightward, kLeftward };

// Sixteen fragments thrown from the boss; the draws go vx, vy, state, angle.
void SplashOf(const Turn& t, Splash way) {
    // With 256 steps to a turn, s(128) draws from the half turn where the sine is not negative and
    // s(256) from the whole turn. The sign written before s(128) therefore fixes the way of the
    // splash, while the other axis scatters to both sides.
    auto s = [](int32_t n) { return Sin(RandomBelow(n)); };
    for (int32_t n = 0; n < 16; ++n) {
        EnemyRecord f{};
        f.x = t.r.x;
        f.y = t.r.y;
        f.z = 12800;
        f.vz = -60;
        f.type = kObjSceneryDebris;
        switch (way) {
            case Splash::kUp:
                f.vx = 4 * s(256);
                f.vy = -4 * s(128);
                break;
            case Splash::kDown:
                f.vx = 4 * s(256);
                f.vy = 4 * s(128);
                break;
            case Splash::kRightward:
                f.vx = 4 * s(128);
                f.vy = 4 * s(256);
                break;
            case Splash::kLeftward:
                f.vx = -4 * s(128);
                f.vy = 4 * s(256);
                break;
        }
        f.state = RandomBelow(3);
        f.angle = RandomBelow(256);
        t.pool.AddRecord(f);
    }
}

// Fires 256 / step shots: a step of 8 gives 32 and one of 32 gives 8. With offset 0 one shot goes
// exactly along aim; another offset turns the whole ring.
void Ring(const Turn& t, int32_t x, int32_t y, int32_t aim, int32_t offset, int32_t step, int32_t speed) {
    for (int32_t j = 0; j < 256; j += step) t.Fire(x, y, aim + offset + j, speed, kObjBullet);
}

void SidePair(const Turn& t, int32_t aim, int32_t vx, int32_t vy, int32_t ax, int32_t ay) {
    t.FireVA(aim, vx, vy, ax, ay, kObjFallingBullet, 0);
    t.FireVA(aim, -vx, -vy, -ax, -ay, kObjFallingBullet, 0);
}

// Both drops share one record, so y, z, type and vz are the same for the pair. The right one draws
// angles 32 to 63 and the left one 64 to 95, which keeps vx outward or zero and vy downward.
void SprayDrops(const Turn& t) {
    const EnemyRecord& r = t.r;
    EnemyRecord d{};
    d.y = r.y;
    d.z = 12800;
    d.type = kObjSceneryFlash;
    const int32_t a1 = RandomBelow(32) + 32;
    const int32_t a2 = RandomBelow(32) + 32;
    d.vz = RandomBelow(40);
    d.x = SatAdd(r.x, 3200);
    d.vx = Cos(a1);
    d.vy = Sin(a2) + 150;
    t.pool.AddRecord(d);
    const int32_t a3 = RandomBelow(32) + 64;
    const int32_t a4 = RandomBelow(32) + 64;
    d.x = r.x - 3200;
    d.vx = Cos(a3);
    d.vy = Sin(a4) + 150;
    t.pool.AddRecord(d);
}

bool OnField(int32_t v) {
    return v >= 0 && v <= 24000;
}

}  // namespace

// The pattern runs before the drawing and the hit circle, so both use this frame's position.
void RunMirageBoss(const Turn& t) {
    EnemyRecord& r = t.r;
    if (r.age == 0) {
        // Each row is an x offset, a y offset and a state. The part keeps these offsets in x and
        // y, and RunMirageFixedPart adds the boss's place when it draws; the state is added to the
        // drawing depth.
        const int32_t parts[3][3] = {{-1400, -1400, 1}, {1400, -1400, 1}, {0, -2200, 2}};
        for (const auto& p : parts) {
            EnemyRecord f{};
            f.type = kObjMirageFixedPart;
            f.param = t.index;
            f.x = p[0];
            f.y = p[1];
            f.state = p[2];
            t.pool.AddRecord(f);
        }
    }
    Boss1020Pattern(t, t.Aim());
    t.draw->PutCentered(r.x / 100, r.y / 100, pat_mirage::kPatBossBody, r.z / 100);
    // While the boss waits far outside the field, as at y 30000 or x -8000, it has no hit circle.
    if (r.y > -1000 && r.y < 25000 && r.x > -1000 && r.x < 25000) t.Circle(2000);
    t.CountAndPlate(kPatBossPlateMirage);
}

// One case runs a frame, chosen by the age copied into a on entry; writing r.age inside a case
// only redirects later frames. The first match wins, so a single-frame case must lie outside the
// ranges tested above it. The bound a < kLastPhase in the closing test keeps the last phase from
// being restarted every frame.
void Boss1020Pattern(const Turn& t, int32_t aim) {
    EnemyRecord& r = t.r;
    const int32_t a = r.age;
    enemy::MotionStep(r);
    // This is an equality test: a speed in depth that steps over 25600 would not be stopped here.
    if (r.z == 25600) r.vz = r.az = 0;
    const bool hard = IsHard();
    if (a < 60) {
        r.x = 8000;
        r.y = 30000;
        if (a == 0) Glow(t, 8000, 20000);
    } else if (a < 70) {
        r.x = 8000;
        // It shoots up 3000 a frame: 24000 at 60, 21000 at 61, 18000 at 62 and -3000 at 69. Only
        // the first three of these splash.
        r.y = 24000 - 3000 * (a - 60);
        SidePair(t, aim, 50, 0, 8, 0);
        if (r.y >= 18000) SplashOf(t, Splash::kUp);
    } else if (a >= kFountainStart && a < 120) {
        r.x = 12000;
        // The square makes it slow down as it settles: at 100 y is 4800, at 110 it is 7200 and at
        // 119 it is 7992.
        r.y = 8000 - 8 * (120 - a) * (120 - a);
        t.Fountain(aim);
    } else if (a >= 120 && a < kFountainEnd) {
        t.Fountain(aim);
    } else if (a == kDivers) {
        // Hard releases eight divers with states 0 to 7, otherwise four with 0, 2, 4 and 6.
        // Boss1021Pattern turns the state into the sideways speed.
        for (int32_t k = 0; k < 8; k += hard ? 1 : 2) {
            EnemyRecord d{};
            d.x = r.x;
            d.y = r.y;
            d.z = r.z;
            d.type = kObjMirageDiver;
            d.hp = 100;
            d.state = k;
            d.angle = RandomBelow(256);
            d.param = t.index;
            t.pool.AddRecord(d);
        }
    } else if (a >= kFountainEnd && a < kTripleRingsEnd) {
        // The three guns take turns a third of the period apart: at 0, 20 and 40 of 60, or 0, 15
        // and 30 of 45. The period has to stay divisible by 3 for even gaps.
        const int32_t p = hard ? 45 : 60;
        if (a % p == 0) Ring(t, r.x, r.y - 800, aim, 0, 8, 250);
        if (a % p == p / 3) Ring(t, SatAdd(r.x, 1400), r.y, aim, 0, 8, 250);
        if (a % p == 2 * p / 3) Ring(t, r.x - 1400, r.y, aim, 0, 8, 250);
    } else if (a >= kTripleRingsEnd && a < kStackedRingsStart) {
        if (r.hp <= r.maxHp / 4) r.age = kLastPhase;
    } else if (a >= kStackedRingsStart && a < kStackedRingsEnd) {
        const int32_t m = a % 30;
        // The rings leave at speeds 200, 224 and 248, each turned a little further, so the later
        // ones close in on the first.
        if (m == 0 || m == 6 || m == 12) Ring(t, r.x, r.y, aim, m, hard ? 16 : 32, 4 * m + 200);
        if (a > 960 && a % 2 == 0) SprayDrops(t);
    } else if (a == kStackedRingsEnd) {
        r.vy = -800;
        Glow(t, 18000, 4000);
    } else if (a >= 1060 && a < 1100) {
        r.x = 18000;
        r.vy = 1000;
        if (r.y > -401 && r.y < 8001) SplashOf(t, Splash::kDown);
        // Odd frames turn the ring by 16, which on hard, with shots 32 apart, fills the gaps of
        // the even frames.
        if (OnField(r.y)) Ring(t, r.x, r.y, aim, 16 * (a % 2), hard ? 32 : 64, 200);
    } else if (a == 1100) {
        Glow(t, 6000, 20000);
    } else if (a > 1100 && a < 1140) {
        // It rests where the drop left it, and the rise from 1140 starts from that height.
        r.vy = 0;
    } else if (a >= 1140 && a < 1180) {
        r.x = 6000;
        r.vy = -1000;
        if (r.y >= 16000 && r.y <= 24000) SplashOf(t, Splash::kUp);
        if (OnField(r.y) && a % (hard ? 2 : 3) == 0) SidePair(t, aim, 100, 0, -9, 0);
    } else if (a == 1180) {
        r.vy = 0;
        // From here the run at 1000 a frame, set at 1220, brings it to x 0 at 1228 and to 31000 at
        // 1259.
        r.x = -8000;
        Glow(t, 6000, 4000);
    } else if (a >= 1220 && a < 1260) {
        r.y = 6000;
        r.vx = 1000;
        if (r.x > -401 && r.x < 8001) SplashOf(t, Splash::kRightward);
        if (OnField(r.y)) Ring(t, r.x, r.y, aim, 16 * (a % 2), 32, 200);
    } else if (a == 1260) {
        r.vx = r.vy = 0;
        r.x = 32000;
        Glow(t, 18000, 20000);
    } else if (a >= 1300 && a < 1340) {
        r.y = 18000;
        r.vx = -1000;
        if (r.x >= 16000 && r.x <= 24000) SplashOf(t, Splash::kLeftward);
        if (OnField(r.y) && a % (hard ? 2 : 3) == 0) SidePair(t, aim, 0, 100, 0, -9);
    } else if (a == 1340) {
        r.vx = 0;
        Glow(t, 6400, 20000);
    } else if (a >= 1380 && a < 1420) {
        const int32_t k = 1420 - a;
        // The cube brings it in fast and sets it down gently: k = 40 gives (-4000, 40000), k = 20
        // gives (10000, 12000) and k = 1 gives (12000, 8000). The splash falls on k = 31 to 26.
        r.x = 12000 - k * k * k / 4;
        r.y = k * k * k / 2 + 8000;
        if (r.y >= 16000 && r.y <= 24000) SplashOf(t, Splash::kUp);
    } else if (a >= kSweepsEnd && a < kFastRingsEnd) {
        const int32_t m = a % 20;
        if (m == 0 || m == 8 || m == 16) Ring(t, r.x, r.y - 800, aim, m, hard ? 16 : 32, 5 * m + 200);
    } else if (a >= kStreamsStart && a < kStreamsEnd) {
        const int32_t i = a - kStreamsStart;
        const int32_t m = a % 12;
        // Five shots a fan on hard, three otherwise. The angles come from i alone, not from aim,
        // so the fans turn steadily.
        for (int32_t k = -2; k < 3; k += hard ? 1 : 2) {
            if (m == 0) {
                t.Fire(r.x + 1400, r.y, 5 * (k + i) + 128, 300, kObjBullet);
            } else if (m == 4) {
                t.Fire(r.x - 1400, r.y, 4 * (k + i) + 128, 300, kObjBullet);
            } else if (m == 8) {
                t.Fire(r.x, r.y - 800, 10 * (k + i) + 128, 300, kObjBullet);
                // As k runs evenly to both sides of 0, i - k gives the same angles as the line
                // above; each fast shot is followed by a slower one.
                t.Fire(r.x, r.y - 800, 10 * (i - k) + 128, 250, kObjBullet);
            }
        }
    } else if (a >= kSecondFountainStart && a < kLoopEnd) {
        t.Fountain(aim);
    } else if (a == kLoopEnd) {
        // The closing test can still replace this with kLastPhase in the same frame.
        r.age = kFountainEnd;
    } else if (a == kLastPhase + kCancel) {
        t.pool.CancelBullets();
    } else if (a >= kLastPhase + kSpiralsStart) {
        // The side streams turn 3 a frame in opposite directions; the two upper ones stay half a
        // turn apart and turn 5. This case has no upper bound.
        const int32_t i = a - kLastPhase;
        if (i % (hard ? 2 : 3) == 0) {
            t.Fire(SatAdd(r.x, 1400), r.y, 3 * i + 128, 300, kObjBullet);
            t.Fire(SatAdd(r.x, -1400), r.y, 128 - 3 * i, 300, kObjBullet);
            t.Fire(r.x, SatAdd(r.y, -800), 5 * i + 64, 300, kObjBullet);
            t.Fire(r.x, SatAdd(r.y, -800), 5 * i + 192, 300, kObjBullet);
        }
    }
    // The sweeps of 1040 to 1440 run to their end before the last phase.
    if ((a < kStackedRingsEnd || a > kSweepsEnd) && a < kLastPhase && r.hp <= r.maxHp / 4) r.age = kLastPhase;
}

void RunMirageFixedPart(const Turn& t) {
    EnemyRecord& r = t.r;
    const EnemyRecord* p = t.Parent();
    if (p) {
        // The sum is made in 64 bits so that it cannot overflow before the division.
        t.draw->PutCentered(static_cast<int32_t>((int64_t{r.x} + p->x) / 100),
                            static_cast<int32_t>((int64_t{r.y} + p->y) / 100), pat_mirage::kPatBossFixedPart,
                            SatAdd(p->z / 100, r.state));
    }
    if (t.ParentHp() < 1) {
        // Its offset becomes its position; a part without a parent falls from where it is.
        if (p) {
            r.x = SatAdd(r.x, p->x);
            r.y = SatAdd(r.y, p->y);
            r.z = p->z;
        }
        r.ax = RandomBelow(10) - 5;
        r.ay = RandomBelow(8) - 1;
        r.az = -5 - RandomBelow(5);
        r.type = kObjMirageFixedPartDeath;
    }
}

void RunMirageDiver(const Turn& t) {
    EnemyRecord& r = t.r;
    const int32_t parentHp = t.ParentHp();
    Boss1021Pattern(t);
    t.draw->PutRotateDepthRop(r.x / 100, r.y / 100, pat_mirage::kPatBossDiver, 17, r.age / 2, 256);
    // Once removed, the record must not be used again, hence the return before the hit circle and
    // the count.
    if (r.y >= 26000) {
        t.pool.Remove(t.index);
        return;
    }
    t.Circle(800);
    if (parentHp < 1) {
        t.PlaySe(5);
        r.type = kObjMirageDiverDeath;
        // RunMirageDiverDeath waits for age 100, so the count has to begin again here.
        r.age = 0;
        r.counter = 0;
    }
    t.CountPart();
}

void Boss1021Pattern(const Turn& t) {
    EnemyRecord& r = t.r;
    const int32_t a = r.age;
    if (a == 0) {
        // States 0 to 7 give 400 down to -300, and state 4 rises straight up.
        r.vx = SatMul(SatSub(4, r.state), 100);
        r.vy = -200;
        r.ay = -5;
        r.vz = r.az = 0;
        r.z = 25600;
    }
    enemy::MotionStep(r);
    if (r.y < 1) {
        // It sticks to the top edge.
        r.vx = r.ax = 0;
        r.y = r.vy = r.ay = 0;
    }
    if (a >= 40 && a < 400 && a % 5 == 0) t.Fire(64, 350, kObjPatternBullet);
    // The next motion step has to bring y to 1 or more, since the edge test above clears vy and ay
    // again.
    if (a == 400) r.ay = 20;
}

void RunMirageBossDeath(const Turn& t) {
    EnemyRecord& r = t.r;
    t.FrozenClock();
    t.Sink(30);
    const int32_t a = r.age;
    const int32_t px = r.x / 100, py = r.y / 100;
    if (a < 200) {
        t.ExplosionScatter(12, 5000);
        if (a % 40 == 0) t.DebrisBurst();
        t.draw->PutCentered(px, py, pat_mirage::kPatBossBody, r.z / 100);
    } else if (a < 210) {
        if (a == 200) t.DebrisBurst();
        const int32_t k = a - 200;
        // Over k = 0 to 9 one scale shrinks from 256 to 112 while the other grows from 256 to 832,
        // drawing the body out into a column. From 210 on it is no longer drawn.
        t.draw->PutCenteredScaled(px, py, 256 - 16 * k, 256 + 64 * k, pat_mirage::kPatBossBody, r.z / 100);
        t.LightBeam(256 - 20 * k, 256, 17);
    } else if (a == 210) {
        t.PlaySe(5);
        t.BossBurst();
    } else if (a == 215) {
        t.GreatBurst(r.x, r.y, 32, true);
    } else if (a == 220) {
        t.GreatBurst(r.x, r.y, -32, false);
    } else if (a == 225) {
        t.GreatBurstPairs(r.x, r.y);
    } else if (a == 260) {
        t.DeletionReport("Transfer Tarminal...", " Next Target -> Mebius Server");
        t.EndFight();
    }
}

void RunMirageDiverDeath(const Turn& t) {
    EnemyRecord& r = t.r;
    r.z = SatSub(r.z, 100);
    t.draw->PutRotatePerspectiveRop(r.x / 100, r.y / 100, pat_mirage::kPatBossDiver, 17, r.age / 2,
                                    r.z / 100);
    if (r.age == 100) {
        t.DebrisBurst();
        t.pool.Remove(t.index);
    }
}

void RunMirageFixedPartDeath(const Turn& t) {
    EnemyRecord& r = t.r;
    enemy::MotionStep(r);
    // Whichever comes first ends it: leaving the field below, z under 12800, or age 80.
    if (r.y < 26001 && r.z > 12799 && r.age != 80) {
        t.draw->PutRotateDepth(r.x / 100, r.y / 100, pat_mirage::kPatBossFixedPart,
                               WrapAdd(r.age - 2, WrapMul(2, r.state)), r.z / 100);
    } else {
        t.DebrisBurst();
        t.pool.Remove(t.index);
    }
}

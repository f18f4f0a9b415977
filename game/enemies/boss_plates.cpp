// The plate guardians 1045 and 1065: they assemble from their plates, then loop attack phases timed
// by their counter, launch laser parts to the field's edges and, below 6000 hit points, keep to a
// final phase of their own. Their death sequences 1145 and 1165 peel the plates off layer by layer.
#include <algorithm>

#include "game/enemies/boss.h"
#include "game/enemies/boss_eschatology.h"
#include "game/enemies/enemy_steps.h"
#include "game/patterns.h"
#include "game/services/draw.h"
#include "game/services/hits.h"
#include "game/services/random.h"

using enemy::Cos;
using enemy::IsHard;
using enemy::Sin;

namespace {

constexpr int32_t kRadius = 6000;
constexpr int32_t kMuzzleLift = 2500;  // the muzzle and the hit circle sit 25 pixels above the centre
constexpr int32_t kFinalBelow = 6000;  // hit points

// What differs between the two types.
struct PlateLook {
    int32_t pieces;  // B1: nine pieces
    int32_t plates;  // B2: six plates
    int32_t disc;
    int32_t part;        // laser part type
    int32_t finalLimit;  // the final phase is entered while the counter is at most this
    int32_t finalStart;  // and the counter jumps here
};

constexpr PlateLook kLook1045{pat_eschatology::kPatPlatePieces,
                              pat_eschatology::kPatPlateTop,
                              pat_eschatology::kPatPlateDisc,
                              kObjEschatologyLaser,
                              6000,
                              6000};
constexpr PlateLook kLook1065{
    pat_roam::kPatPlatePieces, pat_roam::kPatPlateTop, pat_roam::kPatPlateDisc, kObjRoamLaser, 4000, 8000};

const PlateLook& LookOf(int32_t livingType) {
    return livingType == kObjRoamBoss ? kLook1065 : kLook1045;
}

int32_t Px(const EnemyRecord& r) {
    return r.x / 100;
}
int32_t Py(const EnemyRecord& r) {
    return r.y / 100;
}

// The ROP of an assembly piece that fades in over five frames, v counting down to 1.
int32_t FadeRop(int32_t v, int32_t cap, bool halve) {
    if (v > 4) return 9 + cap;
    return 9 + (halve ? v / 2 : 2 * v);
}

void DrawAssembly(const Turn& t, const PlateLook& look) {
    const EnemyRecord& r = t.r;
    VumiDraw* d = t.draw;
    const int32_t a = r.age;
    const int32_t x = Px(r), y = Py(r);
    const int32_t b1 = look.pieces, b2 = look.plates;
    if (a < 5) {
        d->PutCenteredRop(x, y, b1, FadeRop(5 - a, 8, false), 249);
    } else if (a < 10) {
        d->PutCenteredRop(x, y, b1 + 1, FadeRop(10 - a, 8, true), 250);
    } else if (a < 25) {
        // Pieces 2, 3 and then the top piece, five frames each.
        static constexpr int32_t kPiece[3] = {2, 3, 8};
        const int32_t step = (a - 10) / 5;
        d->PutCenteredRop(x, y, b1 + kPiece[step], FadeRop(15 + 5 * step - a, 4, true), 251 + step);
    } else if (a < 40) {
        d->PutCenteredRop(x, y, b1 + 8, 17, 253);
        d->PutCentered(x, y, b2, 254);
    } else if (a <= 50) {
        d->PutCentered(x, y, b2, 254);
    } else {
        d->PutCenteredRop(x, y, b1 + 8, 9 + std::min(a - 50, 8), 253);
        d->PutCentered(x, y, b2, 254);
        // From age 53 on, every three frames one more layer: piece 3 to 0 and plate 1 to 4.
        for (int32_t layer = 0; layer < 4; ++layer) {
            const int32_t from = 53 + 3 * layer;
            if (a < from) break;
            d->PutCenteredRop(x, y, b1 + 3 - layer, 9 + std::min(a - from, 8), 252 - layer);
            d->PutCentered(x, y, b2 + 1 + layer, 244 + layer);
        }
    }
}

void DrawMainForm(const Turn& t, const PlateLook& look) {
    const EnemyRecord& r = t.r;
    VumiDraw* d = t.draw;
    const int32_t x = Px(r), y = Py(r);
    for (int32_t k = 1; k <= 4; ++k) d->PutCentered(x, y, look.plates + k, 243 + k);
    // Each piece of the showing half flashes in turn for five frames.
    const int32_t c = r.age % 40;
    const int32_t first = look.pieces + (c < 20 ? 0 : 4);
    const int32_t cc = c % 20;
    for (int32_t k = 0; k < 4; ++k) {
        const bool lit = cc >= 5 * k && cc < 5 * k + 5;
        d->PutCenteredRop(x, y, first + k, lit ? 9 + 2 * (5 * k + 5 - cc) : 17, 249 + k);
    }
    d->PutCenteredRop(x, y, look.pieces + 8, 17, 253);
    d->PutCentered(x, y, look.plates, 254);
}

// ---- The attack rows ----

void FromMuzzle(const Turn& t, int32_t angle, int32_t speed, int32_t type) {
    const EnemyRecord& r = t.r;
    t.pool.AddBullet(r.x, SatSub(r.y, kMuzzleLift), r.z, angle, speed, type, r.type);
}

// Bullets in every direction at random speeds.
void Spray(const Turn& t, int32_t count) {
    for (int32_t n = 0; n < count; ++n) {
        const int32_t speed = RandomBelow(150) + 200;
        const int32_t angle = RandomBelow(256);
        FromMuzzle(t, angle, speed, 259);
    }
    *t.fired = true;
}

// Six pairs of bullets straight up and down from random points along the muzzle's row; 1065
// shares one point per pair and fires the downward bullet first.
void Curtain(const Turn& t, bool sharedPoint) {
    const EnemyRecord& r = t.r;
    const int32_t y = SatSub(r.y, kMuzzleLift);
    for (int32_t i = 0; i < 6; ++i) {
        const int32_t speed = 200 + 20 * i;
        const int32_t ru = RandomBelow(24000);
        if (sharedPoint) {
            t.pool.AddBullet(SatAdd(r.x, ru - 12000), y, r.z, 64, speed, 259, r.type);
            t.pool.AddBullet(SatAdd(r.x, ru - 12000), y, r.z, 192, speed, 259, r.type);
            continue;
        }
        t.pool.AddBullet(SatAdd(r.x, ru - 12000), y, r.z, 192, speed, 259, r.type);
        const int32_t rd = RandomBelow(24000);
        t.pool.AddBullet(SatAdd(r.x, rd - 12000), y, r.z, 64, speed, 259, r.type);
    }
    *t.fired = true;
}

void Disc(const Turn& t, const PlateLook& look) {
    const EnemyRecord& r = t.r;
    const int32_t c = r.counter;
    const int32_t depth = r.z / 100;
    if (c >= 800 && c < 840) {
        const int32_t s = 6 * (c - 800) + 16;
        t.draw->PutCenteredScaled(Px(r), Py(r), s, s, look.disc, depth);
    } else if (c >= 840 && c < 1200) {
        t.draw->PutRotatePerspective(Px(r), Py(r), look.disc, 4 * c, depth);
    } else if (c >= 1200 && c < 1240) {
        const int32_t s = 6 * (1240 - c) + 16;
        t.draw->PutCenteredScaled(Px(r), Py(r), s, s, look.disc, depth);
    }
}

// Two crossing fans about the aim, one from the muzzle and one from the centre; sense +1 or -1.
void Fans(const Turn& t, int32_t aim, int32_t sense) {
    const EnemyRecord& r = t.r;
    for (int32_t i = 0; i < 9; ++i) {
        const int32_t speed = 150 + 20 * i;
        FromMuzzle(t, aim + sense * 6 * i, speed, 256);
        t.pool.AddBullet(r.x, r.y, r.z, aim + sense * 6 * (8 - i), speed, 256, r.type);
    }
    *t.fired = true;
}

// n turning crosses of four bullets; speedAdd speeds all four up.
void Crosses(const Turn& t, int32_t n, int32_t angleOf(int32_t c, int32_t j), int32_t c, int32_t speedAdd) {
    static constexpr int32_t kSpeed[4] = {225, 200, 175, 150};
    for (int32_t j = 0; j < n; ++j) {
        const int32_t base = angleOf(c, j);
        for (int32_t q = 0; q < 4; ++q) FromMuzzle(t, base + 64 * q, kSpeed[q] + speedAdd, 256);
    }
    *t.fired = true;
}

// Pairs of bullets: one near the aim, one swinging below the boss.
void AimedScatter(const Turn& t, int32_t aim, int32_t n) {
    const int32_t u = std::abs(t.r.counter % 128 - 64);
    for (int32_t j = 0; j < n; ++j) {
        const int32_t s1 = RandomBelow(150) + 160;
        const int32_t a1 = aim - 24 + RandomBelow(48);
        FromMuzzle(t, a1, s1, 259);
        const int32_t s2 = RandomBelow(150) + 160;
        const int32_t a2 = u + 24 + RandomBelow(48);
        FromMuzzle(t, a2, s2, 259);
    }
    *t.fired = true;
}

void ChargingOrb(const Turn& t, int32_t angle, int32_t type) {
    const EnemyRecord& r = t.r;
    EnemyRecord orb{};
    orb.x = r.x;
    orb.y = r.y;
    orb.z = 25600;
    orb.angle = angle;
    orb.ax = Cos(angle) / 16;
    orb.ay = Sin(angle) / 16;
    orb.type = type;
    t.pool.AddRecord(orb);
}

void LaserPart(const Turn& t, int32_t type, int32_t homeX, int32_t homeY, int32_t angle, int32_t state) {
    const EnemyRecord& r = t.r;
    EnemyRecord p{};
    p.x = r.x;
    p.y = r.y;
    p.z = r.z;
    p.ax = homeX;
    p.ay = homeY;
    p.az = r.z;
    p.angle = angle;
    p.type = type;
    p.param = t.index;
    p.hp = 100;
    p.state = state;
    t.pool.AddRecord(p);
}

// Six parts down one edge of the field; they die when the final phase begins.
void EdgeLasers(const Turn& t, const PlateLook& look, int32_t homeX, int32_t offsetY, int32_t angle) {
    for (int32_t k = 0; k < 6; ++k) LaserPart(t, look.part, homeX, 4500 * k + offsetY, angle, 0);
}

// Parts at random points with random beams; they live until the boss dies.
void ScatteredLasers(const Turn& t, const PlateLook& look, int32_t n) {
    for (int32_t k = 0; k < n; ++k) {
        const int32_t hx = RandomBelow(24000);
        const int32_t hy = RandomBelow(24000);
        const int32_t angle = RandomBelow(256);
        LaserPart(t, look.part, hx, hy, angle, 1);
    }
}

int32_t FirstCrossAngle(int32_t c, int32_t j) {
    return 3 * (j + c - 1600);
}
int32_t SecondCrossAngle(int32_t c, int32_t j) {
    return 3 * (c - j);
}

// Below 6000 hit points, once: every bullet goes and the counter jumps to the final phase.
void EnterFinalPhase(const Turn& t, const PlateLook& look) {
    EnemyRecord& r = t.r;
    if (r.hp < kFinalBelow && r.counter <= look.finalLimit) {
        r.counter = look.finalStart;
        t.pool.CancelBullets();
    }
}

// The rows the two scripts share from 800 to 1999; fanEvery, fanOffset, crossN, secondEvery by type.
void MiddleRows(const Turn& t, const PlateLook& look, int32_t aim, int32_t fanEvery, int32_t fanOffset,
                int32_t crossN, int32_t secondEvery) {
    const int32_t c = t.r.counter;
    const int32_t a = t.r.age;
    Disc(t, look);
    if (c >= 840 && c < 1200) {
        if (a % fanEvery == 0) Fans(t, aim, 1);
        if (a % fanEvery == fanOffset) Fans(t, aim, -1);
    }
    if (c == 1240) EdgeLasers(t, look, 24000, 0, 128);
    if (c >= 1241 && c < 1600 && c % 5 == 0) Crosses(t, crossN, FirstCrossAngle, c, 0);
    if (c == 1640) EdgeLasers(t, look, 0, 800, 0);
    if (c >= 1600 && c < 2000 && c != 1640 && c % secondEvery == 0) {
        const int32_t d = c - 1640;
        Crosses(t, crossN, SecondCrossAngle, d, d / 2);
    }
}

}  // namespace

void Boss1045Pattern(const Turn& t, int32_t aim) {
    const PlateLook& look = kLook1045;
    EnterFinalPhase(t, look);
    EnemyRecord& r = t.r;
    const bool hard = IsHard();
    const int32_t c = r.counter;
    if (c >= 161 && c < 400) {
        if (c % (hard ? 9 : 12) == 0) Spray(t, 20);
    } else if (c >= 440 && c < 800) {
        if (c % (hard ? 7 : 9) == 0) Curtain(t, false);
    } else if (c >= 800 && c < 2000) {
        MiddleRows(t, look, aim, hard ? 30 : 40, hard ? 15 : 20, hard ? 3 : 2, 5);
    } else if (c >= 2040 && c < 2800) {
        if (c % 11 == 0) AimedScatter(t, aim, hard ? 3 : 2);
        if (c % 160 == 0) ChargingOrb(t, aim, 267);
    } else if (c == 2880) {
        r.counter = 200;
    } else if (c >= 6080 && c < 6400) {
        const int32_t d = c - 6080;
        FromMuzzle(t, 7 * d % 256, d / 2 + 180, 256);
        FromMuzzle(t, (11 * d + 64) % 256, 2 * d / 3 + 180, 256);
        FromMuzzle(t, (9 * d + 128) % 256, d / 4 + 180, 256);
        FromMuzzle(t, (5 * d + 192) % 256, d / 3 + 180, 256);
        *t.fired = true;
        if (c == 6080) ScatteredLasers(t, look, hard ? 6 : 4);
    } else if (c == 6400) {
        r.counter = 6040;
    }
}

void Boss1065Pattern(const Turn& t, int32_t aim) {
    const PlateLook& look = kLook1065;
    EnterFinalPhase(t, look);
    EnemyRecord& r = t.r;
    const int32_t c = r.counter;
    if (c >= 161 && c < 400) {
        if (c % 8 == 0) Spray(t, 32);
    } else if (c >= 440 && c < 800) {
        if (c % 6 == 0) Curtain(t, true);
    } else if (c >= 800 && c < 2000) {
        MiddleRows(t, look, aim, 30, 15, 4, 6);
    } else if (c >= 2040 && c < 2440) {
        if (c % 11 == 0) AimedScatter(t, aim, IsHard() ? 3 : 2);
        // Its own pair of fast-charging orbs takes the place of the single charging orb.
        const int32_t d = c - 2040;
        if (d % 8 == 0) {
            ChargingOrb(t, 4 * (d % 64), 268);
            ChargingOrb(t, 3 * (d % 85) + 128, 268);
        }
    } else if (c == 2440) {
        r.counter = 200;
    } else if (c >= 8080 && c < 8400) {
        const int32_t d = c - 8080;
        struct Ring {
            int32_t every;
            int32_t divisor;
            int32_t speed;
        };
        const Ring rings[] = {{17, 11, d / 2 + 180}, {13, 7, d + 180}, {19, 5, d + 180}, {23, 3, d + 180}};
        for (const Ring& ring : rings) {
            if (c % ring.every != 0) continue;
            for (int32_t k = 0; k < 16; ++k) FromMuzzle(t, c / ring.divisor + 16 * k, ring.speed, 256);
            *t.fired = true;
        }
        if (c == 8080) ScatteredLasers(t, look, 8);
    } else if (c == 8400) {
        r.counter = 8000;
    }
}

void RunPlateGuardian(const Turn& t) {
    EnemyRecord& r = t.r;
    const PlateLook& look = LookOf(r.type);
    if (r.age <= 80) {
        DrawAssembly(t, look);
    } else {
        const int32_t aim = t.Aim();
        if (r.type == kObjRoamBoss) {
            Boss1065Pattern(t, aim);
        } else {
            Boss1045Pattern(t, aim);
        }
        DrawMainForm(t, look);
        r.hitSlot = t.hits->AddEnemy(r.x, SatSub(r.y, kMuzzleLift), kRadius, r.type, t.index);
    }
    t.CountAndPlate(kPatBossPlateB);
}

// ---- Death sequences 1145 and 1165 ----

namespace {

struct Layer {
    int32_t until;  // T: the layer is drawn while the age is below it
    int32_t piece;  // B1 + piece, drawn with the ROP
    int32_t piecePriority;
    int32_t plates[2];  // B2 + plate, -1 for none
    int32_t platePriorities[2];
    int32_t rx, ry, oy;  // reach of the sparks, debris and explosions about the body
};

constexpr Layer kLayers[] = {
    {400, 8, 253, {5, 0}, {248, 249}, 5000, 1500, 3000}, {200, 7, 252, {4, -1}, {247, 0}, 6000, 2000, 2500},
    {160, 6, 251, {3, -1}, {246, 0}, 8000, 3000, 1500},  {120, 5, 250, {2, -1}, {245, 0}, 10000, 4000, 500},
    {80, 4, 249, {1, -1}, {244, 0}, 11000, 4500, 500},
};

struct Reach {
    int32_t rx = 0;
    int32_t ry = 0;
    int32_t oy = 0;
};

Reach DrawLayers(const Turn& t, const PlateLook& look) {
    const EnemyRecord& r = t.r;
    const int32_t a = r.age;
    Reach reach;
    for (const Layer& l : kLayers) {
        if (a >= l.until) continue;
        const int32_t left = l.until - a;
        const int32_t s = a <= l.until - 12 ? 256 : 256 + 10 * (a - l.until + 12);
        const int32_t rop = 9 + (left < 24 ? left / 4 : 8);
        t.draw->PutCenteredScaledRop(Px(r), Py(r), s, s, look.pieces + l.piece, rop, l.piecePriority);
        for (int32_t q = 0; q < 2; ++q) {
            if (l.plates[q] < 0) continue;
            t.draw->PutCenteredScaled(Px(r), Py(r), s, s, look.plates + l.plates[q], l.platePriorities[q]);
        }
        reach = {l.rx, l.ry, l.oy};
    }
    return reach;
}

void Chain(const Turn& t) {
    const EnemyRecord& r = t.r;
    EnemyRecord c{};
    c.x = c.ax = r.x;
    c.y = c.ay = SatSub(r.y, kMuzzleLift);
    c.z = c.az = SatSub(r.z, 100);
    c.vy = -100;
    c.vz = 50;
    c.angle = RandomBelow(256);
    c.type = 127;
    t.pool.AddRecord(c);
}

void Glide(const Turn& t) {
    const EnemyRecord& r = t.r;
    EnemyRecord g{};
    g.x = SatAdd(r.x, RandomBelow(24000) - 12000);
    g.y = SatAdd(r.y, RandomBelow(16000) - 10500);
    g.z = r.z;
    g.ax = r.x;
    g.ay = SatSub(r.y, kMuzzleLift);
    g.state = 30;
    g.type = 266;
    t.pool.AddRecord(g);
}

// Sparks, debris and explosions on the ellipse of the layer still standing.
void Shatter(const Turn& t, const Reach& reach) {
    EnemyRecord& r = t.r;
    // With no layer standing there is nothing to shatter (and no bound to draw below).
    if (reach.rx <= 0 || reach.ry <= 0) return;
    auto ex = [&](int32_t a) { return SatAdd(r.x, Cos(a) * reach.rx / 256); };
    auto ey = [&](int32_t a) { return ClampToInt32(int64_t{r.y} - reach.oy + Sin(a) * reach.ry / 256); };
    for (int32_t n = 0; n < 8; ++n) {
        r.angle = RandomBelow(256);
        const int32_t speed = RandomBelow(200) + 100;
        t.pool.AddSpark(ex(r.angle), ey(r.angle), r.z, r.angle, speed, 0);
    }
    for (int32_t i = 0; i < 8; ++i) {
        r.angle = RandomBelow(256);
        const int32_t sy = RandomBelow(50) + 3 * i / 2 + 30;
        const int32_t sx = RandomBelow(75) + 3 * i / 2 + 60;
        const int32_t a1 = RandomBelow(256);
        const int32_t a2 = RandomBelow(256);
        t.pool.AddDebris(ex(a2), ey(a1), r.z, sx, sy, 32, 0);
    }
    const int32_t a = r.age;
    if (a % 12 == 0 || a % 12 == 5) {
        const int32_t p = a % 12 == 5 ? RandomBelow(2) : 0;
        const int32_t oy = RandomBelow(reach.ry);
        const int32_t ox = RandomBelow(reach.rx);
        const int32_t x = ClampToInt32(int64_t{r.x} + ox - reach.rx / 2);
        const int32_t y = ClampToInt32(int64_t{r.y} - reach.oy + oy - reach.ry / 2);
        if (a % 12 == 0) {
            t.pool.AddStatic(x, y, r.z, 251, 0);
        } else {
            t.pool.AddStatic(x, y, r.z, 250, p);
            t.PlaySe(RandomBelow(2));
        }
    }
}

int32_t FlashRop(int32_t v) {
    return 9 + (v <= 16 ? 8 - v / 2 : 4);
}

// The screen flashes of the last frames before the plates burst.
void Flashes(const Turn& t) {
    const int32_t a = t.r.age;
    if (a < 325) return;
    struct Sweep {
        int32_t from;
        int32_t y;
        bool narrowsX;
    };
    static constexpr Sweep kSweeps[] = {
        {325, 30, false}, {340, 120, true}, {355, 30, false}, {370, 120, true}};
    for (const Sweep& s : kSweeps) {
        const int32_t v = a - s.from;
        if (v < 0 || v >= 20) continue;
        const int32_t sx = s.narrowsX ? 256 - 12 * v : 256;
        const int32_t sy = s.narrowsX ? 256 : 256 - 12 * v;
        t.draw->PutCenteredScaledRop(120, s.y, sx, sy, kPatLightBeam, FlashRop(v), 256);
    }
    const int32_t v = a - 340;
    t.draw->PutCenteredScaledRop(120, 30, 256 - 4 * v, 256 - 4 * v, kPatBossDeathRing,
                                 9 + (v <= 30 ? 8 - v / 4 : 4), 256);
}

// Three waves of 160 debris from above the centre.
void GreatBurst(const Turn& t) {
    const EnemyRecord& r = t.r;
    const int32_t a = r.age;
    const int32_t y = SatSub(r.y, 3000);
    if (a == 405) {
        EnemyRecord burst{};
        burst.x = r.x;
        burst.y = y;
        burst.z = r.z;
        burst.type = kObjBossBurst;
        t.pool.AddRecord(burst);
        t.PlaySe(5);
    }
    if (a == 405 || a == 410) {
        const int32_t offset = a == 405 ? 32 : -32;
        for (int32_t i = 0; i < 160; ++i) {
            const int32_t sy = RandomBelow(50) + 3 * i / 2 + 30;
            const int32_t sx = RandomBelow(75) + 3 * i / 2 + 60;
            t.pool.AddDebris(r.x, y, r.z, sx, sy, offset, 0);
        }
    }
    if (a == 415) {
        for (int32_t i = 0; i < 160; ++i) {
            for (int32_t twice = 0; twice < 2; ++twice) {
                const int32_t sy = RandomBelow(100) + 2 * i + 55;
                const int32_t sx = RandomBelow(100) + 2 * i + 55;
                t.pool.AddDebris(r.x, y, r.z, sx, sy, 0, 0);
            }
        }
    }
    const int32_t v = a - 400;
    t.draw->PutCenteredScaledRop(120, 30, 12 * v + 64, 12 * v + 64, kPatBossDeathRing, FlashRop(v), 256);
}

}  // namespace

void RunPlateGuardianDeath(const Turn& t) {
    EnemyRecord& r = t.r;
    const int32_t a = r.age;
    const bool chains = r.type == kObjRoamBossDeath;
    const PlateLook& look = LookOf(r.type - 100);
    if (a < 400) {
        if (chains && a % 15 == 0) Chain(t);
        if (a % 2 == 0) Glide(t);
    }
    if (a == 400 && chains) {
        for (int32_t n = 0; n < 16; ++n) Chain(t);
    }
    t.FrozenClock();
    if (a < 400) {
        const Reach reach = DrawLayers(t, look);
        Shatter(t, reach);
        Flashes(t);
    } else if (a < 420) {
        GreatBurst(t);
    }
    if (a >= 600) t.EndFight();
}

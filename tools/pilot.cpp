#include "tools/pilot.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "game/enemies/boss_final.h"
#include "game/enemies/boss_guardians.h"
#include "game/enemies/boss_mebius.h"
#include "game/enemies/boss_mirage.h"
#include "game/enemies/enemy.h"
#include "game/enemies/enemy_steps.h"
#include "game/enemies/object_types.h"
#include "game/enemies/schedule.h"
#include "game/program/window.h"
#include "game/scenes/management.h"
#include "game/scenes/title.h"
#include "game/services/hits.h"
#include "game/ship/player.h"
#include "game/stages/stage.h"
#include "platform/headless/headless.h"
#include "settings/config.h"

namespace {

int KeyCode(const std::string& name) {
    if (name == "Left") return 0x25;
    if (name == "Up") return 0x26;
    if (name == "Right") return 0x27;
    if (name == "Down") return 0x28;
    return name[0];
}

// All distances in 1/100 px, as the pool keeps them; integers only, so that a recording is the
// same on every build.
constexpr int64_t kLookAhead = 24;        // frames of a bullet's path looked at
constexpr int64_t kMoveFrames = 8;        // a short candidate moves this long, then holds still
constexpr int64_t kMargin = 150;          // room kept around a bullet beyond its circle
constexpr int64_t kNearRoom = 800;        // beyond that, a pass this close counts as near
constexpr int64_t kReach = 14000;         // bullets farther than this now are left out
constexpr int64_t kCubeReach = 8000;      // cubes farther than this now are left out
constexpr int32_t kHomeY = 19000;         // where the ship likes to fly
constexpr int64_t kCeiling = 14000;       // above this the ship is where enemies come in
constexpr int32_t kHitCost = 100000;      // one frame of a predicted hit, the sooner the dearer
constexpr int64_t kNearCost = 10;         // a near pass, for room to spare
constexpr int64_t kBossNearCost = 3;      // the same under a boss, where room is dear
constexpr int64_t kCubeWorth = 300;       // a cube on the way
constexpr int32_t kTurnCost = 15;         // for changing the direction, against dithering
constexpr int64_t kBossGap = 4500;        // the least room kept between a boss's circle and the ship
constexpr int32_t kBodyClearance = 2000;  // room kept around an enemy's body
constexpr int64_t kKeepOutCost = 5000;    // for coming nearer to a boss than its phase allows

bool IsCube(int32_t type) {
    return type == kObjCube || type == kObjSmallCube;
}

// A record whose circles the pilot looks at: in use, and not a boss's death sequence (which keeps
// its record but can no longer be hit).
const EnemyRecord* Looked(const VumiEnemy& pool, int32_t owner) {
    if (owner < 0 || owner >= pool.Capacity()) return nullptr;
    const EnemyRecord& r = pool.Record(owner);
    if (r.type == kObjFree) return nullptr;
    if (r.type >= kObjOriginBossDeath && r.type < kObjOriginBossDeath + 100) return nullptr;
    return &r;
}

// A circle at (x, y) with its record's motion, type and clocks.
PilotCircle CircleOf(const EnemyRecord& r, int32_t x, int32_t y, int32_t radius, int32_t slot) {
    return {x, y, r.vx, r.vy, r.ax, r.ay, radius, slot, r.type, r.counter, r.state, r.age};
}

// The circles of one list that the frame just run registered, wherever they stand against their
// records (a boss may register its circle away from its record's position): the list's first
// entries, as many as that frame wrote.
void ReadList(const HitsRange& list, const VumiEnemy& pool, std::vector<PilotCircle>* out) {
    out->clear();
    const int32_t n = std::clamp(list.FrameCount(), 0, list.capacity);
    for (int32_t i = 0; i < n; ++i) {
        if (const EnemyRecord* r = Looked(pool, list.owner[i]))
            out->push_back(CircleOf(*r, list.x[i], list.y[i], list.radius[i], i));
    }
}

// How far below a circle of this radius the ship may fly with every shot of its volley still
// hitting it, lined up under it: the outer shots leave at 18 angle steps either side of straight
// up (sine 4276 / 10000), Vidoz-Oder's outer pair 10 px out at 5 steps (sine 1224 / 10000).
int64_t FanReach(uint8_t shipType, int64_t radius) {
    constexpr int64_t kShotRadius = 600;
    if (shipType == kVidozOder) return std::max<int64_t>(radius + kShotRadius - 1000, 0) * 10000 / 1224;
    return (radius + kShotRadius) * 10000 / 4276;
}

int64_t Square(int64_t v) {
    return v * v;
}

// Whether a hit costs little: it adds less than a twentieth of the gauge (VeryEasy and Easy, not
// Normal), so that under a boss a hit now and then is worth the damage of staying close.
bool HitsAreCheap() {
    constexpr int32_t kCheapHitDamage = 50000;
    return g_config.damage < kCheapHitDamage;
}

// Where a hit costs little, how many times less a predicted hit weighs against the place under a
// boss: 4,000,000 over what it adds to the gauge (160 times on Easy, 400 on VeryEasy).
int64_t CheapHitDivisor() {
    constexpr int64_t kCheapHitScale = 4000000;
    return kCheapHitScale / std::max(g_config.damage, 1);
}

// The candidate moves, in the order they are tried: holding still, then the eight directions for
// kMoveFrames (or as long as a boss's answer asks), then the same for twice as long, which shows the
// ways out of a closing pattern (on a tie the earlier wins; the second holding still is the first
// again and is left out).
constexpr int kCandidates = 18;
constexpr int64_t MoveFramesOf(int i, int64_t shortMove = kMoveFrames) {
    return i < 9 ? shortMove : 2 * shortMove;
}
// Holding still, then the eight directions, in the order a tie prefers them.
constexpr int32_t kDirections[9][2] = {{0, 0}, {-1, -1}, {0, -1}, {1, -1}, {-1, 0},
                                       {1, 1}, {1, 0},   {-1, 1}, {0, 1}};
constexpr int32_t CandidateX(int i) {
    return kDirections[i % 9][0];
}
constexpr int32_t CandidateY(int i) {
    return kDirections[i % 9][1];
}

// Where candidate i puts the ship t frames from now.
void CandidateAt(int64_t px, int64_t py, int64_t step, int i, int64_t t, int64_t* x, int64_t* y,
                 int64_t shortMove = kMoveFrames) {
    const int64_t moved = std::min(t, MoveFramesOf(i, shortMove)) * step;
    *x = std::clamp<int64_t>(px + CandidateX(i) * moved, VumiPlayer::kFieldMin, VumiPlayer::kFieldMax);
    *y = std::clamp<int64_t>(py + CandidateY(i) * moved, VumiPlayer::kFieldMin, VumiPlayer::kFieldMax);
}

// How bad it is to make each candidate move from (px, py) with the given bullets about. The
// bullets' paths do not depend on the move, so each is followed once for all the candidates.
void Danger(const std::vector<PilotCircle>& bullets, int32_t px, int32_t py, int32_t step, int32_t shipRadius,
            int64_t nearCost, int64_t safeFrames, int64_t shortMove, int64_t (&cost)[kCandidates]) {
    // Where each candidate puts the ship after t frames, and the box round all of them.
    int64_t shipX[kLookAhead + 1][kCandidates], shipY[kLookAhead + 1][kCandidates];
    int64_t left[kLookAhead + 1], right[kLookAhead + 1], top[kLookAhead + 1], bottom[kLookAhead + 1];
    for (int64_t t = 1; t <= kLookAhead; ++t) {
        for (int i = 0; i < kCandidates; ++i)
            CandidateAt(px, py, step, i, t, &shipX[t][i], &shipY[t][i], shortMove);
        left[t] = *std::min_element(shipX[t], shipX[t] + kCandidates);
        right[t] = *std::max_element(shipX[t], shipX[t] + kCandidates);
        top[t] = *std::min_element(shipY[t], shipY[t] + kCandidates);
        bottom[t] = *std::max_element(shipY[t], shipY[t] + kCandidates);
    }
    for (int64_t& c : cost) c = 0;
    for (const PilotCircle& b : bullets) {
        if (IsCube(b.type)) {
            // A cube on the way is worth taking: it lowers the damage gauge.
            if (std::abs(b.x - px) > kCubeReach || std::abs(b.y - py) > kCubeReach) continue;
            const int64_t take = b.radius + shipRadius - 200;
            for (int i = 0; i < kCandidates; ++i) {
                for (int64_t t = 1; t <= kLookAhead; ++t) {
                    const int64_t bx = b.x + b.vx * t + b.ax * t * (t + 1) / 2;
                    const int64_t by = b.y + b.vy * t + b.ay * t * (t + 1) / 2;
                    if (Square(shipX[t][i] - bx) + Square(shipY[t][i] - by) < take * take) {
                        cost[i] -= kCubeWorth;
                        break;
                    }
                }
            }
            continue;
        }
        if (std::abs(b.x - px) > kReach || std::abs(b.y - py) > kReach) continue;
        const int64_t hit = b.radius + shipRadius + kMargin;
        const int64_t near = hit + kNearRoom;
        for (int64_t t = 1; t <= kLookAhead; ++t) {
            const int64_t bx = b.x + b.vx * t + b.ax * t * (t + 1) / 2;
            const int64_t by = b.y + b.vy * t + b.ay * t * (t + 1) / 2;
            // No candidate comes nearer than the box does: a bullet that far away costs none.
            const int64_t outX = std::max({left[t] - bx, bx - right[t], int64_t{0}});
            const int64_t outY = std::max({top[t] - by, by - bottom[t], int64_t{0}});
            if (Square(outX) + Square(outY) >= near * near) continue;
            if (t <= safeFrames) continue;
            const int64_t hitCost = kHitCost * Square(kLookAhead + 1 - t) / Square(kLookAhead);
            for (int i = 0; i < kCandidates; ++i) {
                const int64_t d2 = Square(shipX[t][i] - bx) + Square(shipY[t][i] - by);
                if (d2 < hit * hit) {
                    cost[i] += hitCost;
                } else if (d2 < near * near) {
                    cost[i] += nearCost;
                }
            }
        }
    }
}

// The final boss while its last form can be touched, or null.
const EnemyRecord* TouchableFinalBoss(const VumiEnemy& pool) {
    for (int32_t i = 0; i < pool.Capacity(); ++i) {
        const EnemyRecord& r = pool.Record(i);
        if (r.type == kObjFinalBoss && final_boss::Touchable(r.counter)) return &r;
    }
    return nullptr;
}

// The final boss's fight, its death sequence included. There the Malthening Wave costs nothing, and
// a running wave erases every bullet that would strike the ship inside its circles, which are
// tested before the ship's.
bool FinalFight(const VumiEnemy& pool) {
    for (int32_t i = 0; i < pool.Capacity(); ++i) {
        const int32_t type = pool.Record(i).type;
        if (type == kObjFinalBoss || type == kObjFinalBossDeath) return true;
    }
    return false;
}

// How far from its centre a wave's circles reach in its step with w steps left.
int64_t WaveReach(int32_t w) {
    int64_t reach = 0;
    if (w > VumiPlayer::kWaveRingEnd) reach = VumiPlayer::WaveRingRadius(w);
    if (w < VumiPlayer::kWaveVortexStart) reach = std::max<int64_t>(reach, VumiPlayer::WaveVortexRadius(w));
    return reach;
}

// Whether candidate i keeps the ship inside the running wave's circles until the wave ends (a held
// C then starts the next one where the ship is, around it).
bool InsideWave(const VumiPlayer& ship, int i) {
    if (ship.state != kPlayerMaltheningWave) return false;
    const int64_t cx = int64_t{ship.waveX} * 100;
    const int64_t cy = int64_t{ship.waveY} * 100;
    for (int32_t t = 1; t <= kLookAhead && ship.waveFrames - (t - 1) >= 1; ++t) {
        int64_t x, y;
        CandidateAt(ship.x, ship.y, ship.speedX, i, t, &x, &y);
        const int64_t room = WaveReach(ship.waveFrames - (t - 1)) - g_config.playerHitRadius - kMargin;
        if (room <= 0 || Square(x - cx) + Square(y - cy) >= Square(room)) return false;
    }
    return true;
}

// Where the ship waits under a boss whose phase answers where the ship is, and how near to the
// boss it must not come; false for a phase that does not.
struct BossAnswer {
    int32_t waitX = 0, waitY = 0;  // where to wait
    int32_t keepX = 0, keepY = 0;  // the point to keep away from, by keepOut
    int64_t keepOut = 0;
    int64_t moveFrames = kMoveFrames;  // how long the short candidate moves last
    int64_t dangerDivisor = 1;         // how many times less a predicted hit weighs against the place
    bool settle = false;               // the place weighed is the next frame's, not the move's end
};
// lead: the frames the shots take to reach it; gap: how far below it the ship flies; gauge: the
// damage gauge.
void AnswerToMebiusBoss(const PilotCircle& boss, const VumiPlayer& ship, int64_t lead, int64_t gap,
                        int32_t gauge, BossAnswer* answer) {
    // Frames before the beam that the ship starts to leave its column, and how far off it waits.
    constexpr int32_t kBeamWarning = 14;
    constexpr int32_t kBeamSideStep = 3500;
    // Under it a hit costs little only while the gauge has room for this many more: near the top
    // the ship flies as where a hit costs much, for the last hit ends the session. (Where a hit
    // costs much, the beam is worth dodging.)
    constexpr int32_t kRoomForHits = 6;
    // How far below it the ship waits in the phases that answer nothing it does: within the whole
    // volley's reach (the outer pair, 18 angle steps out, strikes its circle of 12 px only from
    // within 38 px below), or within the reach of the pairs 9 steps out (80 px).
    constexpr int32_t kCloseBelow = 3500;
    constexpr int32_t kFarBelow = 7500;
    // Below this gauge (of 1,000,000) the ship settles in the beam where a hit costs little: the
    // chase adds about a quarter of the gauge so.
    constexpr int32_t kBeamSettleGauge = 500000;
    // How many times less still a predicted hit by its aimed fans weighs, where a hit costs little.
    constexpr int64_t kFanHitScale = 4;
    // ... and by the arms of its spiral, which sweep past below it, while the gauge has room for the
    // hits (so on VeryEasy, where a hit adds least, nearly always; on Easy seldom).
    constexpr int64_t kSpiralHitScale = 4;
    constexpr int32_t kSpiralGauge = 400000;
    // ... and where the ship holds a place from which more of the volley strikes than from a step
    // off (at the top centre, and a step off the line while it slides opposite the ship): the ship
    // gives way only to what would surely hit.
    constexpr int64_t kHoldHitScale = 16;
    // Those two weigh a hit less only while the gauge has room for the hits they bring: on Easy a
    // fight takes some 30, and a few more at a high gauge end the session.
    constexpr int32_t kRiskGauge = 700000;
    // Where a hit costs little: how far to the side of a corner the ship waits, so that beyond the
    // distance it dodges from, one of the pairs 9 steps out strikes it beside the straight shots.
    constexpr int32_t kCornerSide = 1000;
    // ... and where the ship stands while the boss slides opposite it: a step left of the centre line
    // and this far below the centre, it sends the boss 12 px to the right of its column, where the
    // right-hand pair strikes it too (a step either way sends it beyond its reach, so the ship
    // settles there; on the right of the line its bullets would come at the ship).
    constexpr int32_t kOppositeLeft = 250;
    constexpr int32_t kOppositeBelow = 2750;
    // Where a hit costs little: how far below it the ship waits while it rounds the centre, and how
    // many times less still a predicted hit weighs there (too little to keep the ship off it, enough
    // to dodge a stream running straight at the ship).
    constexpr int32_t kRoundBelow = 1500;
    constexpr int64_t kRoundHitScale = 16;
    // The frames into its round whose point the ship waits under before the round starts.
    constexpr int32_t kRunUpLead = 4;
    using namespace mebius_boss;
    if (boss.type != kObjMebiusBoss) return;
    const int32_t c = boss.counter;
    const bool cheap =
        HitsAreCheap() && int64_t{gauge} + int64_t{kRoomForHits} * g_config.damage < VumiObject::kGaugeFull;
    // Its circle is small, so that a few pixels off it the shots miss; its bullets come thick
    // around it, so that, weighed as elsewhere, they keep the ship too far off (weighed so, it stays
    // under the boss through a near pass, and does not run into its bullets).
    if (cheap) answer->dangerDivisor = CheapHitDivisor();
    // Where it stands once its slide is over.
    const int32_t x = boss.state < 0 ? boss.ax : boss.x;
    const int32_t y = boss.state < 0 ? boss.ay : boss.y;
    int32_t side = 0;
    if (c >= kCornersStart && c < kCornersEnd && y < 12000) {
        // In an upper corner, or at the top centre: just beyond the distance it dodges from, it
        // stays where it is. (A lower corner leaves no room below it: it is sent on.) Where a hit
        // costs little, the ship settles beside it, on the side of the field's centre.
        answer->keepOut = (kDodgeDistance + 3) * 100;
        if (cheap) {
            side = x < kCentre ? kCornerSide : -kCornerSide;
            answer->settle = true;
        }
    } else if (c > kCentreStart && c < kCentreEnd) {
        // Beyond the distance at which it fires every frame.
        int64_t d = 0;
        while (d * d < kCloseFireDistance2) ++d;
        answer->keepOut = (d + 2) * 100;
        if (cheap) {
            answer->settle = true;
            if (gauge < kRiskGauge) answer->dangerDivisor *= kHoldHitScale;
        }
    } else if (c > kOppositeStart && c < kOppositeEnd) {
        // It goes to the point opposite the ship across the field's centre: on the centre line
        // below the centre, the ship has it straight above, at the top.
        answer->waitX = kCentre;
        answer->waitY = static_cast<int32_t>(kCeiling + 1000);
        if (cheap) {
            answer->waitX = kCentre - kOppositeLeft;
            answer->waitY = kCentre + kOppositeBelow;
            answer->settle = true;
            if (gauge < kRiskGauge) answer->dangerDivisor *= kHoldHitScale;
        }
        return;
    } else if (c >= kBeamStart && c < kBeamEnd && !cheap &&
               (c - kBeamStart) % kBeamCycle >= kBeamCharge - kBeamWarning) {
        // Its beam strikes the whole column below it the frame it appears: where a hit costs
        // much, off that column before the charge ends, on the side the ship is on, until the beam
        // is over. (Where hits cost little, the column is where the most damage is dealt.)
        const int32_t side = boss.x < kCentre ? 1 : -1;
        const int32_t sideNow = ship.x > boss.x ? 1 : ship.x < boss.x ? -1 : side;
        answer->waitX = boss.x + sideNow * kBeamSideStep;
        answer->waitY = static_cast<int32_t>(std::min<int64_t>(boss.y + gap, VumiPlayer::kFieldMax));
        return;
    } else if (cheap && c >= kLastAimedEnd && c < kRoundStart) {
        // After its last fans it slides to where its round starts and waits there: where a hit
        // costs little, the ship waits under the point of the round's first frames already, so as
        // not to chase it across the field once it sets off.
        int32_t px = 0, py = 0;
        RoundPoint(kRoundStart + kRunUpLead, &px, &py);
        answer->waitX = px;
        answer->waitY = static_cast<int32_t>(std::min<int64_t>(py + kRoundBelow, VumiPlayer::kFieldMax));
        answer->settle = true;
        return;
    } else if (c >= kRoundStart && c < kRoundEnd) {
        // It rounds the centre on a path known ahead: lined up under the point where the shots
        // will meet it.
        int32_t px = 0, py = 0;
        RoundPoint(static_cast<int32_t>(c + std::max<int64_t>(lead, 0)), &px, &py);
        answer->waitX = px;
        if (cheap) {
            // Where a hit costs little, close under it all the way round, nearer than the room kept
            // around its body (32 px), at whose edge the ship then flies, where the whole volley
            // strikes it: moving with it, the ship leaves the stream it aims at the ship behind,
            // except while it climbs the left side, where a hit now and then is worth the damage.
            // The ship settles where it is to be each frame.
            answer->waitY =
                static_cast<int32_t>(std::min<int64_t>(boss.y + kRoundBelow, VumiPlayer::kFieldMax));
            answer->settle = true;
            answer->dangerDivisor *= kRoundHitScale;
        } else {
            // Elsewhere no higher than home, where the stream it aims at the ship would wall the
            // ship in inside its circle.
            answer->waitY =
                static_cast<int32_t>(std::clamp<int64_t>(boss.y + gap, kHomeY, VumiPlayer::kFieldMax));
        }
        return;
    } else {
        // Elsewhere it answers nothing the ship does, and its circle is small: the volley's outer
        // pair strikes it only from close below, where a hit costs little; where a hit costs much,
        // as far below as the inner pairs still strike it, with more room for its bullets.
        answer->waitY = static_cast<int32_t>(
            std::min<int64_t>(y + (cheap ? kCloseBelow : kFarBelow), VumiPlayer::kFieldMax));
        if (cheap) {
            // In its last loop it drifts slowly, and in its beam chase it steps slowly toward the
            // ship's column: the ship settles exactly at its place, which the end of a long move
            // would overshoot (in the beam it takes a hit now and then but deals the most damage
            // there, as long as the gauge has room for the hits).
            answer->settle = (c >= kLastLoopStart && c < kRoundStart) ||
                             (c >= kBeamStart && c < kBeamEnd && gauge < kBeamSettleGauge);
            // Its fans come aimed at the ship and pass close by it: where a hit costs little,
            // weighed still less, so that they do not push the ship out from below it.
            if (((c > kFirstFanStart && c < kOppositeStart) || (c >= kLastFanStart && c < kLastAimedEnd)) &&
                gauge < kRiskGauge)
                answer->dangerDivisor *= kFanHitScale;
            if (c >= kSpiralStart && c < kFirstFanStart && gauge < kSpiralGauge)
                answer->dangerDivisor *= kSpiralHitScale;
        }
        return;
    }
    answer->keepX = x;
    answer->keepY = y;
    answer->waitX = x + side;
    answer->waitY = static_cast<int32_t>(std::min<int64_t>(y + answer->keepOut + 200, VumiPlayer::kFieldMax));
}

// Mirage's bosses: how far below the boss the ship waits in each phase, in 1/100 px (0 where the
// usual gap serves). Close under it where its bullets leave room; farther where the rings and fans
// it aims at the ship need the room that distance opens between their bullets (the harder
// difficulties fire twice as many).
int64_t MirageGap(const PilotCircle& boss, int32_t age) {
    const bool hard = enemy::IsHard();
    if (boss.type == kObjMirageMidBoss) {
        using namespace mirage_mid_boss;
        const int32_t c = boss.counter;
        // Arrived, it holds its fire for a while: close in, and back off to the usual gap in time
        // for the fans.
        constexpr int32_t kBackOffFrames = 16;
        if (c >= kArrived && c < kFansStart - kBackOffFrames) return 4500;
        if (c >= kFansStart && c < kFansEnd) return 8000;
        // In its weave it drops its curtains 24 px either side of it: where a hit costs little,
        // close under it, between them, where every shot hits it.
        if (c >= kWeaveStart && c < kWeaveEnd && HitsAreCheap()) return 2000;
        if (c >= kFansEnd && c < kRingsStart) return 3200;
        if (c >= kRingsStart && c < kRingsEnd) return 3500;
        if (c >= kRingsEnd && c < kRepeat) return 8000;
        return 0;
    }
    using namespace mirage_boss;
    if (age >= kFountainStart && age < kFountainEnd) return 3500;
    // From the quiet frames before the stacked rings.
    if (age >= kTripleRingsEnd && age < kStackedRingsEnd) return hard ? 8000 : 3500;
    // Its fast rings, doubled on the harder difficulties, leave room close under it only on the
    // easier ones.
    if (age >= kSweepsEnd && age < kStreamsStart) return hard ? 0 : 3000;
    if (age >= kStreamsStart && age < kLoopEnd) return 2800;
    // Once the bullets are cleared, close in until the spirals begin.
    if (age >= kLastPhase && age < kLastPhase + kSpiralsStart) return 2800;
    if (age >= kLastPhase + kSpiralsStart) return hard ? 8000 : 4500;
    return 0;
}

// Boss 1020 goes by its age, which jumps where its counter does not.
void AnswerToMirageBoss(const PilotCircle& boss, const VumiPlayer& ship, int64_t lead, BossAnswer* answer) {
    // In the quiet frames before its weave, the ship moves this far to the side it will set off to
    // (where a hit costs little, weighing a predicted hit less: the last fans it aimed at the ship
    // still stream down between the ship and that side, and a ship that gives way to them misses
    // its setting off).
    constexpr int32_t kWeaveSetOff = 1500;
    // In its weave the short moves keep up with it without overshooting into its curtains.
    constexpr int64_t kWeaveMoveFrames = 5;
    // Its curtains leave its side 24 px out, going up from 8 px above its centre and down from 24 px
    // below it, so that each leaves a gap at the height it was dropped from: a ship farther to the
    // side than this is outside them and comes back in through that gap, 8 px below the centre.
    constexpr int32_t kWeaveLane = 2000;
    constexpr int32_t kCurtainGapBelow = 800;
    if (boss.type != kObjMirageMidBoss && boss.type != kObjMirageBoss) return;
    const int64_t gap = MirageGap(boss, boss.age);
    if (gap == 0) return;
    answer->waitX = boss.x + static_cast<int32_t>(std::clamp<int64_t>(boss.vx * lead, -3000, 3000));
    answer->waitY = static_cast<int32_t>(std::min<int64_t>(boss.y + gap, VumiPlayer::kFieldMax));
    if (boss.type != kObjMirageMidBoss) return;
    using namespace mirage_mid_boss;
    const bool cheap = HitsAreCheap();
    // In the quiet frames before its weave it stands still, then sets off rightward at full speed.
    if (boss.counter >= kFansEnd && boss.counter < kWeaveStart) {
        answer->waitX = boss.x + kWeaveSetOff;
        if (cheap) answer->dangerDivisor = CheapHitDivisor();
    }
    if (boss.counter >= kWeaveStart && boss.counter < kWeaveEnd && cheap) {
        answer->moveFrames = kWeaveMoveFrames;
        if (std::abs(ship.x - boss.x) > kWeaveLane) answer->waitY = boss.y + kCurtainGapBelow;
    }
}

// Boss 1035 stands where it came in, and is hit only at its gun point, the circle it fires from:
// close under it, where every shot of the volley hits, with short moves, which slip between the
// fans it aims at the ship and settle back under it; shorter still once its fans are over, to slip
// between the bullets of its rings, closer together. While it assembles it has no circle yet; its
// gun point will be below its place.
void AnswerToMebiusGunBoss(const PilotCircle& boss, BossAnswer* answer) {
    constexpr int32_t kGunGap = 4500;
    constexpr int64_t kFanMoveFrames = 5;
    constexpr int64_t kRingMoveFrames = 4;
    using namespace mebius_gun_boss;
    if (boss.type != kObjMebiusGunBoss) return;
    const int32_t gunY = boss.slot < 0 ? boss.y + kGunPointBelow : boss.y;
    answer->waitX = boss.x;
    answer->waitY = static_cast<int32_t>(std::min<int64_t>(gunY + kGunGap, VumiPlayer::kFieldMax));
    answer->moveFrames = boss.counter < kFansEnd ? kFanMoveFrames : kRingMoveFrames;
}

// The ring guardians of the last stage stand still and fire volleys from the eight pieces of their
// ring, in arms that sweep round and through the ship's place under them.
void AnswerToRingGuardian(const PilotCircle& boss, uint8_t shipType, BossAnswer* answer) {
    // 1042 turns its arms round with its counter: shorter moves slip between them where the long
    // ones run into the next.
    constexpr int64_t kArmMoveFrames = 5;
    // Where a hit costs little, a predicted hit weighs this many times less: the arms come by
    // again and again, and, weighed in full, a hit still 20 frames off drives the ship out from
    // under the guardian into the next arm, so that it drifts off for good; weighed so, only one
    // close at hand moves it, a short way.
    constexpr int64_t kArmHitScale = 32;
    if (boss.type != kObjGuardian1 && boss.type != kObjGuardian2 && boss.type != kObjGuardian3) return;
    if (boss.type == kObjGuardian3) answer->moveFrames = kArmMoveFrames;
    if (!HitsAreCheap()) return;
    answer->dangerDivisor = kArmHitScale;
    // Before its first volley it has no circle yet, and the last one seen may have been a smaller
    // boss's: the ship waits where its circle will want it, not closer, to back off once it fires.
    if (boss.slot < 0) {
        const int64_t r = ring_guardian::kRadius;
        const int64_t gap = std::max<int64_t>(FanReach(shipType, r) * 3 / 4, r + kBossGap);
        answer->waitY = static_cast<int32_t>(std::min<int64_t>(boss.y + gap, VumiPlayer::kFieldMax));
    }
}

// While boss 1035 assembles it has no circle yet.
bool ChargesForMebiusGunBoss(const PilotCircle& boss) {
    return boss.type == kObjMebiusGunBoss && boss.slot < 0;
}

// Arrows that close on (x, y), leaving a small dead zone; no fire.
std::set<std::string> ArrowsTo(const VumiPlayer& ship, int32_t x, int32_t y) {
    constexpr int32_t kDeadZone = 300;
    std::set<std::string> keys;
    if (ship.x > x + kDeadZone) keys.insert("Left");
    if (ship.x < x - kDeadZone) keys.insert("Right");
    if (ship.y > y + kDeadZone) keys.insert("Up");
    if (ship.y < y - kDeadZone) keys.insert("Down");
    return keys;
}

}  // namespace

std::set<std::string> AutoPilot::Steer(const VumiPlayer& ship, const VumiEnemy& pool, const VumiHits& hits) {
    ReadList(*hits.bulletList, pool, &bullets);
    ReadList(*hits.enemyList, pool, &enemies);

    const bool shielded = FinalFight(pool);
    if (goal == PilotGoal::Touch) {
        // Holding fire would shoot the boss down before the ship gets there.
        if (const EnemyRecord* boss = TouchableFinalBoss(pool)) {
            std::set<std::string> keys = ArrowsTo(ship, boss->x, boss->y);
            keys.insert("C");
            return keys;
        }
    }
    std::set<std::string> keys{"Z"};
    if (shielded) keys.insert("C");
    if (ship.state != kPlayerNormal && ship.state != kPlayerInvulnerable &&
        ship.state != kPlayerMaltheningWave)
        return keys;

    // A boss's body with room below it, the largest if there are several (on a tie, the one first in
    // the registry's list), comes before everything else.
    const PilotCircle* boss = nullptr;
    for (const PilotCircle& e : enemies) {
        if (!IsBossBody(e.type) || e.y < 0 || e.y > VumiPlayer::kFieldMax - 500 || e.x < 0 || e.x > 24000)
            continue;
        if (!boss || e.radius > boss->radius) boss = &e;
    }
    // A boss that has no circle this frame (warping, or out of the plane) is waited for where it
    // stands, as large as it was when last seen.
    PilotCircle unseen{};
    if (!boss) {
        for (int32_t i = 0; i < pool.Capacity(); ++i) {
            const EnemyRecord& r = pool.Record(i);
            if (!IsBossBody(r.type) || r.hp <= 0 || r.y < 0 || r.y > VumiPlayer::kFieldMax - 500 || r.x < 0 ||
                r.x > 24000)
                continue;
            unseen = CircleOf(r, r.x, r.y, lastBossRadius, -1);
            boss = &unseen;
            break;
        }
    } else {
        lastBossRadius = boss->radius;
    }
    // Boss 1035 cannot be hit while it assembles: the pilot holds its fire, which charges the laser
    // three times as fast, and spends the charge once the boss can be hit.
    const bool charging = boss && ChargesForMebiusGunBoss(*boss);
    if (charging) keys.erase("Z");
    // The final boss and boss 1030 are moved by setting their place, not by a speed: the speed is
    // read off the place in the frame before.
    int64_t bossVx = boss ? boss->vx : 0;
    if (boss && lastBossSeen && (shielded || boss->type == kObjMebiusBoss)) bossVx = boss->x - lastBossX;
    lastBossSeen = boss != nullptr;
    if (boss) lastBossX = boss->x;
    // Otherwise the enemy to line up under: the nearest one above the ship on the screen (on a
    // tie, the one first in the registry's list).
    int32_t targetX = 12000;
    int32_t targetY = kHomeY;
    BossAnswer answer;
    bool target = boss != nullptr;
    if (boss) {
        // Under the boss, as close as the whole volley hits, but never nearer than its body and a
        // margin to dodge in; leading it by the shots' flight.
        const int64_t reach = FanReach(ship.type, boss->radius);
        // Behind the wave no room is needed to dodge in.
        const int64_t gap =
            shielded ? reach * 3 / 4 : std::max<int64_t>(reach * 3 / 4, boss->radius + kBossGap);
        targetY = static_cast<int32_t>(std::min<int64_t>(boss->y + gap, VumiPlayer::kFieldMax));
        const int64_t flight = (ship.y - boss->y) / 1000;
        targetX = static_cast<int32_t>(boss->x + std::clamp<int64_t>(bossVx * flight, -3000, 3000));
        // A boss whose phases answer where the ship is, or leave it room, moves the wait.
        answer.waitX = targetX;
        answer.waitY = targetY;
        AnswerToMebiusBoss(*boss, ship, flight, gap, gauge, &answer);
        AnswerToMirageBoss(*boss, ship, flight, &answer);
        AnswerToMebiusGunBoss(*boss, &answer);
        AnswerToRingGuardian(*boss, ship.type, &answer);
        targetX = answer.waitX;
        targetY = answer.waitY;
    } else {
        int64_t best = 0;
        int32_t bestSlot = 0;
        for (const PilotCircle& e : enemies) {
            if (e.y < 0 || e.y > ship.y - 2000 || e.x < 0 || e.x > 24000) continue;
            const int64_t score = std::abs(e.x - ship.x) + (ship.y - e.y) / 2;
            if (!target || score < best || (score == best && e.slot < bestSlot)) {
                best = score;
                bestSlot = e.slot;
                targetX = e.x;
                target = true;
            }
        }
    }

    const int32_t step = ship.speedX;
    int64_t bestCost = 0;
    int32_t bestX = 0;
    int32_t bestY = 0;
    bool first = true;
    int64_t danger[kCandidates];
    // While the ship has no body after a hit, what would hit it then does not count (its last
    // frames left out, for room).
    const int64_t safe = ship.state == kPlayerInvulnerable
                             ? std::max(VumiPlayer::kInvulnerableFrames - 2 - ship.stateFrames, 0)
                             : 0;
    Danger(bullets, ship.x, ship.y, step, g_config.playerHitRadius, boss ? kBossNearCost : kNearCost, safe,
           answer.moveFrames, danger);
    if (answer.dangerDivisor > 1)
        for (int64_t& d : danger) d /= answer.dangerDivisor;
    // Inside the wave nothing can strike the ship.
    if (shielded)
        for (int i = 0; i < kCandidates; ++i)
            if (InsideWave(ship, i)) danger[i] = 0;
    for (int32_t i = 0; i < kCandidates; ++i) {
        const int32_t mx = CandidateX(i);
        const int32_t my = CandidateY(i);
        if (i > 0 && mx == 0 && my == 0) continue;
        int64_t cost = danger[i];
        // Where the move ends; behind the wave, where no move is needed to get away, only the next
        // frame's place, so that the ship can settle exactly where it wants to be.
        const int64_t moved = (shielded || answer.settle ? 1 : MoveFramesOf(i, answer.moveFrames)) * step;
        // The keys chosen now move the ship only after the move chosen a frame ago: settling, the
        // ship weighs the place that move leaves it at, or it circles round the place it wants.
        const int64_t fromX = answer.settle ? ship.x + lastMoveX * step : ship.x;
        const int64_t fromY = answer.settle ? ship.y + lastMoveY * step : ship.y;
        const int64_t sx =
            std::clamp<int64_t>(fromX + mx * moved, VumiPlayer::kFieldMin, VumiPlayer::kFieldMax);
        const int64_t sy =
            std::clamp<int64_t>(fromY + my * moved, VumiPlayer::kFieldMin, VumiPlayer::kFieldMax);
        // Per pixel: 20 towards a boss's line and as much to its distance; 4 towards an enemy
        // lined up under, 1 towards the middle; 5 towards home; above the ceiling 50 more.
        cost += std::abs(sx - targetX) / (boss ? 5 : target ? 25 : 100);
        cost += std::abs(sy - targetY) / (boss ? 5 : 20);
        // The upper field is where enemies come in and fire from: no place to be caught in.
        const int64_t ceiling = std::min<int64_t>(kCeiling, targetY);
        if (sy < ceiling) cost += (ceiling - sy) / 2;
        // Nor nearer than the boss's phase allows, now or at the move's end.
        if (answer.keepOut > 0) {
            const int64_t nx = ship.x + mx * step;
            const int64_t ny = ship.y + my * step;
            const int64_t keep2 = Square(answer.keepOut);
            if (Square(sx - answer.keepX) + Square(sy - answer.keepY) < keep2 ||
                Square(nx - answer.keepX) + Square(ny - answer.keepY) < keep2)
                cost += kKeepOutCost;
        }
        // Enemies are not to be rammed: keep clear of their bodies.
        for (const PilotCircle& e : enemies)
            if (Square(sx - e.x) + Square(sy - e.y) < Square(e.radius + kBodyClearance)) cost += 400;
        if (mx != lastMoveX || my != lastMoveY) cost += kTurnCost;
        if (first || cost < bestCost) {
            bestCost = cost;
            bestX = mx;
            bestY = my;
            first = false;
        }
    }
    lastMoveX = bestX;
    lastMoveY = bestY;
    if (bestX < 0) keys.insert("Left");
    if (bestX > 0) keys.insert("Right");
    if (bestY < 0) keys.insert("Up");
    if (bestY > 0) keys.insert("Down");

    // The laser, one at a time, while the charge left after it still feeds the volley's outer
    // shots.
    if (target && !charging && ship.weapon == kTracingLaser && ship.weaponCooldown == 0 &&
        ship.energy > ship.WeaponCost() + VumiPlayer::kFullVolleyAbove)
        keys.insert("X");
    return keys;
}

std::set<std::string> AutoPilot::KeysFor(const VumiWindow& window, int64_t n) {
    switch (window.state) {
        case kStateTitle:
            // A stored stage other than Origin is reached through the relogin command, one below.
            if (g_config.continueStage != 0 && window.title && window.title->state == kTitleMenu &&
                window.title->cursor < 1) {
                if (n % 2 == 0) return {"Down"};
                return {};
            }
            [[fallthrough]];
        case kStateLogin:
        case kStateChoice:
            // Every other frame a new press of Z: skips, chooses and enters.
            if (n % 2 == 0) return {"Z"};
            return {};
        case kStateStage: {
            const VumiManagement* m = window.management;
            if (!window.stage || !m || !m->player || !m->enemy || !m->hits) return {};
            gauge = m->gauge;
            return Steer(*m->player, *m->enemy, *m->hits);
        }
        default:
            return {};
    }
}

namespace {

// The boss body with the most hit points in the pool, or null.
const EnemyRecord* StrongestBoss(const VumiEnemy& pool) {
    const EnemyRecord* boss = nullptr;
    for (int32_t i = 0; i < pool.Capacity(); ++i) {
        const EnemyRecord& r = pool.Record(i);
        if (IsBossBody(r.type) && (!boss || r.maxHp > boss->maxHp)) boss = &r;
    }
    return boss;
}

}  // namespace

void AutoPilot::Trace(const VumiWindow& window) {
    if (!traceOpened) {
        traceOpened = true;
        if (const char* path = std::getenv("VUMI_PILOT_TRACE")) {
            trace.reset(std::fopen(path, "w"));
            if (trace)
                std::fprintf(trace.get(),
                             "run stage frame kills lines time reserve gauge boss hp shipx shipy "
                             "bossx bossy energy bosscounter bossstate\n");
        }
    }
    const VumiManagement* m = window.management;
    if (!trace || window.state != kStateStage || !window.stage || !m || !m->player || !m->enemy) return;
    const VumiStage& stage = *window.stage;
    const EnemyRecord* boss = StrongestBoss(*m->enemy);
    std::fprintf(trace.get(), "%lld %d %d %d %d %d %d %d %d %d %d %d %d %d %d %d %d\n",
                 static_cast<long long>(steps), stage.stageCode, stage.frame, stage.kills,
                 stage.schedule ? stage.schedule->spawnCount : 0, m->timeLeft, m->timeReserve, m->gauge,
                 boss ? boss->type : 0, boss ? boss->hp : 0, m->player->x, m->player->y, boss ? boss->x : 0,
                 boss ? boss->y : 0, m->player->energy, boss ? boss->counter : 0, boss ? boss->state : 0);
}

void AutoPilot::Step(const VumiWindow& window, uint32_t nowMs) {
    Trace(window);
    const std::set<std::string> want = KeysFor(window, steps++);
    for (const std::string& key : held)
        if (!want.count(key)) plat::headless::ScheduleKey(nowMs, KeyCode(key), false);
    for (const std::string& key : want)
        if (!held.count(key)) plat::headless::ScheduleKey(nowMs, KeyCode(key), true);
    held = want;
}

#include "tools/pilot.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "game/enemies/enemy.h"
#include "game/enemies/object_types.h"
#include "game/hits.h"
#include "game/management.h"
#include "game/player.h"
#include "game/stage.h"
#include "game/title.h"
#include "game/window.h"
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
constexpr int64_t kLookAhead = 24;    // frames of a bullet's path looked at
constexpr int64_t kMoveFrames = 8;    // a candidate moves this long, then holds still
constexpr int64_t kMargin = 500;      // room kept around a bullet beyond its circle
constexpr int64_t kReach = 14000;     // bullets farther than this now are left out
constexpr int32_t kHomeY = 19000;     // where the ship likes to fly
constexpr int32_t kHitCost = 100000;  // one frame of a predicted hit, scaled by how soon
constexpr int32_t kNearCost = 40;     // close passes, for room to spare
constexpr int32_t kTurnCost = 15;     // for changing the direction, against dithering

// Whether the circle a live record names in the list is this frame's. The registry empties its
// lists after the frame's tests but keeps the numbers: the entry is this frame's when it names
// the record back and stands where the record is.
bool NamesBack(const HitsRange& list, int32_t owner, const EnemyRecord& r) {
    const int32_t i = r.hitSlot;
    return i >= 0 && i < list.capacity && list.owner[i] == owner && list.x[i] == r.x && list.y[i] == r.y;
}

PilotCircle Circle(const HitsRange& list, const EnemyRecord& r) {
    return {r.x, r.y, r.vx, r.vy, r.ax, r.ay, list.radius[r.hitSlot], r.hitSlot};
}

// The circles the pool registered in the frame just run, bullets and enemies, found in one pass
// over the pool rather than over both lists' every entry. An entry names one owner, so each is
// found once; they come in the pool's order, and each keeps its slot for the registry's order.
void Registered(const VumiHits& hits, const VumiEnemy& pool, std::vector<PilotCircle>* bullets,
                std::vector<PilotCircle>* enemies) {
    bullets->clear();
    enemies->clear();
    for (int32_t owner = 0; owner < pool.Capacity(); ++owner) {
        const EnemyRecord& r = pool.Record(owner);
        if (r.type == kObjFree) continue;
        // Cubes are pickups, not threats.
        if (r.type == kObjCube || r.type == kObjSmallCube) continue;
        if (NamesBack(*hits.bulletList, owner, r)) bullets->push_back(Circle(*hits.bulletList, r));
        if (NamesBack(*hits.enemyList, owner, r)) enemies->push_back(Circle(*hits.enemyList, r));
    }
}

int64_t Square(int64_t v) {
    return v * v;
}

// The candidate moves, in the order they are tried: holding still, then the directions (on a
// tie the earlier wins).
constexpr int kCandidates = 9;
constexpr int32_t CandidateX(int i) {
    return i == 0 ? 0 : (i - 1) % 3 - 1;
}
constexpr int32_t CandidateY(int i) {
    return i == 0 ? 0 : (i - 1) / 3 - 1;
}

// How bad it is to make each candidate move from (px, py) with the given bullets about. The
// bullets' paths do not depend on the move, so each is followed once for all the candidates.
void Danger(const std::vector<PilotCircle>& bullets, int32_t px, int32_t py, int32_t step, int32_t shipRadius,
            int64_t (&cost)[kCandidates]) {
    // Where each candidate puts the ship after t frames, and the box round all of them.
    int64_t shipX[kLookAhead + 1][kCandidates], shipY[kLookAhead + 1][kCandidates];
    int64_t left[kLookAhead + 1], right[kLookAhead + 1], top[kLookAhead + 1], bottom[kLookAhead + 1];
    for (int64_t t = 1; t <= kLookAhead; ++t) {
        const int64_t moved = std::min(t, kMoveFrames) * step;
        for (int i = 0; i < kCandidates; ++i) {
            shipX[t][i] =
                std::clamp<int64_t>(px + CandidateX(i) * moved, VumiPlayer::kFieldMin, VumiPlayer::kFieldMax);
            shipY[t][i] =
                std::clamp<int64_t>(py + CandidateY(i) * moved, VumiPlayer::kFieldMin, VumiPlayer::kFieldMax);
        }
        left[t] = *std::min_element(shipX[t], shipX[t] + kCandidates);
        right[t] = *std::max_element(shipX[t], shipX[t] + kCandidates);
        top[t] = *std::min_element(shipY[t], shipY[t] + kCandidates);
        bottom[t] = *std::max_element(shipY[t], shipY[t] + kCandidates);
    }
    for (int64_t& c : cost) c = 0;
    for (const PilotCircle& b : bullets) {
        if (std::abs(b.x - px) > kReach || std::abs(b.y - py) > kReach) continue;
        const int64_t hit = b.radius + shipRadius + kMargin;
        const int64_t near = hit + 1500;
        for (int64_t t = 1; t <= kLookAhead; ++t) {
            const int64_t bx = b.x + b.vx * t + b.ax * t * (t + 1) / 2;
            const int64_t by = b.y + b.vy * t + b.ay * t * (t + 1) / 2;
            // No candidate comes nearer than the box does: a bullet that far away costs none.
            const int64_t outX = std::max({left[t] - bx, bx - right[t], int64_t{0}});
            const int64_t outY = std::max({top[t] - by, by - bottom[t], int64_t{0}});
            if (Square(outX) + Square(outY) >= near * near) continue;
            const int64_t hitCost = kHitCost * (kLookAhead + 1 - t) / kLookAhead;
            for (int i = 0; i < kCandidates; ++i) {
                const int64_t d2 = Square(shipX[t][i] - bx) + Square(shipY[t][i] - by);
                if (d2 < hit * hit) {
                    cost[i] += hitCost;
                } else if (d2 < near * near) {
                    cost[i] += kNearCost;
                }
            }
        }
    }
}

// The final boss while its last form can be touched, or null.
const EnemyRecord* TouchableFinalBoss(const VumiEnemy& pool) {
    for (int32_t i = 0; i < pool.Capacity(); ++i) {
        const EnemyRecord& r = pool.Record(i);
        if (r.type == kObjFinalBoss && r.counter > 30000 && r.counter <= 40000) return &r;
    }
    return nullptr;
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
    if (goal == PilotGoal::Touch) {
        // Holding fire would shoot the boss down before the ship gets there.
        if (const EnemyRecord* boss = TouchableFinalBoss(pool)) return ArrowsTo(ship, boss->x, boss->y);
    }
    std::set<std::string> keys{"Z"};
    if (ship.state != kPlayerNormal && ship.state != kPlayerInvulnerable) return keys;

    Registered(hits, pool, &bullets, &enemies);

    // The enemy to line up under: the nearest one above the ship on the screen (on a tie, the
    // one first in the registry's list).
    int32_t targetX = 12000;
    bool target = false;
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

    const int32_t step = ship.speedX;
    int64_t bestCost = 0;
    int32_t bestX = 0;
    int32_t bestY = 0;
    bool first = true;
    int64_t danger[kCandidates];
    Danger(bullets, ship.x, ship.y, step, g_config.playerHitRadius, danger);
    for (int32_t i = 0; i < kCandidates; ++i) {
        const int32_t mx = CandidateX(i);
        const int32_t my = CandidateY(i);
        if (i > 0 && mx == 0 && my == 0) continue;
        int64_t cost = danger[i];
        const int64_t moved = kMoveFrames * step;
        const int64_t sx =
            std::clamp<int64_t>(ship.x + mx * moved, VumiPlayer::kFieldMin, VumiPlayer::kFieldMax);
        const int64_t sy =
            std::clamp<int64_t>(ship.y + my * moved, VumiPlayer::kFieldMin, VumiPlayer::kFieldMax);
        // Per pixel: 4 towards the enemy lined up under, 1 towards the middle, 5 towards home.
        cost += std::abs(sx - targetX) / (target ? 25 : 100);
        cost += std::abs(sy - kHomeY) / 20;
        // Enemies are not to be rammed: keep clear of their bodies.
        for (const PilotCircle& e : enemies)
            if (Square(sx - e.x) + Square(sy - e.y) < Square(e.radius + 3000)) cost += 400;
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

    // The laser: once fully charged and with something to aim at, fire until the charge is spent.
    if (!firingLaser && ship.energy >= VumiPlayer::kEnergyMax && target) firingLaser = true;
    if (firingLaser && ship.energy < 40) firingLaser = false;
    if (firingLaser) keys.insert("X");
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
            return Steer(*m->player, *m->enemy, *m->hits);
        }
        default:
            return {};
    }
}

void AutoPilot::Step(const VumiWindow& window, uint32_t nowMs) {
    const std::set<std::string> want = KeysFor(window, steps++);
    for (const std::string& key : held)
        if (!want.count(key)) plat::headless::ScheduleKey(nowMs, KeyCode(key), false);
    for (const std::string& key : want)
        if (!held.count(key)) plat::headless::ScheduleKey(nowMs, KeyCode(key), true);
    held = want;
}

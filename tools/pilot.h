#pragma once
// A simple automatic pilot for the headless runner: it presses through the title (the login, or
// the relogin when a stage other than Origin is stored), the login ("AAA") and the selection,
// then flies the stage as a player would: it fires, keeps low, lines up under an enemy, closes in
// under a boss to where its whole fan hits, steers around the bullets it sees coming, and sends a
// laser whenever the charge stays above what the full fan needs. In the final boss's fight, where
// the Malthening Wave is free, it holds the wave, which shields the ship, and flies in closer. With
// the touch goal it flies into the final boss once the boss's last form allows the touch.
#include <cstdint>
#include <cstdio>
#include <memory>
#include <set>
#include <string>
#include <vector>

class VumiEnemy;
class VumiHits;
class VumiPlayer;
class VumiWindow;

enum class PilotGoal { Shoot, Touch };

// A circle the pool registered, with its record's motion; positions in 1/100 px.
struct PilotCircle {
    int32_t x, y, vx, vy, ax, ay, radius;
    int32_t slot;     // its index in the registry's list
    int32_t type;     // its record's type
    int32_t counter;  // its record's phase counter, state and age
    int32_t state;
    int32_t age;
};

class AutoPilot {
public:
    explicit AutoPilot(PilotGoal goal = PilotGoal::Shoot) : goal(goal) {}

    // Called after each game frame; the keys it changes apply from the next frame on. With
    // VUMI_PILOT_TRACE naming a file, every stage frame also writes one line there (stage, frame,
    // kills, spawn lines, time, reserve, gauge, the strongest boss and its hit points, the ship, the
    // boss's place, the energy, the boss's counter and state), to measure what the pilot achieves.
    void Step(const VumiWindow& window, uint32_t nowMs);

    // The keys the pilot wants down after game frame n (exposed for tests). Deterministic: the
    // same game state and history give the same keys, so a recording can be made again.
    std::set<std::string> KeysFor(const VumiWindow& window, int64_t n);

    // The stage keys for the ship among the circles the pool registered in the frame just run
    // (with the touch goal, the way into a final boss that can be touched).
    std::set<std::string> Steer(const VumiPlayer& ship, const VumiEnemy& pool, const VumiHits& hits);

    PilotGoal goal;
    // The damage gauge as last read (KeysFor reads it before it steers): some answers risk a hit
    // only while the gauge has room.
    int32_t gauge = 0;

private:
    void Trace(const VumiWindow& window);

    struct FileCloser {
        void operator()(std::FILE* f) const { std::fclose(f); }
    };
    std::unique_ptr<std::FILE, FileCloser> trace;
    bool traceOpened = false;
    std::set<std::string> held;
    // The frame's circles, rebuilt on every steered frame; kept for their storage.
    std::vector<PilotCircle> bullets;
    std::vector<PilotCircle> enemies;
    int64_t steps = 0;
    int32_t lastMoveX = 0;  // -1, 0 or 1: the last chosen direction, kept unless another is better
    int32_t lastMoveY = 0;
    int32_t lastBossRadius = 2000;  // the circle of the boss last seen, 1/100 px
    int32_t lastBossX = 0;          // where the boss stood in the frame before, when seen there
    bool lastBossSeen = false;
};

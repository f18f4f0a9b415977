#pragma once
// A simple automatic pilot for the headless runner: it presses through the title (the login, or
// the relogin when a stage other than Origin is stored), the login ("AAA") and the selection,
// then flies the stage as a player would: it fires, keeps low, lines up under an enemy, steers
// around the bullets it sees coming, and spends the laser's charge in bursts. With the touch
// goal it flies into the final boss once the boss's last form allows the touch.
#include <cstdint>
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
    int32_t slot;  // its index in the registry's list
};

class AutoPilot {
public:
    explicit AutoPilot(PilotGoal goal = PilotGoal::Shoot) : goal(goal) {}

    // Called after each game frame; the keys it changes apply from the next frame on.
    void Step(const VumiWindow& window, uint32_t nowMs);

    // The keys the pilot wants down after game frame n (exposed for tests). Deterministic: the
    // same game state and history give the same keys, so a recording can be made again.
    std::set<std::string> KeysFor(const VumiWindow& window, int64_t n);

    // The stage keys for the ship among the circles the pool registered in the frame just run
    // (with the touch goal, the way into a final boss that can be touched).
    std::set<std::string> Steer(const VumiPlayer& ship, const VumiEnemy& pool, const VumiHits& hits);

    PilotGoal goal;

private:
    std::set<std::string> held;
    // The frame's circles, rebuilt on every steered frame; kept for their storage.
    std::vector<PilotCircle> bullets;
    std::vector<PilotCircle> enemies;
    int64_t steps = 0;
    int32_t lastMoveX = 0;  // -1, 0 or 1: the last chosen direction, kept unless another is better
    int32_t lastMoveY = 0;
    bool firingLaser = false;
};

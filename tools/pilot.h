#pragma once
// A simple automatic pilot for the headless runner: it presses through the title (the login, or
// the relogin when a stage other than Origin is stored), the login ("AAA") and the selection,
// then fires and weaves through the stage. With the touch goal it flies into the final boss
// once the boss's last form allows the touch.
#include <cstdint>
#include <set>
#include <string>

class VumiWindow;

enum class PilotGoal { Sweep, Touch };

class AutoPilot {
public:
    explicit AutoPilot(PilotGoal goal = PilotGoal::Sweep) : goal(goal) {}

    // Called after each game frame; the keys it changes apply from the next frame on.
    void Step(const VumiWindow& window, uint32_t nowMs);

    // The keys the pilot wants down after game frame n in the given state (exposed for tests).
    static std::set<std::string> KeysFor(const VumiWindow& window, int64_t n,
                                         PilotGoal goal = PilotGoal::Sweep);

    PilotGoal goal;

private:
    std::set<std::string> held;
    int64_t steps = 0;
};

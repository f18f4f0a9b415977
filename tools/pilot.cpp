#include "tools/pilot.h"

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

}  // namespace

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
            if (!window.stage) return {};
            std::set<std::string> keys{"Z"};
            // Sweep across the field: left, rest, right, rest; a little up and down on the way.
            const int32_t f = window.stage->frame;
            switch ((f / 45) % 4) {
                case 0:
                    keys.insert("Left");
                    break;
                case 2:
                    keys.insert("Right");
                    break;
                default:
                    break;
            }
            if ((f / 120) % 3 == 1) keys.insert((f / 360) % 2 ? "Down" : "Up");
            return keys;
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

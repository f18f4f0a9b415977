#include "tools/pilot.h"

#include "game/enemies/enemy.h"
#include "game/enemies/object_types.h"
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

// The final boss while its last form can be touched, or null.
const EnemyRecord* TouchableFinalBoss(const VumiStage& stage) {
    if (!stage.enemy) return nullptr;
    for (int32_t i = 0; i < stage.enemy->Capacity(); ++i) {
        const EnemyRecord& r = stage.enemy->Record(i);
        if (r.type == kObjFinalBoss && r.counter > 30000 && r.counter <= 40000) return &r;
    }
    return nullptr;
}

// A boss body that can still be shot, or null.
const EnemyRecord* LivingBoss(const VumiStage& stage) {
    if (!stage.enemy) return nullptr;
    for (int32_t i = 0; i < stage.enemy->Capacity(); ++i) {
        const EnemyRecord& r = stage.enemy->Record(i);
        switch (r.type) {
            case kObjOriginBoss:
            case kObjChaosBoss:
            case kObjMirageBoss:
            case kObjMirageMidBoss:
            case kObjMebiusBoss:
            case kObjMebiusGunBoss:
            case kObjGuardian1:
            case kObjGuardian2:
            case kObjGuardian3:
            case kObjEschatologyBoss:
            case kObjFinalBoss:
            case kObjRoamBoss:
                if (r.hp > 0) return &r;
                break;
            default:
                break;
        }
    }
    return nullptr;
}

// Arrows that close on (x, y), leaving a small dead zone.
void SteerTo(const VumiPlayer& ship, int32_t x, int32_t y, std::set<std::string>* keys) {
    constexpr int32_t kDeadZone = 300;
    if (ship.x > x + kDeadZone) keys->insert("Left");
    if (ship.x < x - kDeadZone) keys->insert("Right");
    if (ship.y > y + kDeadZone) keys->insert("Up");
    if (ship.y < y - kDeadZone) keys->insert("Down");
}

}  // namespace

std::set<std::string> AutoPilot::KeysFor(const VumiWindow& window, int64_t n, PilotGoal goal) {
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
            if (goal == PilotGoal::Touch && window.stage->player) {
                if (const EnemyRecord* boss = TouchableFinalBoss(*window.stage)) {
                    // Holding fire would shoot the boss down before the ship gets there.
                    keys.clear();
                    SteerTo(*window.stage->player, boss->x, boss->y, &keys);
                    return keys;
                }
            }
            // Under a boss the pilot keeps below it and fires up at it; its height stays put.
            if (window.stage->player) {
                if (const EnemyRecord* boss = LivingBoss(*window.stage)) {
                    const VumiPlayer& ship = *window.stage->player;
                    SteerTo(ship, boss->x, ship.y, &keys);
                    if (ship.y < boss->y + 6000) keys.insert("Down");
                    return keys;
                }
            }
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
    const std::set<std::string> want = KeysFor(window, steps++, goal);
    for (const std::string& key : held)
        if (!want.count(key)) plat::headless::ScheduleKey(nowMs, KeyCode(key), false);
    for (const std::string& key : want)
        if (!held.count(key)) plat::headless::ScheduleKey(nowMs, KeyCode(key), true);
    held = want;
}

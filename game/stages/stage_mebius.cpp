// Mebius, the fourth stage: the grid of lines rushing past, the dimension picture, then boss 1030.
#include "game/enemies/enemy.h"
#include "game/enemies/object_types.h"
#include "game/services/backgrounds.h"
#include "game/services/bg_scroll.h"
#include "game/services/console.h"
#include "game/services/logo.h"
#include "game/services/sound.h"
#include "game/ship/player.h"
#include "game/stages/stage.h"

namespace {

constexpr int32_t kScheduleEnd = 10000;

constexpr ConsoleText kDimensionLines[] = {
    {"Image Loading...", 40},
    {" - /usr/img/dimension", 5},
    {"Complete.", 20},
};

constexpr ConsoleText kAnalysis[] = {
    {"% /bin/sh Analyzer", 30},
    {"Deamon Analyze.....", 0},
    {".....", 10},
    {".....", 10},
    {"Analyze done.", 0},
    {"<AnalyzingData>", 0},
    {"  Codename      :H.D.D.", 0},
    {"  ProgramType   :Moniter", 0},
    {"  ProgramSize   :2862MBytes", 0},
    {"  threatening Lv:8", 40},
    {"  ...over.", 20},
    {"  Keep it cool.", 0},
};

}  // namespace

int32_t VumiStage::RunMebius(Orlix::ORLIX* /*surface*/) {
    VumiBGScroll* grid = Scroll();
    switch (frame) {
        case 0:
            StageStart(false);
            Network()->SetMode(2);
            grid->SetKind(7);
            grid->vx = 160;
            grid->vy = 80;
            grid->vz = 0;
            sound->PlayBgm(9);
            break;
        case 40:
            logo->state = kLogoBannerMebius;
            logo->frame = 0;
            break;
        case 2400:
            // Added behind whatever is still waiting in the console.
            g_console.AddLines(kDimensionLines);
            grid->SetKind(8);
            break;
        case kScheduleEnd:
            logo->state = kLogoBossWarning;
            logo->frame = 0;
            sound->PlaySe(3, 0);
            g_console.ClearQueue();
            g_console.AddLines(kAnalysis);
            break;
        case 10180:
            enemy->AddBoss(player->x, player->y, kObjMebiusBoss, 0);
            break;
        case 10200:
            sound->PlayBgm(8);
            break;
        default:
            break;
    }

    // Two rushes: into the dimension, and toward the boss.
    if (frame >= 2200 && frame <= 2399) grid->vz = 2 * (frame - 2200);
    if (frame >= kScheduleEnd && frame <= 10199) {
        const int32_t t = frame - kScheduleEnd;
        grid->vz = 2 * t + 200;
        grid->vy = t + 80;
        grid->vx = t + 160;
    }

    ScheduleSpawns(kScheduleEnd);

    // The boss's end comes after the time-out and wins over it.
    return BossFirstFrameEnd();
}

// Mirage, the third stage: the falling scenery, the burst of leaves, then boss 1020.
#include "game/enemies/enemy.h"
#include "game/enemies/object_types.h"
#include "game/services/backgrounds.h"
#include "game/services/bg_scroll.h"
#include "game/services/console.h"
#include "game/services/logo.h"
#include "game/services/random.h"
#include "game/services/sound.h"
#include "game/ship/player.h"
#include "game/stages/stage.h"

namespace {

constexpr int32_t kScheduleEnd = 8000;
constexpr int32_t kBossFrame = 7200;

constexpr ConsoleText kGroundLines[] = {
    {"Image Loading...", 40},  {" - /usr/img/ground", 10}, {" - /usr/img/tree1", 10},
    {" - /usr/img/tree2", 10}, {" - /usr/img/leaves", 10}, {"Complete...", 20},
};

constexpr ConsoleText kAnalysis[] = {
    {"% /bin/sh Analyzer", 30},
    {"Deamon Analyze.....", 0},
    {".....", 10},
    {".....", 10},
    {"Analyze done.", 0},
    {"<AnalyzingData>", 0},
    {"  Codename      :F.D.D.", 0},
    {"  ProgramType   :Firewall", 0},
    {"  ProgramSize   :2662MBytes", 0},
    {"  threatening Lv:6", 40},
    {"  ...over.", 20},
    {"  Keep it cool.", 0},
};

// One leaf of the burst, thrown from the upper middle toward the lower left.
EnemyRecord Leaf() {
    EnemyRecord r{};
    r.type = kObjDriftingScenery;
    r.x = 10000 + 100 * RandomBelow(240);
    r.y = 0;
    r.z = 12000 + 100 * RandomBelow(120);
    const int32_t a = RandomBelow(128);
    r.vx = -3 * TableSin(a) - 100;
    const int32_t b = 64 + RandomBelow(64);
    r.vy = 4 * TableSin(b) + 100;
    r.vz = 100;
    r.state = RandomBelow(3);
    r.angle = RandomBelow(256);
    return r;
}

// Scenery falling past the plane in the stage's first part.
EnemyRecord Debris() {
    EnemyRecord r = FallingPastThePlane(kObjScenery);
    r.state = RandomBelow(3);
    return r;
}

}  // namespace

int32_t VumiStage::RunMirage(Orlix::ORLIX* /*surface*/) {
    switch (frame) {
        case 0:
            StageStart(false);
            Network()->SetMode(2);
            Scroll()->SetKind(4);
            Scroll()->vy = 80;
            sound->PlayBgm(7);
            break;
        case 40:
            logo->state = kLogoBannerMirage;
            logo->frame = 0;
            break;
        case 5600:
            g_console.ClearQueue();
            g_console.AddLines(kGroundLines);
            Scroll()->SetKind(6);
            break;
        case 7000:
            logo->state = kLogoBossWarning;
            logo->frame = 0;
            sound->PlaySe(3, 0);
            g_console.ClearQueue();
            g_console.AddLines(kAnalysis);
            break;
        case kBossFrame:
            enemy->AddBoss(player->x, player->y, kObjMirageBoss, 0);
            break;
        case 7300:
            sound->PlayBgm(8);
            break;
        default:
            break;
    }

    // The ground stands still as the boss arrives, then speeds up to 595.
    if (frame >= kBossFrame && frame <= 7319) Scroll()->vy = 5 * frame - 36000;

    if (frame >= 5600 && frame <= 5719 && frame % 5 == 0) {
        for (int32_t k = 0; k < 8; ++k) enemy->AddRecord(Leaf());
    }

    ScheduleSpawns(kScheduleEnd);

    if (frame >= 0 && frame <= 1999 && frame % 10 == 0) enemy->AddRecord(Debris());

    // The boss's end comes after the time-out and wins over it.
    return BossFirstFrameEnd();
}

// Origin, the first stage: the tunnel, the schedule until the warning, then boss 1000.
#include "game/enemies/enemy.h"
#include "game/enemies/object_types.h"
#include "game/patterns.h"
#include "game/services/backgrounds.h"
#include "game/services/console.h"
#include "game/services/logo.h"
#include "game/services/sound.h"
#include "game/ship/player.h"
#include "game/stages/stage.h"

namespace {

// Spawning stops here: ScheduleSpawns works while 0 < frame < limit, so frame 2199 is the last
// that can spawn, and 200 frames of warning remain before the boss at 2400.
constexpr int32_t kScheduleEnd = 2200;
constexpr int32_t kBossFrame = 2400;

constexpr ConsoleText kArrival[] = {
    {"Transferring...", 10}, {"....", 10},      {"....", 10},
    {" Warning!", 20},       {" Warning!", 20}, {"  ROBOTS is approaching.", 20},
    {"  Hacking Start.", 0},
};

constexpr ConsoleText kAnalysis[] = {
    {"% /bin/sh Analyzer", 30},
    {"Deamon Analyze.....", 0},
    {".....", 0},
    {".....", 0},
    {"Analyze done.", 0},
    {"<AnalyzingData>", 0},
    {"  Codename      :Celtic Moon", 0},
    {"  ProgramType   :ROBOTS", 0},
    {"  ProgramSize   :1863MBytes", 0},
    {"  threatening Lv:2", 40},
    {"  ...over.", 20},
    {"  Keep it cool.", 0},
};

}  // namespace

int32_t VumiStage::RunOrigin(Orlix::ORLIX* /*surface*/) {
    switch (frame) {
        case 0:
            // Goes first because it empties the pool and registry, which would discard anything
            // added earlier in this frame.
            StageStart(true);
            tunnel->velX = 0;
            tunnel->velY = 100;
            tunnel->pattern = kPatOriginTunnel;
            tunnel->mode = 0;
            sound->PlayBgm(1);
            // AddLines queues behind waiting text, so the queue is emptied first.
            g_console.ClearQueue();
            g_console.AddLines(kArrival);
            break;
        case 50:
            // Stays set until frame 120 clears it, so the tunnel runs 70 times with it, on frames
            // 50 to 119.
            tunnel->accY = -6;
            logo->state = kLogoBannerOrigin;
            logo->frame = 0;
            break;
        case 120:
            tunnel->accY = 0;
            break;
        case kScheduleEnd:
            logo->state = kLogoBossWarning;
            logo->frame = 0;
            sound->PlaySe(3, 0);
            g_console.ClearQueue();
            g_console.AddLines(kAnalysis);
            break;
        default:
            break;
    }
    ScheduleSpawns(kScheduleEnd);
    if (frame == kBossFrame) {
        enemy->AddBoss(player->x, player->y, kObjOriginBoss, 0);
        sound->PlayBgm(2);
    }
    PoolFrame();
    // Needs the frameResult that PoolFrame has just filled; gives 1 once the boss fight is over.
    const int32_t result = PressureStep();
    WaveCost();
    InputStep();
    logo->Run();
    tunnel->Run();
    // Tested last so that a time-out wins: a result of 1 from the boss's end becomes 2.
    return TimeOverTest(result);
}

// Chaos, the second stage: the storm with its weather, the cloud layers, then boss 1010.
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

constexpr int32_t kScheduleEnd = 5000;

constexpr ConsoleText kCloudLines[] = {
    {"Image Loading...", 40},    {" - /usr/img/cloud1", 10}, {" - /usr/img/cloud2", 10},
    {" - /usr/img/thunder", 10}, {"Complete.", 20},
};

constexpr ConsoleText kAnalysis[] = {
    {"% /bin/sh Analyzer", 30},
    {"Deamon Analyze.....", 0},
    {".....", 10},
    {".....", 10},
    {"Analyze done.", 0},
    {"<AnalyzingData>", 0},
    {"  Codename      :O.E.M.", 0},
    {"  ProgramType   :Firewall", 0},
    {"  ProgramSize   :2452MBytes", 0},
    {"  threatening Lv:4", 40},
    {"  ...over.", 20},
    {"  Keep it cool.", 0},
};

// Lightning on the right side of the storm or its mirror on the left.
EnemyRecord Flash(int32_t type) {
    EnemyRecord r{};
    r.type = type;
    const int32_t dx = RandomBelow(2000);
    r.x = type == kObjLightningRight ? 17000 + dx : 5000 - dx;
    r.y = RandomBelow(28000) - 4000;
    r.z = 11000 + RandomBelow(4000);
    r.state = RandomBelow(4);
    return r;
}

// Rain falling past the plane.
EnemyRecord Rain() {
    EnemyRecord r = FallingPastThePlane(kObjRain);
    r.state = 4 + 2 * RandomBelow(2);
    return r;
}

// Rain rushing toward the viewer while the stage climbs out of the storm.
EnemyRecord Squall() {
    EnemyRecord r{};
    r.type = kObjRain;
    r.x = RandomBelow(24000);
    r.y = RandomBelow(8000) - 2000;
    r.z = 10000;
    r.vy = 400 + RandomBelow(2000);
    r.vz = 400 + RandomBelow(1000);
    r.state = 4 + 2 * RandomBelow(2);
    return r;
}

}  // namespace

int32_t VumiStage::RunChaos(Orlix::ORLIX* /*surface*/) {
    switch (frame) {
        case 0:
            StageStart(false);
            Network()->SetMode(2);
            Scroll()->SetKind(3);
            sound->PlayBgm(4);
            break;
        case 40:
            logo->state = kLogoBannerChaos;
            logo->frame = 0;
            break;
        case 1200:
            cloud->mode = 1;
            g_console.ClearQueue();
            g_console.AddLines(kCloudLines);
            break;
        case 3200:
            Scroll()->vy = 400;
            cloud->mode = 3;
            break;
        case 4760:
            logo->state = kLogoBossWarning;
            logo->frame = 0;
            sound->PlaySe(3, 0);
            g_console.ClearQueue();
            g_console.AddLines(kAnalysis);
            break;
        case kScheduleEnd:
            enemy->AddBoss(player->x, player->y, kObjChaosBoss, 0);
            sound->PlayBgm(2);
            break;
        default:
            break;
    }

    // The weather: each chance is drawn before the values of its own record.
    if (frame >= 1400 && frame <= 2999) {
        if (RandomBelow(120) < 5) enemy->AddRecord(Flash(kObjLightningRight));
        if (RandomBelow(120) < 5) enemy->AddRecord(Flash(kObjLightningLeft));
    }
    if (frame >= 0 && frame <= 2999 && frame % 20 == 0) enemy->AddRecord(Rain());
    if (frame >= 3000 && frame <= 3199) {
        if (frame % 10 == 0) enemy->AddRecord(Squall());
        if (frame % 20 == 0) {
            EnemyRecord gust{};
            gust.type = kObjGust;
            gust.x = 12000;
            gust.y = 12000;
            gust.z = 10000;
            gust.vy = 50;
            gust.vz = 600;
            gust.state = 2;
            enemy->AddRecord(gust);
        }
    }

    ScheduleSpawns(kScheduleEnd);

    // The vortex circles the field centre once every 256 frames.
    VumiNetworkConnection* vortex = Network();
    const int32_t i = frame & 255;
    vortex->centreX = 120 + TableCos(i) / 8;
    vortex->centreY = 120 + TableSin(i) / 8;

    PoolFrame();
    int32_t result = PressureStep();
    vortex->Run();
    WaveCost();
    logo->Run();
    scroll->Run();
    cloud->Run();
    // The time-out comes after the boss's end and wins over it.
    result = TimeOverTest(result);
    InputStep();
    return result;
}

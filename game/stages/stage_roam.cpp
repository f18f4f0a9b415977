// Roam, where a run goes after its link is lost: the tunnel, chains of light, no time limit, and
// an end after 2280 frames.
#include "game/enemies/enemy.h"
#include "game/enemies/object_types.h"
#include "game/patterns.h"
#include "game/services/backgrounds.h"
#include "game/services/console.h"
#include "game/services/draw.h"
#include "game/services/logo.h"
#include "game/services/random.h"
#include "game/services/sound.h"
#include "game/stages/stage.h"

namespace {

constexpr int32_t kScheduleEnd = 1600;
constexpr int32_t kEndFrame = 2280;

constexpr ConsoleText kLostLines[] = {
    {"....", 0},
    {"....", 0},
    {"hostServer:Connecting lost", 0},
};

constexpr ConsoleText kLinkLines[] = {
    {"M.L.S.>Connect Malthening-Link System.", 0},
    {"....", 40},
    {"....", 40},
    {"....", 40},
    {"....", 40},
    {" Error:Connection time out.", 0},
};

// The head of a chain of five links rising from below the field.
EnemyRecord Chain() {
    EnemyRecord r{};
    r.type = kObjChain;
    r.x = RandomBelow(24000);
    r.y = 30000;
    r.z = 17200;
    r.vy = -100;
    r.vz = 40;
    r.ax = r.x;
    r.ay = 30000;
    r.az = 17200;
    r.angle = RandomBelow(256);
    return r;
}

}  // namespace

int32_t VumiStage::RunRoam(Orlix::ORLIX* /*surface*/) {
    const int32_t f = frame;
    int32_t result = kScriptGoesOn;
    if (f == 0) {
        StageStart(false);
        tunnel->velX = 0;
        tunnel->velY = 300;
        tunnel->accY = 0;
        tunnel->mode = 4;
        tunnel->pattern = pat_roam::kPatTunnel;
        sound->PlayBgm(6);
    }
    // Frame 0 runs the events of frame 1 as well: the lines are emptied and added twice.
    if (f == 0 || f == 1) {
        g_console.ClearQueue();
        g_console.AddLines(kLostLines);
        kills = 0;
        cubes = 0;
    }
    switch (f) {
        case 40:
            g_console.AddLines(kLinkLines);
            logo->state = kLogoBannerRoam;
            logo->frame = 0;
            break;
        case kScheduleEnd:
            tunnel->mode = 4;
            tunnel->velY = 600;
            tunnel->pattern = pat_roam::kPatTunnelLate;
            break;
        case 2000:
            logo->state = kLogoRoamClosing;
            logo->frame = 0;
            break;
        case kEndFrame:
            result = kScriptStageOver;
            break;
        default:
            break;
    }

    ScheduleSpawns(kScheduleEnd);

    // White fades: out of the disconnection, and again as the tunnel speeds up.
    if (f < 80) {
        draw->PutCenteredRop(120, 120, kPatLightBeam, (80 - f) / 10, 512);
    } else {
        if (f >= 1600 && f <= 1679) draw->PutCenteredRop(120, 120, kPatLightBeam, (1679 - f) / 10, 512);
        if (f % 15 == 0) enemy->AddRecord(Chain());
    }

    PoolFrame();
    if (BossFightOver()) result = kScriptStageOver;
    WaveCost();
    tunnel->Run();
    InputStep();
    logo->Run();
    return result;
}

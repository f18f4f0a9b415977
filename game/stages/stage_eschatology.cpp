// Eschatology, the last stage: the scenery changes as its three key groups fall, boss 1045, then
// the final boss 1050. Each way the stage can end moves the frame number to an end frame of its own,
// and the frame on which the script returns 1 chooses the ending.
#include "game/enemies/enemy.h"
#include "game/enemies/object_types.h"
#include "game/services/backgrounds.h"
#include "game/services/bg_scroll.h"
#include "game/services/console.h"
#include "game/services/flag_class.h"
#include "game/services/logo.h"
#include "game/services/sound.h"
#include "game/ship/player.h"
#include "game/stages/stage.h"
#include "settings/config.h"

namespace {

constexpr int32_t kScheduleEnd = 7200;
constexpr int32_t kFirstBossOver = 39390;  // also where the Malthening Wave stops costing
constexpr int32_t kFinalBossDestroyed = 79600;
constexpr int32_t kFinalBossOtherEnd = 99600;
constexpr int32_t kGroupChangeFrames = 200;

// The jump that leads onto a timeline frame: frames from a fight's end frame on are reached only
// through that fight's end, 0 for the frames the stage counts to from its start.
int32_t RoadOf(int32_t f) {
    if (f >= kFinalBossOtherEnd) return kFinalBossOtherEnd;
    if (f >= kFinalBossDestroyed) return kFinalBossDestroyed;
    if (f >= kFirstBossOver) return kFirstBossOver;
    return 0;
}

constexpr ConsoleText kMoonLines[] = {
    {"Image Loading...", 40},
    {" - /usr/img/moon", 5},
    {"Complete.", 20},
};

constexpr ConsoleText kAnalysis[] = {
    {"% /bin/sh Analyzer", 30},
    {"Deamon Analyze.....", 0},
    {".....", 10},
    {".....", 10},
    {"Analyze done.", 0},
    {" --Warning Lv 2", 0},
    {"<AnalyzingData>", 0},
    {"  Codename      :ZIV-MALTHEN", 0},
    {"  ProgramType   :known", 0},
    {"  ProgramSize   :known", 0},
    {"  threatening Lv:??", 40},
    {"  ...over.", 20},
    {"  Keep it cool.", 0},
};

constexpr ConsoleText kFinalAnalysis[] = {
    {"% /bin/sh Analyzer", 30},
    {"Deamon Analyze.....", 0},
    {".....", 10},
    {".....", 10},
    {"Analyze done.", 0},
    {" --Warning Lv. 2", 0},
    {"<AnalyzingData>", 0},
    {"  Codename      :", 0},
    {"  ProgramType   :known", 0},
    {"  ProgramSize   :known", 0},
    {"  threatening Lv:??", 40},
    {"  ...over.", 20},
};

constexpr ConsoleText kGroup1Lines[] = {
    {"Image Loading...", 40},
    {" - /usr/img/web", 20},
    {"Complete.", 20},
};

constexpr ConsoleText kGroup2Lines[] = {
    {"Image Loading...", 40},
    {" - /usr/img/moon", 10},
    {"Complete.", 20},
};

constexpr ConsoleText kGroup3Lines[] = {
    {"Image Loading...", 40},
    {" - /usr/img/moon", 5},
    {" - /usr/img/webscreen", 20},
    {"Complete.", 20},
};

}  // namespace

int32_t VumiStage::RunEschatology(Orlix::ORLIX* /*surface*/) {
    const int32_t f = frame;
    VumiBGScroll* back = Scroll();
    int32_t result = kScriptGoesOn;
    if (f == 0) fightEndFrame = 0;
    // A boss fight that lasts until its frame number counts onto a later road goes on: no lead-in,
    // no second boss, no ending.
    switch (RoadOf(f) == fightEndFrame ? f : -1) {
        case 0:
            StageStart(false);
            Network()->SetMode(2);
            back->SetKind(15);
            back->vx = 0;
            back->vy = 80;
            back->vz = 0;
            sound->PlayBgm(10);
            g_console.AddLines(kMoonLines);
            break;
        case 40:
            logo->state = kLogoBannerEschatology;
            logo->frame = 0;
            break;
        case kScheduleEnd:
            logo->state = kLogoBossWarning;
            logo->frame = 0;
            sound->PlaySe(3, 0);
            g_console.ClearQueue();
            g_console.AddLines(kAnalysis);
            break;
        case 7300:
            sound->PlayBgm(11);
            break;
        case 7440:
            enemy->AddBoss(player->x, player->y, kObjEschatologyBoss, 0);
            break;
        case 39400:
            back->SetKind(12);
            back->fade = 160;
            back->fadeLength = 160;
            break;
        case 39700:
            // The easy settings end after the first boss.
            if (g_config.difficult < 2) {
                Network()->SetMode(1);
                result = kScriptStageOver;
            } else {
                logo->state = kLogoFinalLeadIn;
                logo->frame = 0;
            }
            break;
        case 39950:
            sound->PlayBgm(13);
            back->SetKind(14);
            back->fade = 240;
            back->fadeLength = 240;
            break;
        case 40000:
            enemy->AddBoss(player->x, player->y, kObjFinalBoss, 0);
            g_console.ClearQueue();
            g_console.AddLines(kFinalAnalysis);
            break;
        case 80000:
        case 100000:
            result = kScriptStageOver;
            break;
        default:
            break;
    }

    ScheduleSpawns(kScheduleEnd);

    // A key group wiped out 200 frames ago reloads the scenery; a group never seen stays at -1.
    for (int32_t g = 1; g <= 3; ++g) {
        if (flags->GetCount(g) != 0 || flags->GetClearedFrames(g) != kGroupChangeFrames) continue;
        g_console.ClearQueue();
        if (g == 1) {
            g_console.AddLines(kGroup1Lines);
            back->SetKind(16);
        } else if (g == 2) {
            g_console.AddLines(kGroup2Lines);
            back->SetKind(17);
        } else {
            g_console.AddLines(kGroup3Lines);
            back->SetKind(18);
            back->spinX = 5;
            back->spinY = 3;
        }
    }

    result = TimeOverTest(result);
    PoolFrame();
    // The end of a boss fight moves the frame number on; the result stays as it is.
    if (BossFightOver()) {
        const int32_t p = frameResult.pressure;
        sound->StopBgm(-1);
        if (p >= -500) {
            frame = kFirstBossOver;
        } else if (p >= -1000) {
            frame = kFinalBossDestroyed;
        } else {
            enemy->CancelBullets();
            frame = kFinalBossOtherEnd;
        }
        fightEndFrame = frame;
    }
    if (f < kFirstBossOver) WaveCost();
    network->Run();
    scroll->Run();
    InputStep();
    logo->Run();
    return result;
}

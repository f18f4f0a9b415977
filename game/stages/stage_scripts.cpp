// The steps every stage script is made of.
#include "game/enemies/enemy.h"
#include "game/enemies/schedule.h"
#include "game/services/backgrounds.h"
#include "game/services/control.h"
#include "game/services/flag_class.h"
#include "game/services/hits.h"
#include "game/services/logo.h"
#include "game/services/random.h"
#include "game/services/ranking.h"
#include "game/ship/player.h"
#include "game/stages/stage.h"
#include "settings/config.h"

void VumiStage::StageStart(bool withDigest) {
    enemy->Init();
    hits->ClearAll();
    kills = 0;
    cubes = 0;
    flags->Reset();
    const char* path = kScheduleFiles[stageCode / 2];
    if (withDigest) {
        // A file that cannot be read is compared as sixteen zero bytes.
        uint8_t digest[16] = {};
        schedule->LoadWithDigest(path, digest);
        ranking->CheckDigest(0, digest);
    } else {
        schedule->Load(path);
    }
}

void VumiStage::ScheduleSpawns(int32_t limit) {
    if (frame <= 0 || frame >= limit) return;
    EnemyRecord record{};
    for (bool found = schedule->FirstSpawn(&record, frame, flags->Counts(), flags->ClearedFrames()); found;
         found = schedule->NextSpawn(&record, frame, flags->Counts(), flags->ClearedFrames())) {
        enemy->AddRecord(record);
    }
}

void VumiStage::PoolFrame() {
    frameResult = enemy->Run(player->x, player->y);
}

bool VumiStage::BossFightOver() {
    if (frameResult.pressure > 0) AddGauge(frameResult.pressure, 1);
    return frameResult.pressure < 0;
}

int32_t VumiStage::PressureStep() {
    if (!BossFightOver()) return kScriptGoesOn;
    // The vortex and the closing overlay carry on into the result screen.
    static_cast<VumiNetworkConnection*>(network)->SetMode(1);
    logo->state = kLogoBossDestroyed;
    logo->frame = 0;
    return kScriptStageOver;
}

void VumiStage::WaveCost() {
    if (player->state != kPlayerMaltheningWave) return;
    AddGauge(g_config.malthenWave, 1);
    AddTime(-100);
}

void VumiStage::InputStep() {
    if (replayMode == kReplayRecord) {
        replayWord = control->Update();
        const uint8_t bytes[2] = {static_cast<uint8_t>(replayWord & 0xFF),
                                  static_cast<uint8_t>(replayWord >> 8)};
        if (replayFile) std::fwrite(bytes, 1, 2, replayFile);
    } else if (replayMode == kReplayPlay) {
        uint8_t bytes[2];
        // At the end of the file the last word stays held.
        if (replayFile && std::fread(bytes, 1, 2, replayFile) == 2)
            replayWord = static_cast<uint16_t>(bytes[0] | bytes[1] << 8);
        control->SetButtons(replayWord);
    } else {
        control->Update();
    }
}

int32_t VumiStage::TimeOverTest(int32_t result) {
    if (*timeLeft != 0) return result;
    if (!timedOut) disconnectFrame = 0;
    timedOut = true;
    return kScriptTimeOut;
}

int32_t VumiStage::BossFirstFrameEnd() {
    int32_t result = TimeOverTest(kScriptGoesOn);
    PoolFrame();
    if (PressureStep() == kScriptStageOver) {
        result = kScriptStageOver;
        // The stage is over: a time-out seen in this frame must not follow the run into the next one.
        timedOut = false;
    }
    WaveCost();
    network->Run();
    scroll->Run();
    InputStep();
    logo->Run();
    return result;
}

EnemyRecord FallingPastThePlane(int32_t type) {
    EnemyRecord r{};
    r.type = type;
    r.x = RandomBelow(24000);
    r.y = -10000;
    r.z = 12800 + RandomBelow(39200);
    r.vy = 400 + RandomBelow(2000);
    return r;
}

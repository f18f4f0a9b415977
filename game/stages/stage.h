#pragma once
// The stage scene: one run of play from its first stage through the result screens to its end.
#include <cstdint>
#include <cstdio>

#include "game/enemies/enemy_record.h"
#include "game/scenes/object.h"
#include "game/services/scene_result.h"

class VumiCloudScroll;
class VumiEnemyControl;
class VumiNetworkConnection;
class VumiBGScroll;

// A record of `type` falling past the play plane from above the field, across its width and at a
// depth behind the plane; x, depth and speed are drawn in that order, the rest is the caller's.
EnemyRecord FallingPastThePlane(int32_t type);

class VumiStage : public VumiObject {
public:
    static constexpr int32_t kReplayRecord = -1;
    static constexpr int32_t kReplayOff = 0;
    static constexpr int32_t kReplayPlay = 1;
    static constexpr int32_t kDemoFrames = 2000;
    // The random source's seed when a recording or a replay starts.
    static constexpr uint32_t kDemoSeed = 1;
    static constexpr int32_t kDrainEnd = 39470;  // from this frame on the time no longer drains
    static const char* const kScheduleFiles[7];
    static const char* const kReplayFiles[7];

    // replayMode -1 records into the stage's demo file; that file is only replaced when
    // overwriteReplay is set, so a shipped demo survives a stray recording.
    VumiStage(uint8_t shipType, VumiManagement* context, int32_t stageCode, int32_t replayMode,
              bool overwriteReplay = false);
    ~VumiStage() override;

    int32_t Run(Orlix::ORLIX* surface) override;

    // The second half of a playing frame: the ship, every collision, the frame counter and the drain.
    int32_t PlayFrame(Orlix::ORLIX* surface);
    // One frame of the result screen after stages 0, 2, 4 and 6; 1 on its last frame.
    int32_t StageResult(Orlix::ORLIX* surface);
    // The first stage's timeline.
    int32_t RunOrigin(Orlix::ORLIX* surface);
    int32_t RunChaos(Orlix::ORLIX* surface);
    int32_t RunMirage(Orlix::ORLIX* surface);
    int32_t RunMebius(Orlix::ORLIX* surface);
    int32_t RunEschatology(Orlix::ORLIX* surface);
    int32_t RunRoam(Orlix::ORLIX* surface);

    void TrackPlayerPosition(int32_t y);
    int32_t FrontPercent() const;
    int32_t BackPercent() const;

    int32_t kills = 0;
    bool timedOut = false;
    int32_t disconnectFrame = 0;
    bool abortRequested = false;
    int32_t abortFrame = 0;
    int32_t stageCode;
    int32_t killPercent = 0;
    int32_t cubes = 0;
    int32_t cubeStep = 0;
    int32_t replayMode;
    int32_t frontFrames = 0;
    int32_t backFrames = 0;
    // Eschatology: where the end of the last boss fight moved the frame number, 0 before any.
    // Each end frame belongs to its own road, so a long fight that counts onto it goes on.
    int32_t fightEndFrame = 0;
    VumiCloudScroll* cloud = nullptr;
    VumiEnemyControl* schedule = nullptr;
    FILE* replayFile = nullptr;
    uint16_t replayWord = 0;
    FrameResult frameResult{};

    // Shared steps of the stage scripts.
    // Schedule spawns while 0 < frame < limit.
    void ScheduleSpawns(int32_t limit);
    // The object pool's frame into frameResult.
    void PoolFrame();
    // A positive pressure goes to the gauge; true when it reports the end of a boss fight.
    bool BossFightOver();
    // The pressure step of the stages with a result screen: 1 when the boss fight is over.
    int32_t PressureStep();
    // The gauge and time cost of a running Malthening Wave.
    void WaveCost();
    // The frame's pad word: live, recorded or replayed.
    void InputStep();
    // 2 when the time is out (the first time also starts the disconnection), else result.
    int32_t TimeOverTest(int32_t result);
    // The frame's end in the stages whose boss's end wins over a time-out seen in the same frame:
    // time-over test, pool, pressure, wave, vortex, background, pad and overlay; the script's result.
    int32_t BossFirstFrameEnd();
    // Frame 0 of every stage: empty pool and registry, counts, groups, schedule.
    void StageStart(bool withDigest);

private:
    VumiNetworkConnection* Network() const;
    VumiBGScroll* Scroll() const;
    int32_t DisconnectStep();
    int32_t AbortStep();
    void DrawHud();
    int32_t DemoStep(int32_t result);
    void OpenReplay(uint8_t* shipType, bool overwrite);
    // Result screen pieces.
    void ResultFirstFrame();
    void ResultBonusTable(int32_t t);
    void ResultPictures(int32_t t);
    void ResultMarks(int32_t t);
};

/*
 * Runs a stage, or the result screen after it, one frame per call of Run, and records or replays
 * demos around it. Run lets the script for stageCode act first, plays the frame if the script goes
 * on, then turns the answer into a stage result, draws the HUD and gives a replayed demo the last
 * word. The time-out and the abort are endings with frame counters of their own, stepped once per
 * call until they report their final result.
 */
#include "game/stages/stage.h"

#include "game/enemies/schedule.h"
#include "game/patterns.h"
#include "game/scenes/management.h"
#include "game/services/backgrounds.h"
#include "game/services/bg_scroll.h"
#include "game/services/console.h"
#include "game/services/draw.h"
#include "game/services/flag_class.h"
#include "game/services/random.h"
#include "game/services/ranking.h"
#include "game/ship/player.h"
#include "orlix/input.h"
#include "platform/files.h"

namespace {

constexpr int32_t kDisconnectEnd = 400;
constexpr int32_t kAbortEnd = 78;

bool IsPlayingCode(int32_t code) {
    return code == kCodeOrigin || code == kCodeChaos || code == kCodeMirage || code == kCodeMebius ||
           code == kCodeEschatology || code == kCodeRoam;
}

bool IsResultCode(int32_t code) {
    return code == kCodeOriginResult || code == kCodeChaosResult || code == kCodeMirageResult ||
           code == kCodeMebiusResult;
}

}  // namespace

const char* const VumiStage::kScheduleFiles[7] = {"data/Stage0.ves", "data/Stage1.ves", "data/Stage2.ves",
                                                  "data/Stage3.ves", "data/Stage4.ves", "data/Stage5.ves",
                                                  "data/Stage6.ves"};
const char* const VumiStage::kReplayFiles[7] = {"data/Demo0.rep", "data/Demo1.rep", "data/Demo2.rep",
                                                "data/Demo3.rep", "data/Demo4.rep", "data/Demo5.rep",
                                                "data/Demo6.rep"};

VumiStage::VumiStage(uint8_t shipType, VumiManagement* context, int32_t code, int32_t mode,
                     bool overwriteReplay)
    : VumiObject(context), stageCode(code), replayMode(mode) {
    cubes = 0;
    flags = context->flags;
    network = new VumiNetworkConnection(draw, 32);
    scroll = new VumiBGScroll(draw, -1);
    cloud = new VumiCloudScroll(draw);
    schedule = new VumiEnemyControl();
    timedOut = false;
    abortRequested = false;
    frame = 0;
    *score = 0;
    *timeLeft = VumiManagement::kRunTime;
    *gauge = 0;
    *timeReserve = 0;
    // A demo keeps only the pad, the ship and its weapon: recording and replay start from one
    // random state and a ship as new (whatever the previous game or demo left in it, such as
    // the count of a held shot button that times the volleys), so that the replay meets the
    // enemies and bullets the recording met.
    if (replayMode != kReplayOff) {
        const int32_t chosenWeapon = player->weapon;
        player->StartAsNew();
        player->weapon = chosenWeapon;
    }
    // The ship must be as new by now: a replay file sets the weapon on it and may replace
    // shipType, which reaches the ship only below.
    OpenReplay(&shipType, overwriteReplay);
    // OpenReplay switches the mode off when it has no file, so the mode is tested again: a game
    // without a demo is not given the demo seed.
    if (replayMode != kReplayOff) RandomSeed(kDemoSeed);
    player->type = shipType;
    ++ranking->playCount;
    frontFrames = backFrames = 0;
}

VumiStage::~VumiStage() {
    delete network;
    delete scroll;
    delete cloud;
    delete schedule;
    // A recording that does not reach its file, at a write or here, is told by the file layer
    // (on stderr, and in a runner's status): nothing of the game waits on it.
    if (replayFile) std::fclose(replayFile);
}

void VumiStage::OpenReplay(uint8_t* shipType, bool overwrite) {
    // Codes 2k - 1 and 2k share entry k: 3 and 4 both give 2. The table has seven entries, so the
    // code must not exceed 12.
    const int32_t entry = (stageCode + 1) / 2;
    if (replayMode == kReplayRecord) {
        const char* path = kReplayFiles[entry];
        // A shipped demo is replaced only on request.
        replayFile = (overwrite || !plat::FileExists(path)) ? plat::OpenFile(path, "wb") : nullptr;
        if (replayFile) {
            const uint8_t head[2] = {*shipType, static_cast<uint8_t>(player->weapon & 0xFF)};
            std::fwrite(head, 1, 2, replayFile);
        }
    } else if (replayMode == kReplayPlay) {
        replayFile = plat::OpenFile(kReplayFiles[entry], "rb");
        if (replayFile) {
            uint8_t head[4];
            // Four bytes are the ship, the weapon and the first two of input; the seek below goes
            // back to byte 2 so that playback gets those two as well.
            const size_t n = std::fread(head, 1, 4, replayFile);
            // Read as signed, so that a byte of 255 is -1 and is refused below with the other
            // weapons out of range.
            const int32_t weapon = static_cast<int8_t>(head[1]);
            // A file without a frame of input, or naming a ship or weapon that does not exist,
            // is no demo.
            if (n < 4 || head[0] > kVidozOder || weapon < kTracingLaser || weapon > kVovizerOrod) {
                std::fclose(replayFile);
                replayFile = nullptr;
            } else {
                std::fseek(replayFile, 2, SEEK_SET);
                *shipType = head[0];
                player->weapon = weapon;
            }
        }
    }
    // Without a file, also when a recording would replace an existing demo unasked, the stage runs
    // as a normal game.
    if (!replayFile) replayMode = kReplayOff;
}

int32_t VumiStage::Run(Orlix::ORLIX* surface) {
    // The frame is noted before the script and PlayFrame can move it: the choice of ending below
    // depends on the frame this call began with.
    const int32_t c0 = frame;
    frameResult = FrameResult{};
    int32_t r = kStageGoesOn;
    if (IsPlayingCode(stageCode)) {
        switch (stageCode) {
            case kCodeOrigin:
                r = RunOrigin(surface);
                break;
            case kCodeChaos:
                r = RunChaos(surface);
                break;
            case kCodeMirage:
                r = RunMirage(surface);
                break;
            case kCodeMebius:
                r = RunMebius(surface);
                break;
            case kCodeEschatology:
                r = RunEschatology(surface);
                break;
            default:
                r = RunRoam(surface);
                break;
        }
        if (r == kScriptGoesOn) r = PlayFrame(surface);
        TrackPlayerPosition(player->y);
    } else if (IsResultCode(stageCode)) {
        r = StageResult(surface);
        player->Update();
    }
    // Tested after the script, so the stage goes on under the abort banner and its own result for
    // this frame is dropped.
    if (abortRequested) r = kScriptAborting;
    switch (r) {
        case kScriptStageOver:
            if (stageCode == kCodeEschatology) {
                // A stage over at frame 39999 gives the first-boss ending, at 40000 the shot-down
                // one and at 90000 the touched one.
                r = c0 < 40000   ? kStageEndingFirstBoss
                    : c0 < 90000 ? kStageEndingBossShotDown
                                 : kStageEndingBossTouched;
            } else if (stageCode == kCodeRoam) {
                r = kStageRoamOver;
            } else {
                ++stageCode;
                frame = 0;
                r = stageCode;
            }
            break;
        case kScriptTimeOut:
            // DisconnectStep moves on by one frame per call, so the time-out must be reported
            // again each frame until kStageDisconnected comes back.
            r = DisconnectStep();
            break;
        case kScriptAborting:
            r = AbortStep();
            break;
        default:
            break;
    }
    DrawHud();
    flags->Tick();
    if (replayMode == kReplayPlay) {
        // Comes last so that it can override the result above; replayed demos are left out of the
        // play time, recordings are not.
        r = DemoStep(r);
    } else {
        ++ranking->playTime;
    }
    return r;
}

// The rings thin out from 40 to one over the first 40 frames, then four copies shake around the
// centre; a beam joins from d = 200, and d = 400 gives the final result. The ship is still updated
// throughout.
int32_t VumiStage::DisconnectStep() {
    const int32_t d = disconnectFrame;
    player->Update();
    int32_t r = kStageGoesOn;
    if (d == 1) {
        g_console.AddLine("M.L.S. disconnection.", 0);
        for (int32_t i = 0; i < 9; ++i)
            g_console.AddLine("Warning!Warning!Warning!Warning!Warning!Warning!", 0);
    }
    if (d >= 200 && d < 400) draw->PutCenteredRop(120, 120, kPatLightBeam, (d - 200) / 24, 512);
    if (d >= kDisconnectEnd) r = kStageDisconnected;
    if (d < 40) {
        const int32_t n = 40 - d;
        for (int32_t k = 0; k < n; ++k) {
            const int32_t s = (2 * k + n) * 10 + 256;
            draw->PutCenteredScaledRop(120, 120, s, s, kPatLeadInRing, d / 5 + 9, 512);
        }
    } else if (d < 400) {
        for (int32_t k = 0; k < 4; ++k) {
            const int32_t oy = RandomBelow(4);
            const int32_t ox = RandomBelow(4);
            draw->PutCenteredRop(118 + ox, 118 + oy, kPatLeadInRing, 17, 512);
        }
    }
    // The closing grid comes in from the outside and covers the field from d = 80 on.
    for (int32_t i = -8; i <= 8; ++i) {
        for (int32_t j = -3; j <= 3; ++j) {
            if ((i + j) % 2 != 0) continue;
            const int32_t e = ((i < 0 ? -i : i) + (j < 0 ? -j : j)) * 10;
            const int32_t px = 120 + 41 * j;
            const int32_t py = 120 + 16 * i;
            // A tile fades in from d = 48 - e and is whole from d = 80 - e: the middle tile, e =
            // 0, fades over 48 to 79, while one with e = 80 is whole at once.
            if (e >= 80 - d) {
                draw->PutCentered(px, py, kPatLatticeTile, 256);
            } else if (e >= 48 - d) {
                draw->PutCenteredRop(px, py, kPatLatticeTile, (e - (48 - d)) / 8 + 9, 256);
            }
        }
    }
    ++disconnectFrame;
    return r;
}

// Three phases by a: band and message close in until 17, hold until 59 while the rules part and
// fade, and open out again until 77; from 78 the result is kStageAborted.
int32_t VumiStage::AbortStep() {
    const int32_t a = abortFrame;
    int32_t r = kStageGoesOn;
    if (a < 18) {
        draw->PutCenteredScaledRop(120, 120, 256, (18 - a) * 80 + 256, kPatBannerBand, a / 5 + 9, 256);
        draw->PutCenteredScaledRop(120, 120, 256, a * 14 + 4, kPatAbortMessage, a / 3 + 9, 512);
        const int32_t m = a < 8 ? a : 8;
        draw->PutCenteredRop(120, 120 + 3 * (18 - a), kPatRuleH, m + 9, 256);
        draw->PutCenteredRop(120, 120 - 3 * (18 - a), kPatRuleH, m + 9, 256);
    } else if (a < 60) {
        draw->PutCenteredRop(120, 120, kPatBannerBand, 17, 256);
        draw->PutCenteredRop(120, 120, kPatAbortMessage, 17, 512);
        const int32_t e = a - 18;
        if (e < 16) {
            draw->PutCenteredRop(120, 120 + 3 * e, kPatRuleH, (16 - e) / 2 + 9, 256);
            draw->PutCenteredRop(120, 120 - 3 * e, kPatRuleH, (16 - e) / 2 + 9, 256);
        }
    } else if (a < kAbortEnd) {
        const int32_t e = a - 60;
        const int32_t v = (78 - a) / 3 + 9;
        draw->PutCenteredScaledRop(120, 120, 256, e * 80 + 256, kPatBannerBand, v, 256);
        draw->PutCenteredScaledRop(120, 120, 256, e * 200 + 256, kPatAbortMessage, v, 512);
        draw->PutCenteredRop(120, 120, kPatLightBeam, e / 3, 512);
    } else {
        r = kStageAborted;
    }
    ++abortFrame;
    return r;
}

void VumiStage::DrawHud() {
    // A panel turns faint while the ship is under it.
    draw->PutRop(0, 0, kPatHudLeftPanel, player->x < 4000 ? 13 : 17, 256);
    draw->PutRop(0, 226, kPatHudBottomPanel, player->y < 22000 ? 17 : 13, 256);
    draw->Put(157, 233, kPatDamageGaugeFrame, 257);
    draw->PutRop(0, 0, kPatHudTopPanel, player->y < 4000 ? 13 : 17, 256);
    DrawScore(10, 40);
    DrawTime(170, 10);
    DrawGauge(170, 230);
    DrawNumber4(6, 6, frameResult.multiplier);
}

int32_t VumiStage::DemoStep(int32_t r) {
    AnalogInput analog;
    const uint32_t input = ReadInput(g_input.number, &analog);
    // An abort or a destroyed ship ends the demo too.
    if (r > kStageDemoOver || frame == kDemoFrames || input != 0) r = kStageDemoOver;
    const int32_t t = frame % 48;
    // The caption pulses over 48 frames: v climbs from 0 to 5 by t = 23, is 6 at 24 and falls back
    // to 0.
    const int32_t v = t < 24 ? t / 4 : (48 - t) / 4;
    draw->PutCenteredRop(120, 190, kPatDemoCaption, v + 11, 256);
    return r;
}

// y grows downward, so small values are the front. A frame there counts twice, one in the middle
// once for the front, one at the back once for the back: 100 frames at each end give 200 and 100.
void VumiStage::TrackPlayerPosition(int32_t y) {
    if (y < 8000) {
        frontFrames += 2;
    } else if (y >= 16000) {
        backFrames += 1;
    } else {
        frontFrames += 1;
    }
}

int32_t VumiStage::FrontPercent() const {
    const int32_t sum = frontFrames + backFrames;
    // Widened before the multiplication, which would overflow 32 bits above a count of 21474836;
    // with nothing counted the answer is 0.
    return sum == 0 ? 0 : static_cast<int32_t>(int64_t{frontFrames} * 100 / sum);
}

int32_t VumiStage::BackPercent() const {
    const int32_t sum = frontFrames + backFrames;
    // Both percentages round down, so they may add up to 99: counts of 200 and 100 give 66 and 33.
    return sum == 0 ? 0 : static_cast<int32_t>(int64_t{backFrames} * 100 / sum);
}

VumiNetworkConnection* VumiStage::Network() const {
    // The static_cast checks nothing at run time and relies on the constructor having put a
    // VumiNetworkConnection there.
    return static_cast<VumiNetworkConnection*>(network);
}

VumiBGScroll* VumiStage::Scroll() const {
    return static_cast<VumiBGScroll*>(scroll);
}

// The game state machine: the one place that decides what the game shows next.
#include <cstring>

#include "game/enemies/enemy.h"
#include "game/patterns.h"
#include "game/program/window.h"
#include "game/program/window_internal.h"
#include "game/scenes/config_menu.h"
#include "game/scenes/game_over.h"
#include "game/scenes/management.h"
#include "game/scenes/player_select.h"
#include "game/scenes/system_log.h"
#include "game/scenes/title.h"
#include "game/scenes/to_be_continued.h"
#include "game/services/backgrounds.h"
#include "game/services/control.h"
#include "game/services/draw.h"
#include "game/services/random.h"
#include "game/services/ranking.h"
#include "game/services/scene_result.h"
#include "game/services/sound.h"
#include "game/ship/player.h"
#include "game/stages/stage.h"
#include "orlix/blit.h"
#include "orlix/pattern.h"
#include "settings/config.h"

namespace {

// Decides on each RunState call which scene runs and turns that scene's result into the next
// state. Entry states prepare a scene and mostly fall through, so its first frame runs in the same
// call. TitleResult and StageResult translate the result codes of the two main scenes. Sequences,
// game over and finished demos lead to the ranking screen, which goes on to the title or to
// another demo. Scenes share the services in management, and where a pattern set is loaded,
// g_darSet is assigned before LoadPatternSet is called.
struct StageRow {
    int8_t darSet;
    // Negative when the index has no stage; kStateStageEntry tests this before it uses the row.
    int32_t code;
};

// By stage index; index 5 has no stage.
constexpr StageRow kStageRows[7] = {
    {1, kCodeOrigin},      {2, kCodeChaos}, {3, kCodeMirage}, {4, kCodeMebius},
    {5, kCodeEschatology}, {-1, -1},        {7, kCodeRoam},
};

// Sound effect numbers of the two loops that StopStageLoops ends.
constexpr int32_t kLaserReady = 17;
constexpr int32_t kEnemyLaser = 15;

void DrawSplash(Orlix::ORLIX* surface) {
    DrawPattern(surface, 0, 0, pat_splash::kPatSplash, 256, BlitCopy, nullptr);
    if (g_config.soundPreload == 1)
        DrawPattern(surface, 0, 160, pat_splash::kPatPreloadNotice, 256, BlitCopy, nullptr);
}

}  // namespace

// Stops both effects without asking whether they are playing. StageResult calls this on every way
// out of the stage, since a loop left running would carry on into the next scene.
void VumiWindow::StopStageLoops() {
    management->sound->StopSe(kLaserReady);
    management->sound->StopSe(kEnemyLaser);
}

// Reads the stage code, the player and the score, so it has to run while the stage object still
// exists. The area is the code plus one, halved and rounded down: codes 5 and 6 both give area 3.
void VumiWindow::RecordRun() {
    RankingRecord record{};
    // Copies exactly four bytes whatever they hold, so g_loginName must have at least four to
    // read.
    std::memcpy(record.name, g_loginName, 4);
    record.area = static_cast<int8_t>((stage->stageCode + 1) / 2);
    record.playerType = management->player->type;
    record.weapon = static_cast<uint8_t>(management->player->weapon);
    record.marks = 0;
    record.score = management->score;
    // A full ranking drops the run; nothing else to do.
    management->ranking->Insert(record);
}

// Only prepares the ending; the caller runs RunSequence straight after it for the first frame. Any
// variant other than 6 or 9 starts variant 12.
void VumiWindow::StartEnding(int32_t variant) {
    g_darSet = 9;
    LoadPatternSet();
    management->sound->PlayBgm(12);
    switch (variant) {
        case 6:
            management->toBeContinued->StartVariant6();
            break;
        case 9:
            management->toBeContinued->StartVariant9();
            break;
        default:
            management->toBeContinued->StartVariant12();
            break;
    }
    // Leaving the ending's own state here keeps the next call from starting the sequence again.
    state = kStateSequence;
}

// Shared by the endings and the to-be-continued scene. While the scene runs nothing changes; once
// it ends, the enemy pool is reset and the ranking screen begins at frame 0.
void VumiWindow::RunSequence() {
    if (management->toBeContinued->Run(&orlix) == kSceneRunning) return;
    management->ranking->screenFrame = 0;
    management->enemy->Reset();
    state = kStateRankingEntry;
}

// Called after title->Run has returned, so the title can be deleted here. A result without a case
// leaves the title running.
void VumiWindow::TitleResult(int32_t result) {
    switch (result) {
        case kTitleLogin:
        case kTitleRelogin:
            delete title;
            title = nullptr;
            // Only kTitleLogin goes back to stage index 0; a relogin keeps continueStage, which
            // kStateStageEntry later uses as its index.
            if (result == kTitleLogin) g_config.continueStage = 0;
            management->player->Reset(12000, 20000);
            management->tunnel->Reset();
            state = kStateSelectEntry;
            break;
        case kTitleConfig:
            delete title;
            title = nullptr;
            state = kStateConfigMenu;
            configMenu->Reset();
            // The menu gets its first frame in this same call, and may already close in it.
            if (configMenu->Run(&orlix) != kConfigMenuOpen) state = kStateTitleEntry;
            break;
        case kTitleSyslog:
            delete title;
            title = nullptr;
            state = kStateSystemLog;
            systemLog->Reset();
            if (systemLog->Run(&orlix) == kSceneDone) state = kStateTitleEntry;
            break;
        case kTitleShutdown:
            plat::DestroyWindow(hwnd);
            break;
        case kTitleIdle:
            delete title;
            title = nullptr;
            // The other ways into the ranking screen that set this frame set it to 0;
            // kStateRankingEntry leaves it alone, so the value given here survives.
            management->ranking->screenFrame = 500;
            state = kStateRankingEntry;
            break;
        default:
            break;
    }
}

// Moves between stages keep the same VumiStage object and change only its code, frame or pattern
// set. Results that end the stage change state instead, and the object stays until the next
// kStateStageEntry.
void VumiWindow::StageResult(int32_t result) {
    VumiRanking* ranking = management->ranking;
    // Common end of a finished run. The bit is or-ed in, so achievements already held stay, and a
    // bit of 0 adds none.
    auto endRun = [&](int32_t next, uint64_t bit) {
        ranking->UpdateAchievements(stage->BackPercent(), stage->FrontPercent());
        RecordRun();
        state = next;
        StopStageLoops();
        ranking->achievements |= bit;
    };
    switch (result) {
        case kStageToOriginResult:
        case kStageToChaosResult:
        case kStageToMirageResult:
        case kStageToMebiusResult:
        case kStageToEschatologyResult:
            // The result value is itself the code of the next stage, which starts from frame 0.
            stage->stageCode = result;
            stage->frame = 0;
            if (result == kStageToEschatologyResult) StopStageLoops();
            break;
        case kStageToChaos:
        case kStageToMirage:
        case kStageToMebius:
        case kStageToEschatology:
            // The pattern set of stage index code / 2.
            g_darSet = static_cast<int8_t>(result / 2 + 1);
            // For example, a result of 4 gives 4 / 2 + 1 = 3, the set kStageRows lists for index
            // 2.
            LoadPatternSet();
            break;
        case kStageLoopsOff:
            StopStageLoops();
            break;
        case kStageDisconnected:
            StopStageLoops();
            stage->stageCode = kCodeRoam;
            stage->frame = 0;
            // The same set kStageRows gives for kCodeRoam, but noted as pending here instead of
            // being loaded at once.
            pendingSet = 7;
            break;
        // Unlike kStageRoamOver, which leads to the same state, this records no run and updates no
        // achievements.
        case kStageToBeContinued:
            StopStageLoops();
            state = kStateToBeContinuedEntry;
            break;
        case kStageEndingBossTouched:
            endRun(kStateEndingBossTouched, 0x80);
            break;
        case kStageEndingBossShotDown:
            endRun(kStateEndingBossShotDown, 0x40);
            break;
        case kStageEndingFirstBoss:
            endRun(kStateEndingFirstBoss, 0x20);
            break;
        case kStageRoamOver:
            endRun(kStateToBeContinuedEntry, 0);
            break;
        // A demo is not a player's run, so nothing is recorded.
        case kStageDemoOver:
            state = kStateRankingEntry;
            ranking->screenFrame = 0;
            StopStageLoops();
            break;
        case kStageAborted:
            state = kStateTitleEntry;
            StopStageLoops();
            break;
        // The run enters the ranking, but without the achievement update that endRun makes.
        case kStageShipDestroyed:
            RecordRun();
            state = kStateGameOverEntry;
            StopStageLoops();
            break;
        default:
            break;
    }
}

// The two splash states are handled first and return, because management is only needed by the
// states after them.
void VumiWindow::RunState() {
    switch (state) {
        case kStateSplash:
            DrawSplash(&orlix);
            OrlixPresent(&orlix, frameDc, 0, 0);
            state = kStateSplashInit;
            return;
        case kStateSplashInit: {
            DrawSplash(&orlix);
            // 0, 1 or 2, picking one of three overlay patterns that follow each other.
            const int32_t extra = RandomBelow(3);
            DrawPattern(&orlix, 0, 0, pat_splash::kPatSplashOverlays + extra, 256, BlitRop, g_ropTables[17]);
            // Presented before InitGame so that the splash is on view while the start-up work
            // runs.
            OrlixPresent(&orlix, frameDc, 0, 0);
            InitGame();
            state = kStateTitleEntry;
            return;
        }
        default:
            break;
    }
    // Every other state needs the game context of the deferred start-up.
    if (!management) return;
    switch (state) {
        case kStateTitleEntry:
            // Ends demo mode, so that the next kStateStageEntry takes its index from continueStage
            // and not from demoIndex.
            demoFlag = 0;
            management->enemy->Reset();
            g_darSet = 0;
            LoadPatternSet();
            management->player->Reset(12000, 20000);
            title = new VumiTitle(management);
            state = kStateTitle;
            management->ranking->UpdateAchievements(0, 0);
            [[fallthrough]];
        case kStateTitle:
            TitleResult(title->Run(&orlix));
            break;
        case kStateStageEntry: {
            const int32_t index = demoFlag ? demoIndex : g_config.continueStage;
            // The previous stage is kept until here; on the first entry this deletes null, which
            // does nothing.
            delete stage;
            stage = nullptr;
            // The range test comes first so that an index such as -1 or 7 never reaches the table.
            // Index 5 is in range but is turned away by its code of -1.
            if (index < 0 || index > 6 || kStageRows[index].code < 0) {
                // No stage has this index: back to the title rather than an empty scene.
                state = kStateTitleEntry;
                break;
            }
            g_darSet = kStageRows[index].darSet;
            // The choice is the player type + 1; no choice yet (a demo) is the first ship.
            const uint8_t ship = static_cast<uint8_t>(
                playerChoice > kSelectRazidIvoru ? playerChoice - kSelectRazidIvoru : kRazidIvoru);
            // A demo takes precedence over recordReplay, so the mode is playback even when
            // recording is asked for.
            const int32_t mode = demoFlag       ? VumiStage::kReplayPlay
                                 : recordReplay ? VumiStage::kReplayRecord
                                                : VumiStage::kReplayOff;
            stage = new VumiStage(ship, management, kStageRows[index].code, mode, recordReplay != 0);
            LoadPatternSet();
            state = kStateStage;
            [[fallthrough]];
        }
        case kStateStage: {
            // A demo without a readable replay would become a live game that never ends.
            if (demoFlag && stage->replayMode != VumiStage::kReplayPlay) {
                // Treated as a finished demo, which leads to the ranking screen.
                StageResult(kStageDemoOver);
                break;
            }
            StageResult(stage->Run(&orlix));
            break;
        }
        case kStateSelectEntry:
            playerSelect = new VumiPlayerSelect(management);
            management->sound->PlayBgm(0);
            state = kStateLogin;
            [[fallthrough]];
        // Login, confirmation, choice and exit form a chain. An unfinished step breaks and is
        // called again next time; a finished one falls through, so several steps can run in one
        // call.
        case kStateLogin:
            if (playerSelect->Login(&orlix) < kLoginComplete) break;
            state = kStateLoginConfirm;
            [[fallthrough]];
        case kStateLoginConfirm:
            if (playerSelect->LoginConfirm(&orlix) != kSceneDone) break;
            state = kStateChoice;
            [[fallthrough]];
        case kStateChoice:
            // The choice outlives the scene: kStateStageEntry derives the ship from it after
            // playerSelect is gone.
            playerChoice = playerSelect->Run(&orlix);
            if (playerChoice == kSelectCancelled) {
                delete playerSelect;
                playerSelect = nullptr;
                state = kStateTitleEntry;
                break;
            }
            if (playerChoice == kSelectUndecided) break;
            state = kStateSelectExit;
            [[fallthrough]];
        case kStateSelectExit:
            if (playerSelect->Leave(&orlix)) {
                // The weapon must be copied before playerSelect is deleted. Until Leave returns
                // true, the state stays at kStateSelectExit.
                management->player->weapon = playerSelect->weaponChoice;
                delete playerSelect;
                playerSelect = nullptr;
                state = kStateStageEntry;
            }
            break;
        case kStateToBeContinuedEntry:
            g_darSet = 9;
            LoadPatternSet();
            // Set up here and not through StartEnding, so no PlayBgm call is made for this
            // variant.
            management->toBeContinued->StartVariant0();
            state = kStateSequence;
            RunSequence();
            break;
        case kStateSequence:
            RunSequence();
            break;
        case kStateEndingFirstBoss:
            StartEnding(6);
            RunSequence();
            break;
        case kStateEndingBossShotDown:
            StartEnding(9);
            RunSequence();
            break;
        case kStateEndingBossTouched:
            StartEnding(12);
            RunSequence();
            break;
        case kStateGameOverEntry:
            // Clears the enemy pool once on entry; later game over frames skip this case.
            management->enemy->Reset();
            management->gameOver->Start();
            state = kStateGameOver;
            [[fallthrough]];
        case kStateGameOver:
            if (management->gameOver->Run(&orlix) == kSceneDone) {
                management->ranking->screenFrame = 0;
                state = kStateRankingEntry;
            }
            break;
        case kStateConfigMenu:
            if (configMenu->Run(&orlix) != kConfigMenuOpen) state = kStateTitleEntry;
            break;
        case kStateSystemLog:
            if (systemLog->Run(&orlix) == kSceneDone) state = kStateTitleEntry;
            break;
        case kStateRankingEntry:
            g_darSet = 0;
            state = kStateRanking;
            management->sound->StopBgm(-1);
            [[fallthrough]];
        case kStateRanking: {
            const uint16_t keys = management->control->Update();
            // Results other than the two below keep the ranking screen up.
            const int32_t r = management->ranking->DrawScreen(keys);
            if (r == kRankingToTitle) {
                state = kStateTitleEntry;
            } else if (r == kRankingToDemo) {
                demoFlag = 1;
                // Steps through the stages used for demos in the order 0, 1, 2, 6 and back to 0:
                // after 2 the sum is 3 and becomes 6, after 6 it is 7 and becomes 0. The index
                // moves on before the stage is built, so it names the demo about to play.
                int8_t next = static_cast<int8_t>(demoIndex + 1);
                if (next == 3) next = 6;
                if (next == 7) next = 0;
                demoIndex = next;
                state = kStateStageEntry;
            }
            break;
        }
        default:
            break;
    }
}

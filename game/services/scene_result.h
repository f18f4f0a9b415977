#pragma once
// What each scene's frame reports to the state machine, one enumeration per kind of scene: the
// same number means another thing in each (a 1 ends the game over but sends the stage to its
// first result screen). The frame functions keep returning int32_t, so every value stays the
// number the state machine and the tests store; the title's choices are TitleChoice (title.h).
#include <cstdint>

// What VumiStage::stageCode holds: a playing stage has an even code, its stage index times two,
// and the code after it is its result screen.
enum StageCode : int32_t {
    kCodeOrigin = 0,
    kCodeOriginResult = 1,
    kCodeChaos = 2,
    kCodeChaosResult = 3,
    kCodeMirage = 4,
    kCodeMirageResult = 5,
    kCodeMebius = 6,
    kCodeMebiusResult = 7,
    kCodeEschatology = 8,
    // Eschatology goes straight to an ending; no stage runs this code.
    kCodeEschatologyResult = 9,
    kCodeRoam = 12,
};

// What VumiStage::Run reports once per frame. The state machine also acts on 9, 10 and 13,
// which no stage reports today.
enum StageRunResult : int32_t {
    kStageGoesOn = 0,
    // 1 to 9: the stage code has just advanced to the code reported. An odd one starts a result
    // screen (its code and frame are set once more); an even one starts the next stage, whose
    // pattern set is due at once.
    kStageToOriginResult = kCodeOriginResult,
    kStageToChaos = kCodeChaos,
    kStageToChaosResult = kCodeChaosResult,
    kStageToMirage = kCodeMirage,
    kStageToMirageResult = kCodeMirageResult,
    kStageToMebius = kCodeMebius,
    kStageToMebiusResult = kCodeMebiusResult,
    kStageToEschatology = kCodeEschatology,
    kStageToEschatologyResult = kCodeEschatologyResult,  // also stops the looping effects
    // Only stops the looping effects.
    kStageLoopsOff = 10,
    // The disconnection sequence after a time-out has ended: on to Roam.
    kStageDisconnected = 11,
    // The to-be-continued sequence without recording the run.
    kStageToBeContinued = 13,
    // Eschatology has ended; each way of ending has its own ending sequence.
    kStageEndingBossTouched = 92,   // the ship reached the final boss's centre
    kStageEndingBossShotDown = 93,  // the final boss was shot down
    kStageEndingFirstBoss = 94,     // the easy difficulties end after the first boss
    // Roam has ended: the run is recorded, then the to-be-continued sequence.
    kStageRoamOver = 95,
    // A demo has ended (frame limit, any input, or instead of an abort or a destroyed ship).
    kStageDemoOver = 96,
    // The abort sequence after F9 has ended: back to the title.
    kStageAborted = 97,
    // The ship has been destroyed: the run is recorded, then the game over.
    kStageShipDestroyed = 99,
};

// What a stage script and the result screen report to VumiStage::Run; the play frame after a
// script adds kStageShipDestroyed.
enum StageScriptResult : int32_t {
    kScriptGoesOn = 0,
    // The stage (or the result screen) is over.
    kScriptStageOver = 1,
    // The time has run out: the disconnection sequence plays.
    kScriptTimeOut = 2,
    // Set by Run itself while an abort is under way, whatever the frame produced.
    kScriptAborting = 3,
};

// The scenes with one way out: the game over, the between-stage and ending sequences, the system
// log and the login confirmation.
enum SceneProgress : int32_t {
    kSceneRunning = 0,
    kSceneDone = 1,
};

// VumiPlayerSelect::Login reports how many characters of the name are entered; this many
// complete it.
enum LoginResult : int32_t {
    kLoginComplete = 3,
};

// VumiPlayerSelect::Run: the chosen ship (its player type + 1), or back to the title.
enum SelectResult : int32_t {
    kSelectCancelled = -1,
    kSelectUndecided = 0,
    kSelectRazidIvoru = 1,
    kSelectVidozOder = 2,
};

// VumiConfigMenu::Run: open, then in the frame its closing ends the item it closed on, which is
// always the Return item.
enum ConfigMenuResult : int32_t {
    kConfigMenuOpen = -1,
    kConfigMenuClosed = 6,
};

// VumiRanking::DrawScreen: showing, then where the screen leads; the result stays until the
// state machine sets screenFrame again.
enum RankingResult : int32_t {
    kRankingShowing = 0,
    kRankingToTitle = 1,
    kRankingToDemo = 2,
};

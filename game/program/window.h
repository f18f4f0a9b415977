#pragma once
// The game's one window: the screen surface, the game state and its scenes, the pattern sets and
// ROP tables, the keys for pause, full screen, abort and quit, and the road of one frame.
#include <cstdint>
#include <string>

#include "game/services/low_power.h"
#include "orlix/frame_clock.h"
#include "orlix/orlix.h"

class VumiTitle;
class VumiStage;
class VumiPlayerSelect;
class VumiConfigMenu;
class VumiSystemLog;
class VumiManagement;

// Game states of the state machine.
enum VumiGameState : int32_t {
    kStateTitleEntry = 0,
    kStateTitle = 1,
    kStateStageEntry = 3,
    kStateStage = 5,
    kStateSelectEntry = 8,
    kStateLogin = 9,
    kStateLoginConfirm = 10,
    kStateChoice = 11,
    kStateSelectExit = 12,
    kStateToBeContinuedEntry = 14,
    kStateSequence = 15,
    kStateGameOverEntry = 17,
    kStateGameOver = 18,
    kStateConfigMenu = 20,
    kStateRankingEntry = 23,
    kStateRanking = 24,
    kStateEndingFirstBoss = 32,
    kStateSplash = 35,
    kStateSplashInit = 36,
    kStateEndingBossShotDown = 37,
    kStateEndingBossTouched = 40,
    kStateSystemLog = 43,
};

class VumiWindow : public Orlix::GGameWindow {
public:
    static constexpr const char* kClassName = "ZORVEK/MALTHEN";

    VumiWindow(int x, int y, plat::Hwnd parent);
    ~VumiWindow() override;

    void OnDestroy() override;
    plat::LResult OnCommand(int notifyCode, int id, plat::LParam control) override;
    void OnActivate(int active) override;
    void OnPaint(plat::Dc dc) override;
    void OnKeyDown(int virtualKey, plat::LParam lParam) override;
    plat::LResult OnMciSuccessful(int deviceId) override;
    int OnFrame(plat::Dc dc, int late) override;

    // The deferred start-up of the second frame; a failure ends the process.
    void InitGame();
    void LoadPatternSet();
    // 1 only when full screen was entered.
    int SetFullScreen(int on);
    // One frame of the state machine.
    void RunState();
    // What the state machine does with a result of the title or of the stage.
    void TitleResult(int32_t result);
    void StageResult(int32_t result);
    // Inserts the finished run into the ranking.
    void RecordRun();

    Orlix::ORLIX orlix{};
    int32_t fullScreen = 0;
    int32_t state = kStateSplash;
    int32_t playerChoice = 0;
    VumiTitle* title = nullptr;
    VumiStage* stage = nullptr;
    VumiPlayerSelect* playerSelect = nullptr;
    VumiConfigMenu* configMenu = nullptr;
    VumiSystemLog* systemLog = nullptr;
    VumiManagement* management = nullptr;
    int32_t pendingSet = -1;
    int8_t demoFlag = 0;
    int8_t demoIndex = -1;
    VumiLowPowerControl lowPower;
    // Set by the headless runner to record the stages it plays into their demo files.
    int8_t recordReplay = 0;

private:
    bool surfaceReady = false;
    void StopStageLoops();
    void StartEnding(int32_t variant);
    void RunSequence();
    plat::Dc frameDc = nullptr;
};

// How a fatal start-up failure ends the process; tests and the runner may watch it.
extern void (*g_fatalExit)(int code);
// Reads the working directory into g_currentDirectory; false (errno says why, and the folder read
// before is kept) when the system cannot name it or the full paths of the game's files in it would
// be longer than the system takes (ENAMETOOLONG).
bool ReadCurrentDirectory();
// Reads up to one table's 65,536 bytes of the file at path into table: a shorter file leaves the
// rest of the table as it was. A null table or a file that cannot be opened is reported through
// the library's error box.
void ReadRopFromFile(uint8_t* table, const char* path);

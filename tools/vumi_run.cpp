// vumi-run: the real game on the headless back end. It plays from the start as the game does,
// with keys from a file or the automatic pilot, captures what the game shows, and reports.
#include <signal.h>
#include <stdlib.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "game/program/app.h"
#include "game/program/window.h"
#include "game/scenes/management.h"
#include "game/scenes/player_select.h"
#include "game/scenes/title.h"
#include "game/ship/player.h"
#include "game/stages/stage.h"
#include "platform/backend.h"
#include "platform/clock.h"
#include "platform/end_signals.h"
#include "platform/headless/headless.h"
#include "platform/message_box.h"
#include "platform/window.h"
#include "settings/config.h"
#include "settings/game_folder.h"
#include "tools/game_folder_copy.h"
#include "tools/pilot.h"
#include "tools/private_folder.h"
#include "tools/run_options.h"

namespace {

RunOptions g_options;
// The temporary folder (absolute) and the run's own folder in it: its single-instance lock, and the
// copy of the game folder it plays in when it was started without game data. Removed at the end,
// or by a later run when this one is ended on the spot.
std::string g_temporary;
PrivateFolder g_private;
std::vector<FrameKey> g_keys;
AutoPilot g_pilot;

// What --stats reports, taken after every frame (the window is gone by the time the run ends).
struct Snapshot {
    int64_t frames = 0;
    int32_t state = 0;
    const char* scene = "none";
    int64_t score = 0;
    int32_t timeLeft = 0;
    int32_t gauge = 0;
    int32_t stageCode = -1;
    int32_t sceneFrame = 0;
    int32_t ship = 0;
    int32_t weapon = 0;
} g_last;

// What --timing reports: the wall time of each game frame from the end of the previous frame's
// capture to this frame's, so that hashing and PNG writing stay out of it. The two splash frames
// carry the start-up and are left out.
struct FrameTiming {
    using Clock = std::chrono::steady_clock;
    Clock::time_point lastEnd;
    int64_t frames = 0;
    double seconds = 0;
    double worst = 0;
    int64_t worstFrame = 0;

    static constexpr int64_t kStartUpFrames = 2;

    void FrameDone(int64_t frame, Clock::time_point now) {
        if (frame > kStartUpFrames) {
            const double s = std::chrono::duration<double>(now - lastEnd).count();
            ++frames;
            seconds += s;
            if (s > worst) worst = s, worstFrame = frame;
        }
    }
} g_timing;

const char* SceneOf(const VumiWindow& w) {
    switch (w.state) {
        case kStateSplash:
        case kStateSplashInit:
            return "splash";
        case kStateTitleEntry:
        case kStateTitle:
            return "title";
        case kStateSelectEntry:
        case kStateLogin:
        case kStateLoginConfirm:
            return "login";
        case kStateChoice:
        case kStateSelectExit:
            return "selection";
        case kStateStageEntry:
        case kStateStage:
            return w.demoFlag ? "demo" : "stage";
        case kStateToBeContinuedEntry:
        case kStateSequence:
        case kStateEndingBossTouched:
        case kStateEndingBossShotDown:
        case kStateEndingFirstBoss:
            return "sequence";
        case kStateGameOverEntry:
        case kStateGameOver:
            return "gameover";
        case kStateConfigMenu:
            return "config";
        case kStateSystemLog:
            return "syslog";
        case kStateRankingEntry:
        case kStateRanking:
            return "ranking";
        default:
            return "other";
    }
}

// What --stages reports when the stage code changes or the stage's frame number jumps: the frame
// the stage had, with its kills.
struct StageTrack {
    int32_t code = -1;
    int32_t frame = 0;
    int32_t kills = 0;
    bool playing = false;
} g_stageTrack;

void TrackStage(const VumiWindow& w, int64_t frame) {
    const int32_t code = w.stage ? w.stage->stageCode : -1;
    if (code != g_stageTrack.code && g_stageTrack.code >= 0 && w.management) {
        std::printf("stage %d to %d frame %" PRId64 " stage-frame %d kills %d time %d reserve %d\n",
                    g_stageTrack.code, code, frame, g_stageTrack.frame, g_stageTrack.kills,
                    w.management->timeLeft, w.management->timeReserve);
    }
    // Eschatology moves its frame number when a fight ends.
    if (code == g_stageTrack.code && w.stage && w.stage->frame != g_stageTrack.frame &&
        w.stage->frame != g_stageTrack.frame + 1 && w.management) {
        std::printf("stage %d jumps frame %" PRId64 " stage-frame %d to %d kills %d time %d reserve %d\n",
                    code, frame, g_stageTrack.frame, w.stage->frame, w.stage->kills, w.management->timeLeft,
                    w.management->timeReserve);
    }
    // The last stage ends in a sequence, not in another stage code.
    const bool playing = w.stage && w.state == kStateStage;
    if (g_stageTrack.playing && !playing && w.management) {
        std::printf("stage %d leaves frame %" PRId64 " stage-frame %d kills %d time %d reserve %d\n",
                    g_stageTrack.code, frame, g_stageTrack.frame, g_stageTrack.kills, w.management->timeLeft,
                    w.management->timeReserve);
    }
    g_stageTrack.playing = playing;
    g_stageTrack.code = code;
    if (w.stage) {
        g_stageTrack.frame = w.stage->frame;
        g_stageTrack.kills = w.stage->kills;
    }
}

void TakeSnapshot(const VumiWindow& w, int64_t frame) {
    g_last.frames = frame;
    g_last.state = w.state;
    g_last.scene = SceneOf(w);
    if (w.management) {
        g_last.score = w.management->score;
        g_last.timeLeft = w.management->timeLeft;
        g_last.gauge = w.management->gauge;
        g_last.ship = w.management->player->type;
        g_last.weapon = w.management->player->weapon;
    }
    g_last.stageCode = w.stage ? w.stage->stageCode : -1;
    g_last.sceneFrame = w.stage && w.state == kStateStage ? w.stage->frame : w.title ? w.title->frame : 0;
}

void Report() {
    // Standard output is the run's data (hashes, stage lines, figures): the boxes the game showed
    // are messages.
    for (const plat::MessageBoxRecord& box : plat::MessageBoxLog())
        std::fprintf(stderr, "message: [%s] %s\n", box.caption.c_str(), box.text.c_str());
    if (g_options.stats) {
        std::printf("frames %" PRId64 "\nstate %d\nscene %s\nscore %" PRId64
                    "\ntime %d\ngauge %d\nstage %d\n"
                    "scene-frame %d\nship %d\nweapon %d\nlogin %s\n",
                    g_last.frames, g_last.state, g_last.scene, g_last.score, g_last.timeLeft, g_last.gauge,
                    g_last.stageCode, g_last.sceneFrame, g_last.ship, g_last.weapon, g_loginName);
    }
    if (g_options.timing && g_timing.frames > 0) {
        std::printf("timing frames %" PRId64 " seconds %.6f fps %.1f worst-us %.1f worst-frame %" PRId64 "\n",
                    g_timing.frames, g_timing.seconds, g_timing.frames / g_timing.seconds,
                    g_timing.worst * 1e6, g_timing.worstFrame);
    }
    std::fflush(stdout);
    g_private.Remove();
}

// A fatal start-up failure ends the process from inside the game: report first.
void FatalExit(int code) {
    Report();
    std::exit(code);
}

uint32_t FixedSeed() {
    return g_options.seed;
}

int64_t g_lastFrame = 0;  // the game's frame counter at the last frame it drew
int64_t g_frame = 0;      // the frame of the game's clock the run has reached
bool g_quitPosted = false;
bool g_stageReached = false;
bool g_runPlayed = false;     // a stage that is not a demo has been played
bool g_scriptLoaded = false;  // the input's keys are scheduled
int64_t g_waited = 0;         // frames the game has waited for a key since the input was spent

// The frame the game's clock stands at: one every interval from its start, drawn or not (a pause
// draws none). Without a pause it is the game's own frame counter.
int64_t ClockFrame(const VumiWindow& w, uint32_t now) {
    if (!w.interval) return w.frameCount;
    return static_cast<int64_t>((now - w.startTime) / w.interval) + 1;
}

// Ends the run when it is over by the frame it has reached; every frame of the clock comes here,
// the drawn ones and the paused ones.
void FramesPassed(const VumiWindow& w, int64_t frame, bool paused) {
    const int64_t passed = frame - g_frame;
    g_frame = frame;
    bool done = g_options.frames && frame >= g_options.frames;
    // Without a frame count the run ends back at the title after the run it played: the pilot
    // would log in again for ever, and the idle title only ever plays demos. A spent input
    // leaves the game waiting for a key: at the title, the login or a menu, or in a pause.
    if (!g_options.frames) {
        if (!paused && w.state == kStateStage && !w.demoFlag) g_runPlayed = true;
        if (!paused && g_runPlayed && w.state == kStateTitle) done = true;
        uint32_t next = 0;
        const bool spent = g_scriptLoaded && !g_options.autopilot && !plat::headless::NextScriptTime(&next);
        g_waited = spent && (paused || !g_runPlayed) ? g_waited + passed : 0;
        if (g_waited >= kRunWaitFrames) done = true;
    }
    // A recording ends once the stage has played its full demo length.
    if (!paused && g_options.recordDemo && w.state == kStateStage && w.stage &&
        w.stage->frame > VumiStage::kDemoFrames)
        done = true;
    if (done && !g_quitPosted) {
        g_quitPosted = true;
        plat::PostQuitMessage(0);
    }
}

VumiWindow* GameWindow() {
    return dynamic_cast<VumiWindow*>(g_app ? g_app->mainWindow : nullptr);
}

// A paused game draws nothing: its frames pass in the sleeps of its clock, one a frame.
void OnSleep(uint32_t ms) {
    VumiWindow* w = GameWindow();
    if (!w || w->State() == 0 || g_frame == 0) return;
    const int64_t frame = ClockFrame(*w, plat::TimeGetTime() + ms);
    if (frame <= g_frame) return;
    g_last.frames = frame;
    FramesPassed(*w, frame, /*paused=*/true);
}

void OnCapturedFrame(const plat::headless::Frame& frame) {
    const auto now = FrameTiming::Clock::now();
    VumiWindow* w = GameWindow();
    // Only the first picture of each game frame counts (a paint presents too).
    if (!w || w->frameCount == g_lastFrame) return;
    g_lastFrame = w->frameCount;
    const int64_t number = ClockFrame(*w, plat::TimeGetTime());
    g_timing.FrameDone(number, now);
    if (g_lastFrame == 1) {
        std::string error;
        if (!plat::headless::LoadKeyScript(KeyScriptFor(g_keys, w->startTime), &error)) {
            std::fprintf(stderr, "vumi-run: input: %s\n", error.c_str());
        }
        g_scriptLoaded = true;
        if (g_options.recordDemo) w->recordReplay = 1;
        // The settings are loaded by now; relogin continues at this index.
        if (g_options.startStage >= 0) g_config.continueStage = g_options.startStage;
    }
    // Until the first stage starts, the title's menu stands on "relogin -host".
    if (g_options.startStage >= 0 && !g_stageReached) {
        if (w->title && w->state == kStateTitle) w->title->cursor = 1;
        g_stageReached = w->state == kStateStage;
    }
    TakeSnapshot(*w, number);
    if (g_options.stages) TrackStage(*w, number);
    if (g_options.pngEvery && number % g_options.pngEvery == 0) {
        char name[64];
        std::snprintf(name, sizeof name, "/frame_%06" PRId64 ".png", number);
        frame.WritePng(g_options.pngDir + name);
    }
    if (g_options.hashEvery && number % g_options.hashEvery == 0)
        std::printf("hash %" PRId64 " %016" PRIx64 "\n", number, frame.Hash());
    if (g_options.autopilot) g_pilot.Step(*w, w->dueTime);
    FramesPassed(*w, number, /*paused=*/false);
    g_timing.lastEnd = FrameTiming::Clock::now();
}

namespace fs = std::filesystem;

// Whether `folder` holds all of the game's data folders. One that holds only some of them is named
// on standard error with those it lacks: the game would play on there in error after error, and
// *partial says so.
bool HoldsTheGameData(const std::string& folder, bool* partial) {
    const std::vector<std::string> missing = MissingGameDataFolders(folder);
    *partial = !missing.empty() && missing.size() < std::size(kGameDataFolders);
    if (*partial) {
        std::string names;
        for (const std::string& name : missing) names += (names.empty() ? "" : ", ") + name;
        std::fprintf(stderr, "vumi-run: %s holds only some of the game's data: no %s\n",
                     ShownPath(folder).c_str(), names.c_str());
    }
    return missing.empty();
}

// The temporary folder as messages name it.
std::string TemporaryFolderShown() {
    const char* set = getenv("TMPDIR");
    return g_temporary + (set && *set ? " (TMPDIR)" : "");
}

bool MakePrivateDir(std::string* why) {
    std::string failed;
    if (g_private.Make(g_temporary, &failed)) return true;
    *why = "cannot make the run's own folder in " + TemporaryFolderShown() + ": " + failed;
    return false;
}

// Started where there is no game data (the repository's root, say), the run plays in a private
// copy of the game folder the build writes beside the program, so that nothing of the player's
// changes; the paths of the command line keep their meaning. A folder with some of the game's
// data but not all is refused: the game would play on in error after error.
bool MoveToTheGameFolder() {
    bool partial = false;
    if (HoldsTheGameData(".", &partial)) return true;
    if (partial) return false;
    const std::string beside = GameFolderBesideProgram();
    if (beside.empty() || (!HoldsTheGameData(beside, &partial) && !partial)) return true;
    if (partial) return false;
    std::error_code failed;
    if (g_options.pngEvery) g_options.pngDir = fs::absolute(g_options.pngDir, failed).string();
    if (const char* trace = getenv("VUMI_PILOT_TRACE"); !failed && trace && *trace)
        setenv("VUMI_PILOT_TRACE", fs::absolute(trace, failed).c_str(), 1);
    // Made inside the folder it copies, the copy would copy itself, and a run that was killed would
    // leave it in the very folder it is there to keep unchanged.
    std::string why = failed ? failed.message() : "";
    if (!failed && LiesInsideGameFolder(g_temporary, beside))
        why = "the temporary folder " + TemporaryFolderShown() + " lies inside it; set TMPDIR to one outside";
    const std::string copy = why.empty() && MakePrivateDir(&why) ? g_private.Path() + "/run" : "";
    if (!why.empty() || !CopyGameFolder(beside, copy, &why) || chdir(copy.c_str()) != 0) {
        if (why.empty()) why = copy + ": " + std::strerror(errno);
        std::fprintf(stderr, "vumi-run: cannot play in a copy of %s: %s\n", beside.c_str(), why.c_str());
        return false;
    }
    std::fprintf(stderr, "vumi-run: no game data here, playing in a copy of %s at %s (removed at the end)\n",
                 beside.c_str(), copy.c_str());
    return true;
}

// The signals that would end the run on the spot, leaving its folder behind, beside those the game
// itself takes: a closed pipe (`vumi-run ... | head`), SIGQUIT, the timers, the user signals, the
// limits, the real-time signals. A fault (SIGSEGV, SIGABRT, ...) cannot be ended as a quit: a
// later run removes what it leaves.
std::vector<int> MoreEndSignals() {
    std::vector<int> signals = {SIGPIPE, SIGQUIT, SIGALRM, SIGUSR1, SIGUSR2, SIGVTALRM,
                                SIGPROF, SIGXCPU, SIGXFSZ, SIGIO,   SIGPWR,  SIGSTKFLT};
    for (int s = SIGRTMIN; s <= SIGRTMAX; ++s) signals.push_back(s);
    return signals;
}

}  // namespace

int main(int argc, char** argv) {
    std::string error;
    if (!ParseRunOptions(argc, argv, &g_options, &error)) {
        std::fprintf(stderr, "vumi-run: %s\n", error.c_str());
        return 2;
    }
    if (g_options.help) {
        std::fputs(RunUsage().c_str(), stdout);
        return 0;
    }
    if (g_options.touch) g_pilot.goal = PilotGoal::Touch;
    if (!g_options.inputPath.empty() && !ReadInputScript(g_options.inputPath, &g_keys, &error)) {
        std::fprintf(stderr, "vumi-run: %s: %s\n", g_options.inputPath.c_str(), error.c_str());
        return 2;
    }
    if (g_options.pngEvery) {
        std::error_code failed;
        std::filesystem::create_directories(g_options.pngDir, failed);
        if (failed) {
            std::fprintf(stderr, "vumi-run: %s: %s\n", g_options.pngDir.c_str(), failed.message().c_str());
            return 2;
        }
    }
    // At once: the run may move into its copy before the folder is used.
    g_temporary = RunTemporaryFolder();
    // A signal from here on ends the game as a quit does (as the game does), and so the run
    // removes its private folder.
    plat::CloseWindowsOnEndSignals(MoreEndSignals());
    SweepEndedRuns(g_temporary);
    const bool placed = MoveToTheGameFolder();
    // Each run gets its own single-instance lock, so that runs side by side do not refuse each
    // other; a run that finds VUMI_RUN_SHARED_LOCK set uses the session's lock like the game.
    std::string ignored;
    if (placed && !getenv("VUMI_RUN_SHARED_LOCK") && MakePrivateDir(&ignored))
        setenv("XDG_RUNTIME_DIR", g_private.Path().c_str(), 1);
    if (!placed) {
        g_private.Remove();
        return 2;
    }
    plat::SelectBackend(plat::BackendKind::Headless);
    plat::headless::SetTime(10000);
    g_startSeed = &FixedSeed;
    plat::headless::SetFrameHook(&OnCapturedFrame, /*keepLastFrame=*/false);  // it hashes in the hook
    plat::headless::SetSleepHook(&OnSleep);
    g_fatalExit = &FatalExit;
    const int code = GameMain(nullptr, nullptr, "", 1);
    Report();
    return code;
}

// vumi-run: the real game on the headless back end. It plays from the start as the game does,
// with keys from a file or the automatic pilot, captures what the game shows, and reports.
#include <fcntl.h>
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
#include "platform/files.h"
#include "platform/headless/headless.h"
#include "platform/message_box.h"
#include "platform/system.h"
#include "platform/window.h"
#include "settings/config.h"
#include "settings/game_folder.h"
#include "tools/pilot.h"
#include "tools/run_options.h"

namespace {

RunOptions g_options;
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

// The run's own outputs, its frames and standard output: the first that fails is said, with its
// reason, and ends the run as a quit does, in failure (as a full standard output ends the standard
// tools). A closed pipe is no failure: its signal ends the run as a quit.
bool g_outputFailed = false;
bool g_standardOutputFailed = false;
std::string g_frameFailure;  // the failed frame's entry among plat::FailedWrites: none of the game's
bool g_quitPosted = false;

void EndTheRun() {
    if (g_quitPosted) return;
    g_quitPosted = true;
    plat::PostQuitMessage(0);
}

// Says, once, that standard output has failed, when it has; false then. Asked after each write, so
// that errno is still the write's.
bool StandardOutputWritten() {
    if (g_standardOutputFailed) return false;
    if (!std::ferror(stdout)) return true;
    const int error = errno;
    g_standardOutputFailed = true;
    if (error != EPIPE) {
        g_outputFailed = true;
        std::fprintf(stderr, "vumi-run: standard output: %s\n", std::strerror(error));
    }
    return false;
}

// Flushes and closes standard output at the end of the run; false when something of it was lost.
bool CloseStandardOutput() {
    std::fflush(stdout);
    const bool written = StandardOutputWritten();
    const bool closed = std::fclose(stdout) == 0;
    if (written && !closed && errno != EPIPE) {
        std::fprintf(stderr, "vumi-run: standard output: %s\n", std::strerror(errno));
        g_outputFailed = true;
    }
    return !g_outputFailed;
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
}

// A fatal start-up failure ends the process from inside the game: report first.
void FatalExit(int code) {
    Report();
    CloseStandardOutput();
    std::exit(code);
}

uint32_t FixedSeed() {
    return g_options.seed;
}

int64_t g_lastFrame = 0;  // the game's frame counter at the last frame it drew
int64_t g_frame = 0;      // the frame of the game's clock the run has reached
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
    if (done) EndTheRun();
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
    if (g_options.stages && !g_standardOutputFailed) TrackStage(*w, number);
    StandardOutputWritten();
    if (g_options.pngEvery && number % g_options.pngEvery == 0 && g_frameFailure.empty()) {
        char name[64];
        std::snprintf(name, sizeof name, "/frame_%06" PRId64 ".png", number);
        // The file layer names the file and the reason; the run's line says what became of the run.
        if (!frame.WritePng(g_options.pngDir + name)) {
            const int error = errno;
            // Its own entry, which is none where the frame was not told as a failed write.
            const std::string own = plat::NormalisePath(g_options.pngDir + name) + ": ";
            g_frameFailure = name;
            for (const std::string& failed : plat::FailedWrites())
                if (failed.compare(0, own.size(), own) == 0) g_frameFailure = failed;
            g_outputFailed = true;
            std::fprintf(stderr, "vumi-run: frame %" PRId64 " could not be written (%s): the run ends\n",
                         number, std::strerror(error));
        }
    }
    if (g_options.hashEvery && number % g_options.hashEvery == 0 && !g_standardOutputFailed)
        std::printf("hash %" PRId64 " %016" PRIx64 "\n", number, frame.Hash());
    StandardOutputWritten();
    if (g_outputFailed) EndTheRun();
    if (g_options.autopilot) g_pilot.Step(*w, w->dueTime);
    FramesPassed(*w, number, /*paused=*/false);
    g_timing.lastEnd = FrameTiming::Clock::now();
}

namespace fs = std::filesystem;

// One line on standard error, the run's name before it.
void Say(const std::string& line) {
    std::fprintf(stderr, "vumi-run: %s\n", line.c_str());
}

// The paths of the command line keep their meaning once the run has moved into the run/ beside
// the program: made absolute while the run is where it started. False with *why when the start
// folder cannot be named.
bool FixCommandPaths(std::string* why) {
    std::error_code failed;
    if (g_options.pngEvery) g_options.pngDir = fs::absolute(g_options.pngDir, failed).string();
    if (failed) {
        *why = failed.message();
        return false;
    }
    if (!g_options.saveFolder.empty())
        g_options.saveFolder = fs::absolute(g_options.saveFolder, failed).string();
    if (failed) {
        *why = failed.message();
        return false;
    }
    const char* trace = getenv("VUMI_PILOT_TRACE");
    if (!trace || !*trace) return true;
    const std::string absolute = fs::absolute(trace, failed).string();
    if (failed) {
        *why = failed.message();
        return false;
    }
    setenv("VUMI_PILOT_TRACE", absolute.c_str(), 1);
    return true;
}

// Moves into the game folder as the game finds it: the folder the run starts in, else the run/
// beside the program. False, said in one line, when there is none, or when the one found holds only
// some of the game's data: the game would play on there in error after error.
bool EnterTheGameFolder() {
    const GameFolderLookup lookup = EnterGameFolder();
    if (lookup.found == GameFolderFound::Nowhere) {
        if (lookup.beside.empty()) {
            Say("no game data in " + lookup.start + ", and the program's own folder cannot be read");
        } else {
            Say("no game data in " + lookup.start + " nor in " + lookup.beside);
        }
        return false;
    }
    const std::vector<std::string> missing = MissingGameDataFolders(".");
    if (missing.empty()) return true;
    std::string names;
    for (const std::string& name : missing) names += (names.empty() ? "" : ", ") + name;
    const std::string& folder = lookup.found == GameFolderFound::Beside ? lookup.beside : lookup.start;
    Say(folder + " holds only some of the game's data: no " + names);
    return false;
}

// What the game writes goes to an overlay of the game folder: in memory, or in the folder the
// command names (made when missing). False, said in one line, when that folder cannot be one.
bool SetTheOverlay() {
    if (g_options.saveFolder.empty()) {
        plat::SetOverlay(plat::Overlay::Memory);
        return true;
    }
    const std::string& folder = g_options.saveFolder;
    std::error_code failed;
    fs::create_directories(folder, failed);
    if (failed) {
        Say(EscapedText(folder) + ": " + failed.message());
        return false;
    }
    if (!fs::is_directory(folder, failed)) {
        Say(EscapedText(folder) + ": not a folder");
        return false;
    }
    // The game takes the folder's lock, which wants the folder readable: one that is not would
    // play unguarded against a second run.
    const int readable = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (readable < 0) {
        Say(EscapedText(folder) +
            ": its lock cannot be taken, so a second run could write over it: " + std::strerror(errno));
        return false;
    }
    close(readable);
    // Looked at here too, so that the run refused says which folder; the game takes it for good.
    int holder = 0;
    const plat::InstanceLock lock = plat::AcquireFolderLock(folder, &holder);
    plat::ReleaseFolderLocks();
    if (lock == plat::InstanceLock::AlreadyRunning) {
        Say(EscapedText(folder) + ": another run plays with this save folder" +
            (holder > 0 ? " (process " + std::to_string(holder) + ")" : std::string()));
        return false;
    }
    if (lock == plat::InstanceLock::Failed) return false;  // said by the lock, in one line
    plat::SetOverlay(plat::Overlay::Folder, folder);
    return true;
}

// Everything before the game starts; false when the run must not play (said on standard error).
bool PrepareTheRun() {
    std::string why;
    if (!FixCommandPaths(&why)) {
        Say("cannot name the folder the run starts in: " + why);
        return false;
    }
    return EnterTheGameFolder() && SetTheOverlay();
}

}  // namespace

int main(int argc, char** argv) {
    plat::OpenStandardDescriptors();
    std::string error;
    if (!ParseRunOptions(argc, argv, &g_options, &error)) {
        Say(error);
        return 2;
    }
    if (g_options.help) {
        std::fputs(RunUsage().c_str(), stdout);
        return CloseStandardOutput() ? 0 : 1;
    }
    if (g_options.touch) g_pilot.goal = PilotGoal::Touch;
    if (!g_options.inputPath.empty() && !ReadInputScript(g_options.inputPath, &g_keys, &error)) {
        Say(EscapedText(g_options.inputPath) + ": " + error);
        return 2;
    }
    // A signal from here on ends the game as a quit does (as the game does), and so a save folder
    // gets what the game writes at its end; a closed pipe (`vumi-run ... | head`) too.
    const int pipe[] = {SIGPIPE};
    plat::CloseWindowsOnEndSignals(pipe);
    if (!PrepareTheRun()) return 2;
    // Made once the run is sure to play: a refused run writes nothing.
    if (g_options.pngEvery) {
        std::error_code failed;
        fs::create_directories(g_options.pngDir, failed);
        if (failed) {
            Say(EscapedText(g_options.pngDir) + ": " + failed.message());
            return 2;
        }
    }
    plat::SelectBackend(plat::BackendKind::Headless);
    plat::headless::SetTime(10000);
    g_startSeed = &FixedSeed;
    plat::headless::SetFrameHook(&OnCapturedFrame, /*keepLastFrame=*/false);  // it hashes in the hook
    plat::headless::SetSleepHook(&OnSleep);
    g_fatalExit = &FatalExit;
    const int code = GameMain(nullptr, nullptr, "", 1);
    Report();
    // A script must never take a lost frame, hash, recording or ranking for done.
    const bool outputs = CloseStandardOutput();
    std::vector<std::string> failed = plat::FailedWrites();
    std::erase(failed, g_frameFailure);  // said already
    if (!failed.empty()) {
        Say(std::to_string(failed.size()) + (failed.size() == 1 ? " write" : " writes") +
            " of the game failed; the first: " + failed.front());
    }
    if (!outputs || !failed.empty()) return code == 0 ? 1 : code;
    return code;
}

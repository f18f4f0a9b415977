// vumi-run: the real game on the headless back end. It plays from the start as the game does,
// with keys from a file or the automatic pilot, captures what the game shows, and reports.
#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <cinttypes>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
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
#include "platform/headless/headless.h"
#include "platform/message_box.h"
#include "platform/window.h"
#include "settings/config.h"
#include "tools/pilot.h"
#include "tools/run_options.h"

namespace {

RunOptions g_options;
std::string g_lockDir;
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

void TrackStage(const VumiWindow& w) {
    const int32_t code = w.stage ? w.stage->stageCode : -1;
    if (code != g_stageTrack.code && g_stageTrack.code >= 0 && w.management) {
        std::printf("stage %d to %d frame %" PRId64 " stage-frame %d kills %d time %d reserve %d\n",
                    g_stageTrack.code, code, static_cast<int64_t>(w.frameCount), g_stageTrack.frame,
                    g_stageTrack.kills, w.management->timeLeft, w.management->timeReserve);
    }
    // Eschatology moves its frame number when a fight ends.
    if (code == g_stageTrack.code && w.stage && w.stage->frame != g_stageTrack.frame &&
        w.stage->frame != g_stageTrack.frame + 1 && w.management) {
        std::printf("stage %d jumps frame %" PRId64 " stage-frame %d to %d kills %d time %d reserve %d\n",
                    code, static_cast<int64_t>(w.frameCount), g_stageTrack.frame, w.stage->frame,
                    w.stage->kills, w.management->timeLeft, w.management->timeReserve);
    }
    // The last stage ends in a sequence, not in another stage code.
    const bool playing = w.stage && w.state == kStateStage;
    if (g_stageTrack.playing && !playing && w.management) {
        std::printf("stage %d leaves frame %" PRId64 " stage-frame %d kills %d time %d reserve %d\n",
                    g_stageTrack.code, static_cast<int64_t>(w.frameCount), g_stageTrack.frame,
                    g_stageTrack.kills, w.management->timeLeft, w.management->timeReserve);
    }
    g_stageTrack.playing = playing;
    g_stageTrack.code = code;
    if (w.stage) {
        g_stageTrack.frame = w.stage->frame;
        g_stageTrack.kills = w.stage->kills;
    }
}

void TakeSnapshot(const VumiWindow& w) {
    g_last.frames = w.frameCount;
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
    if (!g_lockDir.empty()) {
        std::error_code ignored;
        std::filesystem::remove_all(g_lockDir, ignored);
    }
}

// A fatal start-up failure ends the process from inside the game: report first.
void FatalExit(int code) {
    Report();
    std::exit(code);
}

uint32_t FixedSeed() {
    return g_options.seed;
}

int64_t g_lastFrame = 0;
bool g_quitPosted = false;
bool g_stageReached = false;
bool g_runPlayed = false;  // a stage that is not a demo has been played

void OnCapturedFrame(const plat::headless::Frame& frame) {
    const auto now = FrameTiming::Clock::now();
    auto* w = dynamic_cast<VumiWindow*>(g_app ? g_app->mainWindow : nullptr);
    // Only the first picture of each game frame counts (a paint presents too).
    if (!w || w->frameCount == g_lastFrame) return;
    g_lastFrame = w->frameCount;
    g_timing.FrameDone(g_lastFrame, now);
    if (g_lastFrame == 1) {
        std::string error;
        if (!plat::headless::LoadKeyScript(KeyScriptFor(g_keys, w->startTime), &error)) {
            std::fprintf(stderr, "vumi-run: input: %s\n", error.c_str());
        }
        if (g_options.recordDemo) w->recordReplay = 1;
        // The settings are loaded by now; relogin continues at this index.
        if (g_options.startStage >= 0) g_config.continueStage = g_options.startStage;
    }
    // Until the first stage starts, the title's menu stands on "relogin -host".
    if (g_options.startStage >= 0 && !g_stageReached) {
        if (w->title && w->state == kStateTitle) w->title->cursor = 1;
        g_stageReached = w->state == kStateStage;
    }
    TakeSnapshot(*w);
    if (g_options.stages) TrackStage(*w);
    if (g_options.pngEvery && g_lastFrame % g_options.pngEvery == 0) {
        char name[64];
        std::snprintf(name, sizeof name, "/frame_%06" PRId64 ".png", g_lastFrame);
        frame.WritePng(g_options.pngDir + name);
    }
    if (g_options.hashEvery && g_lastFrame % g_options.hashEvery == 0)
        std::printf("hash %" PRId64 " %016" PRIx64 "\n", g_lastFrame, frame.Hash());
    if (g_options.autopilot) g_pilot.Step(*w, w->dueTime);
    bool done = g_options.frames && g_lastFrame >= g_options.frames;
    // Without a frame count the run ends back at the title after the run it played: the pilot
    // would log in again for ever, and the idle title only ever plays demos.
    if (!g_options.frames) {
        if (w->state == kStateStage && !w->demoFlag) g_runPlayed = true;
        if (g_runPlayed && w->state == kStateTitle) done = true;
    }
    // A recording ends once the stage has played its full demo length.
    if (g_options.recordDemo && w->state == kStateStage && w->stage &&
        w->stage->frame > VumiStage::kDemoFrames)
        done = true;
    if (done && !g_quitPosted) {
        g_quitPosted = true;
        plat::PostQuitMessage(0);
    }
    g_timing.lastEnd = FrameTiming::Clock::now();
}

namespace fs = std::filesystem;

// A folder that holds any of the game's data folders is a game folder: what it lacks is reported
// as the game reports it.
bool HoldsGameData(const fs::path& folder) {
    std::error_code ignored;
    for (const char* name : {"bmp", "rop", "se", "bgm", "data"})
        if (fs::exists(folder / name, ignored)) return true;
    return false;
}

// Started where there is no game data (the repository's root, say), the run plays in the game
// folder the build writes beside the program; the paths of the command line keep their meaning.
bool MoveToTheGameFolder() {
    if (HoldsGameData(".")) return true;
    std::error_code failed;
    const fs::path beside = fs::read_symlink("/proc/self/exe", failed).parent_path() / "run";
    if (failed || !HoldsGameData(beside)) return true;
    if (g_options.pngEvery) g_options.pngDir = fs::absolute(g_options.pngDir, failed).string();
    if (const char* trace = getenv("VUMI_PILOT_TRACE"); !failed && trace && *trace)
        setenv("VUMI_PILOT_TRACE", fs::absolute(trace, failed).c_str(), 1);
    if (failed || chdir(beside.c_str()) != 0) {
        std::fprintf(stderr, "vumi-run: cannot play in %s\n", beside.c_str());
        return false;
    }
    std::fprintf(stderr, "vumi-run: no game data here, playing in %s\n", beside.c_str());
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    std::string error;
    if (!ParseRunOptions(argc, argv, &g_options, &error)) {
        std::fprintf(stderr, "vumi-run: %s\n%s", error.c_str(), RunUsage().c_str());
        return 2;
    }
    if (g_options.help) {
        std::fputs(RunUsage().c_str(), stdout);
        return 0;
    }
    if (g_options.touch) g_pilot.goal = PilotGoal::Touch;
    if (g_options.pngEvery) {
        std::error_code failed;
        std::filesystem::create_directories(g_options.pngDir, failed);
        if (failed) {
            std::fprintf(stderr, "vumi-run: %s: %s\n", g_options.pngDir.c_str(), failed.message().c_str());
            return 2;
        }
    }
    if (!g_options.inputPath.empty()) {
        std::ifstream in(g_options.inputPath);
        std::stringstream text;
        text << in.rdbuf();
        if (!in || !ParseInputScript(text.str(), &g_keys, &error)) {
            std::fprintf(stderr, "vumi-run: %s: %s\n", g_options.inputPath.c_str(),
                         in ? error.c_str() : "cannot be read");
            return 2;
        }
    }
    if (!MoveToTheGameFolder()) return 2;
    // Each run gets its own single-instance lock, so that runs side by side do not refuse each
    // other; a run that finds VUMI_RUN_SHARED_LOCK set uses the session's lock like the game.
    if (!getenv("VUMI_RUN_SHARED_LOCK")) {
        char lockDir[] = "/tmp/vumi-run-XXXXXX";
        if (mkdtemp(lockDir)) {
            g_lockDir = lockDir;
            setenv("XDG_RUNTIME_DIR", lockDir, 1);
        }
    }
    plat::SelectBackend(plat::BackendKind::Headless);
    plat::CloseWindowsOnEndSignals();  // as the game does
    plat::headless::SetTime(10000);
    g_startSeed = &FixedSeed;
    plat::headless::SetFrameHook(&OnCapturedFrame, /*keepLastFrame=*/false);  // it hashes in the hook
    g_fatalExit = &FatalExit;
    const int code = GameMain(nullptr, nullptr, "", 1);
    Report();
    return code;
}

// Whole game frames on the headless back end, and the two per-frame copies that dominated them
// (the full-screen zoom and the raster draw) beside a plain copy of the same bytes.
//
// The game runs in vumi-run, one process per repetition, in a private copy of the game folder
// whose Config.inf picks the window or full screen; the runner reports the wall time of its
// frames (start-up left out) and the slowest one. Pin the whole run to one core and compare
// figures inside one run:
//   taskset -c 3 build/release/bench/frame_bench
// At the end it prints, from each case's fastest repetition, frames per second and the slowest
// frame, and how many times slower than its floor the zoom and the raster draw are.
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "game/services/custom_table.h"
#include "game/services/draw.h"
#include "orlix/orlix.h"
#include "orlix/pattern.h"
#include "orlix/pattern_pixels.h"
#include "platform/backend.h"
#include "platform/display.h"

namespace {

namespace fs = std::filesystem;

// --- whole frames -------------------------------------------------------------------------------

// A private game folder per screen mode, made on first use and removed at exit.
class GameFolders {
public:
    ~GameFolders() {
        std::error_code ignored;
        for (const auto& [mode, dir] : dirs_) fs::remove_all(dir, ignored);
    }
    const fs::path& For(int screenMode) {
        auto it = dirs_.find(screenMode);
        if (it != dirs_.end()) return it->second;
        const fs::path source = VUMI_GAME_DIR;
        std::string pattern = (fs::temp_directory_path() / "frame-bench-XXXXXX").string();
        if (!mkdtemp(pattern.data())) std::abort();
        const fs::path dir = pattern;
        for (const char* folder : {"rop", "se", "bgm", "bmp"})
            fs::create_directory_symlink(source / folder, dir / folder);
        fs::copy(source / "data", dir / "data", fs::copy_options::recursive);
        std::ofstream(dir / "Config.inf") << "SCREENMODE=" << screenMode << "\n";
        return dirs_[screenMode] = dir;
    }

private:
    std::map<int, fs::path> dirs_;
};

GameFolders g_folders;

struct FrameRun {
    bool ok = false;
    double frames = 0, seconds = 0, worstUs = 0, worstFrame = 0;
};

FrameRun RunGame(int screenMode, const std::string& args) {
    const std::string command = "cd '" + g_folders.For(screenMode).string() +
                                "' && '" VUMI_RUN_PATH "' --timing " + args + " 2>/dev/null";
    FrameRun run;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return run;
    char line[512];
    while (std::fgets(line, sizeof line, pipe)) {
        if (std::sscanf(line, "timing frames %lf seconds %lf fps %*f worst-us %lf worst-frame %lf",
                        &run.frames, &run.seconds, &run.worstUs, &run.worstFrame) == 4)
            run.ok = true;
    }
    run.ok = pclose(pipe) == 0 && run.ok && run.seconds > 0;
    return run;
}

// screenMode 0 window, 1 full screen; stage: the index the automatic pilot starts, or -1 for the
// attract loop (no input).
void GameFrames(benchmark::State& state, int screenMode, int frames, int stage) {
    std::string args = "--frames " + std::to_string(frames);
    if (stage >= 0) args += " --autopilot --start-stage " + std::to_string(stage);
    FrameRun last;
    for (auto _ : state) {
        last = RunGame(screenMode, args);
        if (!last.ok) {
            state.SkipWithError("vumi-run failed");
            return;
        }
        state.SetIterationTime(last.seconds);
    }
    state.counters["fps"] = last.frames / last.seconds;
    state.counters["worst_ms"] = last.worstUs / 1000;
    state.counters["worst_at"] = last.worstFrame;
}

// --- the zoom -----------------------------------------------------------------------------------

constexpr int kSide = 240;

uint8_t Picture(int x, int y) {
    return static_cast<uint8_t>((x * 7 + y * 13 + (x * y >> 4)) & 0xFF);
}

// The game's picture zoomed into the middle of the 640 x 480 display mode, as full screen shows it.
struct ZoomFixture {
    std::vector<uint8_t> source = std::vector<uint8_t>(kSide * kSide);
    std::vector<uint8_t> mode = std::vector<uint8_t>(640 * 480);
    std::vector<uint8_t> zoomed = std::vector<uint8_t>(480 * 480);
    ZoomFixture() {
        for (int y = 0; y < kSide; ++y)
            for (int x = 0; x < kSide; ++x) source[y * kSide + x] = Picture(x, y);
        for (int y = 0; y < 480; ++y)
            for (int x = 0; x < 480; ++x) zoomed[y * 480 + x] = source[(y / 2) * kSide + x / 2];
    }
};

void BM_Zoom2(benchmark::State& state) {
    ZoomFixture f;
    plat::Dc dc = plat::CreateMemoryDC({f.mode.data(), 640, 480, 640}, nullptr);
    const plat::PixelArea area{f.source.data(), kSide, kSide, kSide};
    for (auto _ : state) {
        plat::StretchArea(dc, 80, 0, 480, 480, area, nullptr, 0, 0, kSide, kSide);
        benchmark::ClobberMemory();
    }
    plat::DeleteDC(dc);
    if (std::memcmp(f.mode.data() + 80, f.zoomed.data(), 480) != 0) state.SkipWithError("wrong zoom");
}

// The floor: the zoomed rows, already made, copied into place.
void BM_Zoom2Floor(benchmark::State& state) {
    ZoomFixture f;
    for (auto _ : state) {
        for (int y = 0; y < 480; ++y)
            std::memcpy(f.mode.data() + y * 640 + 80, f.zoomed.data() + y * 480, 480);
        benchmark::ClobberMemory();
    }
}

// --- the raster draw ----------------------------------------------------------------------------

constexpr int kRasterPattern = 12;

// The screen surface of the silent back end and the game's own raster tables.
struct RasterFixture {
    Orlix::ORLIX surface;
    VumiCustomTable* tables = nullptr;
    RasterFixture() {
        plat::SelectBackend(plat::BackendKind::Headless);
        OrlixInit(&surface);
        OrlixSize(&surface, kSide, kSide, -1, nullptr);
        PatFreeFrom(0);
        SurfaceInfo info;
        // Without a transparent colour, as the game's raster backgrounds are.
        const int n = PatAlloc(&info, kRasterPattern, kSide, kSide, nullptr, 0, -1);
        for (int y = 0; y < kSide; ++y)
            for (int x = 0; x < kSide; ++x) *info.At(x, y) = Picture(x, y);
        PatReleaseSurface(&info, n);
        // The tables are read from the game folder's data/.
        const fs::path back = fs::current_path();
        fs::current_path(VUMI_GAME_DIR);
        tables = new VumiCustomTable;
        fs::current_path(back);
    }
    ~RasterFixture() {
        delete tables;
        PatFreeFrom(0);
        OrlixEnd(&surface);
    }
};

// range(0): the raster table; range(1): 1 through a ROP table.
void BM_Raster(benchmark::State& state) {
    RasterFixture f;
    static std::vector<uint8_t> rop(65536);
    for (int i = 0; i < 65536; ++i) rop[i] = static_cast<uint8_t>((i >> 8) + i);
    g_ropTables[9] = rop.data();
    VumiDraw draw(16, f.tables);
    const int table = static_cast<int>(state.range(0));
    int scroll = 0;
    for (auto _ : state) {
        scroll = (scroll + 3) % 240;
        if (state.range(1))
            draw.PutRasterRop(scroll, scroll * 2, kRasterPattern, 9, 16, table);
        else
            draw.PutRaster(scroll, scroll * 2, kRasterPattern, 16, table);
        draw.Render(&f.surface);
        benchmark::ClobberMemory();
    }
    g_ropTables[9] = nullptr;
}

// The floor: the same 240 rows of 240 bytes copied from the picture to the screen.
void BM_RasterFloor(benchmark::State& state) {
    RasterFixture f;
    SurfaceInfo pic;
    PatGetSurface(&pic, kRasterPattern);
    for (auto _ : state) {
        SurfaceInfo screen;
        if (!GetSurfaceInfo(&screen, &f.surface)) break;
        for (int y = 0; y < kSide; ++y) std::memcpy(screen.At(0, y), pic.At(0, y), kSide);
        g_screenOps.Unlock(&f.surface);
        benchmark::ClobberMemory();
    }
    PatReleaseSurface(&pic, kRasterPattern);
}

// gameFrames: the frames of every whole-frame case, or 0 for each case's own. Returns the game
// frames that one repetition of all whole-frame cases plays.
int RegisterAll(int gameFrames) {
    struct Game {
        const char* name;
        int frames, stage;
    };
    const Game games[] = {{"attract", 6000, -1}, {"origin", 4000, 0}, {"chaos", 4000, 1}, {"roam", 4000, 6}};
    int played = 0;
    for (const Game& g : games)
        for (int mode : {0, 1}) {
            played += gameFrames > 0 ? gameFrames : g.frames;
            const std::string name = std::string("BM_GameFrames/") + g.name + (mode ? "/full" : "/window");
            benchmark::RegisterBenchmark(name.c_str(),
                                         [g, mode, frames = gameFrames > 0 ? gameFrames : g.frames](
                                             benchmark::State& s) { GameFrames(s, mode, frames, g.stage); })
                ->UseManualTime()
                ->Iterations(1)
                ->Unit(benchmark::kMillisecond);
        }
    benchmark::RegisterBenchmark("BM_Zoom2", BM_Zoom2)->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("BM_Zoom2Floor", BM_Zoom2Floor)->Unit(benchmark::kMicrosecond);
    for (int table = 0; table < VumiCustomTable::kTables; ++table)
        benchmark::RegisterBenchmark("BM_Raster", BM_Raster)
            ->Args({table, 0})
            ->Args({table, 1})
            ->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("BM_RasterFloor", BM_RasterFloor)->Unit(benchmark::kMicrosecond);
    return played;
}

// The usual table, then a summary from each case's fastest repetition.
class SummaryReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& r : runs) {
            failed_ = failed_ || r.error_occurred;
            if (r.run_type != Run::RT_Iteration || r.error_occurred) continue;
            std::string name = r.run_name.function_name;
            if (!r.run_name.args.empty()) name += "/" + r.run_name.args;
            Best& b = best_[name];
            // Whole frames are timed by the runner (wall time of its frames); the copies by the
            // processor time of this process, which a busy machine disturbs less.
            const bool frames = name.rfind("BM_GameFrames", 0) == 0;
            const double t = frames ? r.GetAdjustedRealTime() : r.GetAdjustedCPUTime();
            if (b.time == 0 || t < b.time) {
                b.time = t;
                b.fps = Counter(r, "fps");
            }
            const double worst = Counter(r, "worst_ms");
            if (b.worst == 0 || worst < b.worst) {
                b.worst = worst;
                b.worstAt = Counter(r, "worst_at");
            }
        }
    }
    void Finalize() override {
        ConsoleReporter::Finalize();
        std::printf("\nWhole frames (fastest repetition; slowest frame of the least disturbed one)\n");
        for (const auto& [name, b] : best_)
            if (b.fps > 0)
                std::printf("  %-34s %9.0f frames/s  %6.0f x real time  slowest %.2f ms (frame %.0f)\n",
                            name.c_str(), b.fps, b.fps / 40, b.worst, b.worstAt);
        std::printf("\nTime / floor (a plain copy of the same bytes)\n");
        const double zoomFloor = Time("BM_Zoom2Floor");
        if (zoomFloor > 0)
            std::printf("  zoom 2     %6.2f us  %5.1f x\n", Time("BM_Zoom2"), Time("BM_Zoom2") / zoomFloor);
        const double rasterFloor = Time("BM_RasterFloor");
        for (const auto& [name, b] : best_)
            if (name.rfind("BM_Raster/", 0) == 0 && rasterFloor > 0)
                std::printf("  %-14s %6.2f us  %5.1f x\n", name.c_str() + 3, b.time, b.time / rasterFloor);
    }

    // A case stopped with an error: the exit status says so, for the smoke run under ctest.
    bool Failed() const { return failed_; }

private:
    struct Best {
        double time = 0, fps = 0, worst = 0, worstAt = 0;
    };
    static double Counter(const Run& r, const char* name) {
        auto it = r.counters.find(name);
        return it == r.counters.end() ? 0.0 : static_cast<double>(it->second);
    }
    double Time(const std::string& name) const {
        auto it = best_.find(name);
        return it == best_.end() ? 0.0 : it->second.time;
    }
    std::map<std::string, Best> best_;
    bool failed_ = false;
};

}  // namespace

int main(int argc, char** argv) {
    // Repeated by default: the summary takes each case's least disturbed repetition.
    // --game-frames=N plays N frames in every whole-frame case instead of its own count (a quick
    // check that the cases run, whose figures mean little).
    std::vector<char*> args(argv, argv + 1);
    int gameFrames = 0;
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], "--game-frames=", 14) == 0) {
            gameFrames = std::atoi(argv[i] + 14);
            if (gameFrames <= 0) {
                std::fprintf(stderr, "frame_bench: --game-frames takes a number above 0\n");
                return 1;
            }
        } else {
            args.push_back(argv[i]);
        }
    }
    std::string reps = "--benchmark_repetitions=5";
    const auto given = std::find_if(argv + 1, argv + argc, [](const char* a) {
        return std::strncmp(a, "--benchmark_repetitions", 23) == 0;
    });
    if (given == argv + argc) args.push_back(reps.data());
    const char* value = std::strchr(given == argv + argc ? reps.c_str() : *given, '=');
    const int repetitions = value ? std::atoi(value + 1) : 0;
    args.push_back(nullptr);
    int count = static_cast<int>(args.size()) - 1;
    benchmark::Initialize(&count, args.data());
    if (benchmark::ReportUnrecognizedArguments(count, args.data())) return 1;
    const int played = RegisterAll(gameFrames);
    // Before the first figure, what the whole run does and how long it takes: on one core of an
    // 8-core machine, busy or not, a Release tree took 1.5 to 2 minutes, half of it the game, and
    // the sanitized Debug tree of the tests 11.5 minutes.
    std::fprintf(stderr,
                 "frame_bench: %d game frames in vumi-run, then the copies, %d repetitions of each (the "
                 "default run takes about 2 minutes in a Release tree; --benchmark_filter=GameFrames, "
                 "the game alone, about 1; --benchmark_repetitions=1 a fifth)\n",
                 played, repetitions);
#ifndef NDEBUG
    std::fprintf(stderr,
                 "frame_bench: a Debug build, which takes about six times as long and whose figures say "
                 "little: measure in the Release tree of VUMI_BENCH (README)\n");
#endif
    SummaryReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return reporter.Failed() ? 1 : 0;
}

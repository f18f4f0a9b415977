// One frame of a full object pool (2048 live records of mixed types) with its display-list
// render, on the silent back end with the generated pattern archives and blend tables.
//   pool_bench [--data=DIR] [--png=FILE] [benchmark options]
// DIR is the game's working directory (default: $VUMI_GAME_DIR, else the folder it runs in, such
// as build/bench/run/); without the game's data there it stops with an error. --png writes the
// rendered frame as a picture and exits.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "game/enemies/enemy.h"
#include "game/program/app.h"
#include "game/program/window.h"
#include "game/services/draw.h"
#include "game/services/flag_class.h"
#include "game/services/hits.h"
#include "game/services/random.h"
#include "orlix/orlix.h"
#include "orlix/pattern.h"
#include "orlix/rop.h"
#include "platform/backend.h"
#include "platform/files.h"
#include "platform/png.h"
#include "settings/config.h"

namespace {

std::string g_dataDir;

const char* const kRopFiles[24] = {"10",  "20",  "30",   "40",   "50",   "60",    "70",       "80",
                                   "90",  "10A", "20A",  "30A",  "40A",  "50A",   "60A",      "70A",
                                   "80A", "90A", "100A", "110A", "120A", "BLACK", "DARKGRAY", "LIGHTGRAY"};

// The mix of a busy stage: enemies of every family, their bullets and effects, shots and items.
const int32_t kMix[] = {3,   4,   5,   8,   9,   12,  21,  22,  23,  24,  25,  26,  31,  32,  33,
                        51,  52,  53,  128, 129, 131, 132, 250, 251, 252, 255, 256, 256, 256, 256,
                        257, 259, 259, 262, 265, 512, 512, 516, 513, 898, 38,  39,  1,   2};

// The display list's entry points without the queue: what the pool's own work costs.
class UnqueuedDraw : public VumiDraw {
public:
    UnqueuedDraw() : VumiDraw(2048, nullptr) {}
    void Submit(int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t,
                int32_t, int32_t, int32_t, int32_t, int32_t, int32_t) override {}
};

// The data files the frames need, those missing from the data folder.
std::vector<std::string> MissingData() {
    std::vector<std::string> paths = {g_dataDir + "/bmp/vumi_main.dar", g_dataDir + "/bmp/network_root.dar"};
    for (const char* rop : kRopFiles) paths.push_back(g_dataDir + "/rop/" + rop + ".ROP");
    std::vector<std::string> missing;
    for (const std::string& path : paths)
        if (!plat::FileExists(path)) missing.push_back(path);
    return missing;
}

class Stage {
public:
    explicit Stage(bool queue = true)
        : draw(queue ? &listed : &unqueued),
          pool(VumiPoolServices{draw, &hits, nullptr, nullptr, &flags}, 2048) {
        plat::SelectBackend(plat::BackendKind::Headless);
        const std::string bmp = g_dataDir + "/bmp/";
        loadedMain = PatEntryDARFile(0, 1349, (bmp + "vumi_main.dar").c_str());
        loadedRoot = PatEntryDARFile(1349, 699, (bmp + "network_root.dar").c_str());
        for (int i = 0; i < kRopTableCount; ++i) g_ropTables[i] = CreateRop();
        for (int i = 0; i < 24; ++i) {
            ReadRopFromFile(g_ropTables[i], (g_dataDir + "/rop/" + kRopFiles[i] + ".ROP").c_str());
        }
        OrlixInit(&surface);
        OrlixSize(&surface, 240, 240, 0, nullptr);

        g_config.difficult = 2;
        g_config.bulletHitRadius = 400;
        std::mt19937 rng(7);
        auto in = [&](int32_t lo, int32_t hi) { return std::uniform_int_distribution<int32_t>(lo, hi)(rng); };
        for (int32_t i = 0; i < pool.Capacity(); ++i) {
            EnemyRecord r = kFreeRecord;
            r.type = kMix[in(0, static_cast<int32_t>(std::size(kMix)) - 1)];
            r.x = in(1000, 23000);
            r.y = in(1000, 23000);
            r.z = 25600;
            r.vx = in(-150, 150);
            r.vy = in(-150, 150);
            r.angle = in(0, 255);
            r.state = r.type == 33 ? in(0, 3) : in(0, 2);
            r.age = in(0, 10);
            r.hp = 20;
            r.speed = 200;
            r.popup = in(1, 9);
            if (r.type == 33) {
                r.vx = r.x;
                r.vy = r.y;
            }
            pool.AddRecord(r);
        }
        for (int32_t i = 0; i < pool.Capacity(); ++i) start.push_back(pool.Record(i));
    }
    ~Stage() {
        OrlixEnd(&surface);
        for (int i = 0; i < kRopTableCount; ++i) {
            DeleteRop(g_ropTables[i]);
            g_ropTables[i] = nullptr;
        }
        PatFreeFrom(0);
    }

    // Every frame starts from the same full pool.
    void Restore() {
        for (int32_t i = 0; i < pool.Capacity(); ++i) pool.Record(i) = start[i];
        RandomSeed(3);
        for (HitsRange* list : {hits.shotList.get(), hits.enemyList.get(), hits.bulletList.get()})
            list->Clear();
    }
    FrameResult Frame() {
        OrlixClear(&surface, 0);
        const FrameResult r = pool.Run(12000, 20000);
        draw->Render(&surface);
        return r;
    }
    bool WritePng(const char* path) {
        SurfaceInfo info;
        if (!GetSurfaceInfo(&info, &surface)) return false;
        std::vector<uint8_t> pixels;
        for (int y = 0; y < info.height; ++y)
            for (int x = 0; x < info.width; ++x) pixels.push_back(*info.At(x, y));
        g_screenOps.Unlock(&surface);
        plat::Rgb palette[256];
        for (int i = 0; i < 256; ++i)
            palette[i] = {surface.colours[i].red, surface.colours[i].green, surface.colours[i].blue};
        return plat::WritePng8(path, pixels.data(), 240, 240, 240, palette);
    }

    // A frame without the pictures of either archive would cost a fraction of the real one.
    bool Complete() const { return loadedMain > 0 && loadedRoot > 0; }

    int loadedMain = 0;
    int loadedRoot = 0;
    Orlix::ORLIX surface;
    VumiDraw listed{2048, nullptr};
    UnqueuedDraw unqueued;
    VumiDraw* draw;
    VumiHits hits;
    VumiFlagClass flags;
    VumiEnemy pool;
    std::vector<EnemyRecord> start;
};

void BM_PoolFrameWithRender(benchmark::State& state) {
    Stage stage;
    int64_t commands = 0;
    for (auto _ : state) {
        state.PauseTiming();
        stage.Restore();
        state.ResumeTiming();
        const FrameResult r = stage.Frame();
        benchmark::DoNotOptimize(r);
        commands = stage.draw->framesRendered;
    }
    benchmark::DoNotOptimize(commands);
    state.SetLabel("2048 records, generated archives");
}
BENCHMARK(BM_PoolFrameWithRender)->Unit(benchmark::kNanosecond);

void BM_PoolFrameWithoutQueue(benchmark::State& state) {
    Stage stage(false);
    for (auto _ : state) {
        state.PauseTiming();
        stage.Restore();
        state.ResumeTiming();
        const FrameResult r = stage.pool.Run(12000, 20000);
        benchmark::DoNotOptimize(r);
    }
}
BENCHMARK(BM_PoolFrameWithoutQueue)->Unit(benchmark::kNanosecond);

}  // namespace

int main(int argc, char** argv) {
    const char* env = std::getenv("VUMI_GAME_DIR");
    g_dataDir = env ? env : ".";
    const char* png = nullptr;
    std::vector<char*> rest;
    for (int i = 0; i < argc; ++i) {
        if (std::strncmp(argv[i], "--data=", 7) == 0) {
            g_dataDir = argv[i] + 7;
        } else if (std::strncmp(argv[i], "--png=", 6) == 0) {
            png = argv[i] + 6;
        } else {
            rest.push_back(argv[i]);
        }
    }
    // Without the game's data the pool would draw nothing, and its figures would be a fraction of
    // the real cost.
    if (const std::vector<std::string> missing = MissingData(); !missing.empty()) {
        std::fprintf(
            stderr,
            "pool_bench: %s and %zu more files missing; run it in the game folder or give --data=DIR\n",
            missing[0].c_str(), missing.size() - 1);
        return 1;
    }
    if (!Stage().Complete()) {
        std::fprintf(stderr, "pool_bench: the pattern archives in %s/bmp do not load\n", g_dataDir.c_str());
        return 1;
    }
    if (png) {
        Stage stage;
        stage.Restore();
        for (int f = 0; f < 12; ++f) {
            for (HitsRange* list :
                 {stage.hits.shotList.get(), stage.hits.enemyList.get(), stage.hits.bulletList.get()})
                list->Clear();
            stage.Frame();
        }
        const bool ok = stage.WritePng(png);
        std::printf("%d patterns; %s %s\n", stage.loadedMain + stage.loadedRoot,
                    ok ? "wrote" : "could not write", png);
        return ok ? 0 : 1;
    }
    int n = static_cast<int>(rest.size());
    benchmark::Initialize(&n, rest.data());
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

// Sprites with transparent pixels drawn onto a 240 x 240 8-bit surface: our copy and ROP
// blitters against SDL's colour-keyed RLE blit doing the same work, and the same sprites turned
// and zoomed through a ROP table.
//
// Wall-clock figures on a shared machine are noisy; the ratio takes each contender's fastest
// repetition. For figures that do not depend on the load, run a fixed number of iterations under
// callgrind and compare the inclusive instruction counts (and simulated branch misses) of
// BlitCopy / BlitRop with SDL_UpperBlit:
//   valgrind --tool=callgrind --branch-sim=yes bench/blit_bench --fixed=200
//   callgrind_annotate --inclusive=yes callgrind.out.<pid> | grep -E 'BlitCopy|BlitRop|SDL_UpperBlit'
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "orlix/blit.h"
#include "orlix/pattern.h"
#include "orlix/pattern_pixels.h"
#include "orlix/rop.h"
#include "orlix/rotate.h"

namespace {

constexpr int kScreen = 240;
constexpr int kTransparent = 0;
const int kSizes[] = {16, 32, 64};

// A ring with a hole and a sparse rim: about a third of the pixels are transparent.
std::vector<uint8_t> SpritePixels(int n) {
    std::vector<uint8_t> p(static_cast<size_t>(n) * n);
    const int c = n / 2;
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) {
            const int d2 = (x - c) * (x - c) + (y - c) * (y - c);
            const bool solid = d2 < c * c && d2 > (c * c) / 9 && ((x * 7 + y * 3) % 11 != 0);
            p[y * n + x] = solid ? static_cast<uint8_t>(1 + (x + y) % 250) : kTransparent;
        }
    return p;
}

struct Screen {
    std::vector<uint8_t> pixels = std::vector<uint8_t>(kScreen * kScreen, 0);
    SurfaceInfo info;
    Screen() {
        info.width = info.height = kScreen;
        info.bits = pixels.data();
        info.pitch = kScreen;
        info.clipRight = info.clipBottom = kScreen;
        info.bytesPerPixel = 1;
    }
};

int PatternFor(int n) {
    static std::map<int, int> made;
    auto it = made.find(n);
    if (it != made.end()) return it->second;
    SurfaceInfo s;
    const int number = PatAlloc(&s, -1, n, n, nullptr, kTransparent, kTransparent);
    auto pixels = SpritePixels(n);
    for (int y = 0; y < n; ++y) std::memcpy(s.At(0, y), &pixels[y * n], n);
    PatReleaseSurface(&s, number);
    made[n] = number;
    return number;
}

// Positions spread over the screen, partly off its edges, the same for every contender.
int PosX(int i, int n) {
    return (i * 37) % (kScreen + n) - n / 2;
}
int PosY(int i, int n) {
    return (i * 53) % (kScreen + n) - n / 2;
}

constexpr int kDrawsPerIteration = 64;

// Times kDrawsPerIteration draws of the sprite of side range(0) onto a fresh screen; draw(info,
// i, n, pattern) makes draw i.
template <class Draw>
void TimeDraws(benchmark::State& state, Draw draw) {
    const int n = static_cast<int>(state.range(0));
    const int pattern = PatternFor(n);
    Screen screen;
    for (auto _ : state) {
        for (int i = 0; i < kDrawsPerIteration; ++i) draw(screen.info, i, n, pattern);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kDrawsPerIteration);
}

const uint8_t* SumRop() {
    static uint8_t* rop = [] {
        uint8_t* r = CreateRop();
        for (int i = 0; i < kRopSize; ++i) r[i] = static_cast<uint8_t>((i >> 8) + (i & 255));
        return r;
    }();
    return rop;
}

void BM_BlitCopy(benchmark::State& state) {
    TimeDraws(state, [](const SurfaceInfo& info, int i, int n, int pattern) {
        DrawPatternInfo(info, PosX(i, n), PosY(i, n), pattern, 256, BlitCopy, nullptr);
    });
}

void BM_BlitRop(benchmark::State& state) {
    const uint8_t* rop = SumRop();
    TimeDraws(state, [rop](const SurfaceInfo& info, int i, int n, int pattern) {
        DrawPatternInfo(info, PosX(i, n), PosY(i, n), pattern, 256, BlitRop, rop);
    });
}

// The same sprites turned and zoomed through the ROP table; range(1) is the zoom, the source step
// a target pixel in 1/256 (above 256 shrinks).
void BM_RotateRop(benchmark::State& state) {
    const int zoom = static_cast<int>(state.range(1));
    const uint8_t* rop = SumRop();
    TimeDraws(state, [rop, zoom](const SurfaceInfo& info, int i, int n, int pattern) {
        RotateDrawRopInfo(info, PosX(i, n), PosY(i, n), pattern, n / 2, n / 2, i * 37, zoom, rop);
    });
}

void BM_SdlRleBlit(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    SDL_Surface* screen = SDL_CreateRGBSurfaceWithFormat(0, kScreen, kScreen, 8, SDL_PIXELFORMAT_INDEX8);
    SDL_Surface* sprite = SDL_CreateRGBSurfaceWithFormat(0, n, n, 8, SDL_PIXELFORMAT_INDEX8);
    if (!screen || !sprite) {
        state.SkipWithError("SDL surfaces");
        return;
    }
    // The same palette on both, so that SDL copies indices without mapping.
    SDL_Color colours[256];
    for (int i = 0; i < 256; ++i) colours[i] = {static_cast<Uint8>(i), static_cast<Uint8>(255 - i), 0, 255};
    SDL_SetPaletteColors(screen->format->palette, colours, 0, 256);
    SDL_SetPaletteColors(sprite->format->palette, colours, 0, 256);
    auto pixels = SpritePixels(n);
    SDL_LockSurface(sprite);
    for (int y = 0; y < n; ++y)
        std::memcpy(static_cast<uint8_t*>(sprite->pixels) + y * sprite->pitch, &pixels[y * n], n);
    SDL_UnlockSurface(sprite);
    SDL_SetColorKey(sprite, SDL_TRUE | SDL_RLEACCEL, kTransparent);
    SDL_Rect first{0, 0, n, n};
    SDL_BlitSurface(sprite, nullptr, screen, &first);  // encodes the RLE form once
    for (auto _ : state) {
        for (int i = 0; i < kDrawsPerIteration; ++i) {
            SDL_Rect at{PosX(i, n), PosY(i, n), n, n};
            SDL_BlitSurface(sprite, nullptr, screen, &at);
        }
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kDrawsPerIteration);
    SDL_FreeSurface(sprite);
    SDL_FreeSurface(screen);
}

// Every contender at every size; `fixed` > 0 pins the iterations (one repetition) for counting.
void RegisterAll(int fixed) {
    const std::pair<const char*, void (*)(benchmark::State&)> contenders[] = {
        {"BM_BlitCopy", BM_BlitCopy}, {"BM_BlitRop", BM_BlitRop}, {"BM_SdlRleBlit", BM_SdlRleBlit}};
    for (const auto& [name, fn] : contenders) {
        auto* b = benchmark::RegisterBenchmark(name, fn);
        for (int n : kSizes) b->Arg(n);
        if (fixed > 0) b->Iterations(fixed)->Repetitions(1);
    }
    // Enlarged, 1:1 and shrunk, as the game turns its sprites.
    auto* rotate = benchmark::RegisterBenchmark("BM_RotateRop", BM_RotateRop);
    for (int n : kSizes)
        for (int zoom : {192, 256, 384}) rotate->Args({n, zoom});
    if (fixed > 0) rotate->Iterations(fixed)->Repetitions(1);
}

// Prints the usual table, then how our blitters compare with SDL's per sprite size.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& r : runs) failed_ = failed_ || r.error_occurred;
        for (const Run& r : runs)
            if (r.run_type == Run::RT_Iteration && !r.error_occurred) {
                // The fastest repetition: the one the rest of the machine disturbed least.
                std::string name = r.run_name.function_name;
                name += '/';
                name += r.run_name.args;
                const double t = r.GetAdjustedCPUTime();
                auto it = times_.find(name);
                if (it == times_.end() || t < it->second) times_[name] = t;
            }
    }
    void Finalize() override {
        ConsoleReporter::Finalize();
        std::printf("\nSDL RLE time / our time (above 1.0: ours is faster)\n");
        for (int n : kSizes) {
            auto time = [&](const char* name) {
                char key[64];
                std::snprintf(key, sizeof key, "%s/%d", name, n);
                auto it = times_.find(key);
                return it == times_.end() ? 0.0 : it->second;
            };
            const double sdl = time("BM_SdlRleBlit");
            if (sdl <= 0) continue;
            std::printf("  %2dx%-2d", n, n);
            for (const char* ours : {"BlitCopy", "BlitRop"}) {
                const double t = time((std::string("BM_") + ours).c_str());
                if (t > 0) std::printf("  %s %.2f", ours, sdl / t);
            }
            std::printf("\n");
        }
    }

    // A case stopped with an error: the exit status says so, for the smoke run under ctest.
    bool Failed() const { return failed_; }

private:
    std::map<std::string, double> times_;
    bool failed_ = false;
};

}  // namespace

int main(int argc, char** argv) {
    // Repeated and interleaved by default, so that the ratio compares like with like on a busy machine.
    std::vector<char*> args(argv, argv + 1);
    std::string reps = "--benchmark_repetitions=7", mix = "--benchmark_enable_random_interleaving=true";
    bool given = false;
    int fixed = 0;
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], "--fixed=", 8) == 0) {
            fixed = std::atoi(argv[i] + 8);
            continue;
        }
        given = given || std::strncmp(argv[i], "--benchmark_repetitions", 23) == 0;
        args.push_back(argv[i]);
    }
    if (!given && fixed <= 0) {
        args.push_back(reps.data());
        args.push_back(mix.data());
    }
    args.push_back(nullptr);
    int count = static_cast<int>(args.size()) - 1;
    argv = args.data();
    argc = count;
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    RegisterAll(fixed);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return reporter.Failed() ? 1 : 0;
}

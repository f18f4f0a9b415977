// The General MIDI soundfont loaded into a synthesiser as the MIDI music loads it: through the
// checked file (plat::SoundFontFile) beside the stdio reading of the checked descriptor it
// replaced, in one run. /0 reads the font from the page cache, /1 with the font dropped from it
// before each load (as at a machine's first start of the game).
//   soundfont_read_bench [--font=PATH] [--load-once=stdio|checked] [benchmark options]
// PATH defaults to the system's General MIDI font. --load-once loads the font once through that
// reader and exits: its read calls are counted with strace -f -c -e trace=read,pread64.
// The comparison: taskset -c N soundfont_read_bench --benchmark_repetitions=9
//   --benchmark_enable_random_interleaving=true --benchmark_report_aggregates_only=true
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <fluidsynth.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/soundfont.h"

namespace {

std::string g_font;

// The reading before the checked file: stdio over the descriptor the check opened.
void* OpenStdio(const char* path) {
    std::string why;
    const int fd = plat::OpenSoundFont(path, &why);
    FILE* file = fd < 0 ? nullptr : fdopen(fd, "rb");
    if (!file && fd >= 0) close(fd);
    return file;
}
int ReadStdio(void* buffer, fluid_long_long_t count, void* file) {
    if (count < 0) return FLUID_FAILED;
    constexpr size_t kSlice = size_t{1} << 20;
    auto* at = static_cast<char*>(buffer);
    for (auto left = static_cast<size_t>(count); left > 0;) {
        const size_t n = std::min(left, kSlice);
        if (std::fread(at, 1, n, static_cast<FILE*>(file)) != n) return FLUID_FAILED;
        at += n;
        left -= n;
    }
    return FLUID_OK;
}
int SeekStdio(void* file, fluid_long_long_t offset, int origin) {
    return fseeko(static_cast<FILE*>(file), static_cast<off_t>(offset), origin) == 0 ? FLUID_OK
                                                                                     : FLUID_FAILED;
}
fluid_long_long_t TellStdio(void* file) {
    return ftello(static_cast<FILE*>(file));
}
int CloseStdio(void* file) {
    return std::fclose(static_cast<FILE*>(file)) == 0 ? FLUID_OK : FLUID_FAILED;
}

// The checked file, as the MIDI music's loader callbacks use it.
void* OpenChecked(const char* path) {
    std::string why;
    return plat::SoundFontFile::Open(path, &why);
}
int ReadChecked(void* buffer, fluid_long_long_t count, void* file) {
    return count >= 0 && static_cast<plat::SoundFontFile*>(file)->Read(buffer, static_cast<uint64_t>(count))
               ? FLUID_OK
               : FLUID_FAILED;
}
int SeekChecked(void* file, fluid_long_long_t offset, int origin) {
    return static_cast<plat::SoundFontFile*>(file)->Seek(offset, origin) ? FLUID_OK : FLUID_FAILED;
}
fluid_long_long_t TellChecked(void* file) {
    return static_cast<fluid_long_long_t>(static_cast<plat::SoundFontFile*>(file)->Tell());
}
int CloseChecked(void* file) {
    delete static_cast<plat::SoundFontFile*>(file);
    return FLUID_OK;
}

enum class Reader { Stdio, Checked };

// A synthesiser whose font loader reads through the given reader; null when none can be made.
fluid_synth_t* NewSynth(fluid_settings_t* settings, Reader reader) {
    fluid_synth_t* synth = new_fluid_synth(settings);
    fluid_sfloader_t* loader = synth ? new_fluid_defsfloader(settings) : nullptr;
    if (!loader) {
        if (synth) delete_fluid_synth(synth);
        return nullptr;
    }
    if (reader == Reader::Stdio)
        fluid_sfloader_set_callbacks(loader, OpenStdio, ReadStdio, SeekStdio, TellStdio, CloseStdio);
    else
        fluid_sfloader_set_callbacks(loader, OpenChecked, ReadChecked, SeekChecked, TellChecked,
                                     CloseChecked);
    fluid_synth_add_sfloader(synth, loader);
    return synth;
}

// Drops the font's pages from the page cache, so that the next load reads the disk.
void DropFromCache(const std::string& path) {
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return;
    posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
    close(fd);
}

void Load(benchmark::State& state, Reader reader) {
    const bool cold = state.range(0) != 0;
    fluid_settings_t* settings = new_fluid_settings();
    for (auto _ : state) {
        state.PauseTiming();
        fluid_synth_t* synth = settings ? NewSynth(settings, reader) : nullptr;
        if (!synth) {
            state.SkipWithError("no synthesiser can be made");
            break;
        }
        if (cold) DropFromCache(g_font);
        state.ResumeTiming();
        const int id = fluid_synth_sfload(synth, g_font.c_str(), 1);
        state.PauseTiming();
        delete_fluid_synth(synth);
        state.ResumeTiming();
        if (id == FLUID_FAILED) {
            state.SkipWithError(("cannot load " + g_font).c_str());
            break;
        }
    }
    if (settings) delete_fluid_settings(settings);
}

void BM_FontReadStdio(benchmark::State& state) {
    Load(state, Reader::Stdio);
}
void BM_FontReadChecked(benchmark::State& state) {
    Load(state, Reader::Checked);
}
BENCHMARK(BM_FontReadStdio)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_FontReadChecked)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    g_font = plat::GeneralMidiSoundFont();
    const char* once = nullptr;
    int kept = 1;
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], "--font=", 7) == 0) {
            g_font = argv[i] + 7;
        } else if (std::strncmp(argv[i], "--load-once=", 12) == 0) {
            once = argv[i] + 12;
        } else {
            argv[kept++] = argv[i];
        }
    }
    argc = kept;
    if (g_font.empty()) {
        std::fprintf(stderr, "soundfont_read_bench: the system has no General MIDI soundfont\n");
        return 1;
    }
    if (once) {
        const bool stdio = std::strcmp(once, "stdio") == 0;
        if (!stdio && std::strcmp(once, "checked") != 0) {
            std::fprintf(stderr, "soundfont_read_bench: --load-once takes stdio or checked\n");
            return 2;
        }
        fluid_settings_t* settings = new_fluid_settings();
        fluid_synth_t* synth =
            settings ? NewSynth(settings, stdio ? Reader::Stdio : Reader::Checked) : nullptr;
        const bool loaded = synth && fluid_synth_sfload(synth, g_font.c_str(), 1) != FLUID_FAILED;
        if (synth) delete_fluid_synth(synth);
        if (settings) delete_fluid_settings(settings);
        return loaded ? 0 : 1;
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

// The process ends while the soundfont is being read, at many moments of the read, in a process of
// its own each time: the read stops at its next look at the file, nothing of it is read after that,
// and the process ends with an exit code of its own and no sanitizer report, also when SDL hands
// its audio device names back slowly to any thread but the first (the quit frees them: only the
// thread that holds the output may ask).
#include <dlfcn.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/audio.h"
#include "platform/backend.h"
#include "platform/music.h"
#include "platform/sdl/midi_sdl.h"
#include "platform/soundfont.h"
#include "tests/platform/soundfont_fixture.h"

namespace {

constexpr int kSlowNameMs = 300;
// The reader takes the sample data in slices of this size.
constexpr size_t kSlice = plat::SoundFontFile::kWindow;
// 48 MB of samples: 48 slices.
constexpr uint32_t kSamples = 24u << 20;

std::atomic<int> g_slowNamesUnderWay{0};

// Where the child holds the reader: in the first look at the file (its header's check), or in the
// given slice of the samples (from 1); -1 nowhere.
std::atomic<int> g_holdSlice{-1};
std::atomic<bool> g_held{false};
std::atomic<int> g_slicesAfterTheStop{0};
int g_slices = 0;  // the reader's own
off_t g_fontSize = 0;

}  // namespace

// Found before SDL's own by every library of the process (the executable exports it).
extern "C" const char* SDL_GetAudioDeviceName(int index, int iscapture) {
    using Real = const char* (*)(int, int);
    static const Real real = reinterpret_cast<Real>(dlsym(RTLD_NEXT, "SDL_GetAudioDeviceName"));
    const char* name = real ? real(index, iscapture) : nullptr;
    if (gettid() != getpid()) {
        ++g_slowNamesUnderWay;
        std::this_thread::sleep_for(std::chrono::milliseconds(kSlowNameMs));
        --g_slowNamesUnderWay;
    }
    return name;
}

// The reader's reads of the font: the one chosen is held until the quit has asked the read to stop,
// and every slice of the samples begun after that is counted.
extern "C" ssize_t pread(int fd, void* buffer, size_t count, off_t offset) {
    using Real = ssize_t (*)(int, void*, size_t, off_t);
    static const Real real = reinterpret_cast<Real>(dlsym(RTLD_NEXT, "pread"));
    struct stat st {};
    if (g_holdSlice.load() >= 0 && gettid() != getpid() && fstat(fd, &st) == 0 && st.st_size == g_fontSize) {
        // A read of that size from the file's start fills the first window, not the samples.
        const bool slice = count == kSlice && offset > 0;
        if (slice && plat::sdl::MidiSoundFontReadStopped()) ++g_slicesAfterTheStop;
        const int at = slice ? ++g_slices : 0;
        if (!g_held.load() && at == g_holdSlice.load()) {
            g_held = true;
            vumi_test::WaitUntil([] { return plat::sdl::MidiSoundFontReadStopped(); }, kSoundFontHangSeconds);
        }
    }
    return real(fd, buffer, count, offset);
}

namespace {

namespace mci = plat::mci;

constexpr int kQuitWhileReading = 7, kQuitAfterReading = 8;
constexpr int kAtOnce = -1, kAfterTheRead = -2;

double Now() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);  // one clock for every process of the machine
    return ts.tv_sec + ts.tv_nsec / 1e9;
}

std::vector<int> g_codes;
bool EndedByItsOwnExit(int status) {
    g_codes.push_back(WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status));
    return WIFEXITED(status) &&
           (WEXITSTATUS(status) == kQuitWhileReading || WEXITSTATUS(status) == kQuitAfterReading);
}

std::string g_report;
// Registered before the music engine is made, so it runs after the engine's end: what the read did
// once the quit asked it to stop.
void ReportTheEnd() {
    std::ofstream(g_report, std::ios::app)
        << " " << g_slicesAfterTheStop.load() << " " << plat::sdl::MidiUnavailable();
}

// What the child does: start the read with a piece's open and play, quit at the moment given (a
// slice from 0 the reader is held in, at once, or after the read), with the piece closed, and the
// output closed too or still playing.
[[noreturn]] void PlayThenQuit(const std::string& piece, int moment, bool closeOutput,
                               const std::string& report) {
    g_report = report;
    std::atexit(ReportTheEnd);
    g_fontSize = static_cast<off_t>(std::filesystem::file_size(std::getenv("SDL_SOUNDFONTS")));
    g_holdSlice = moment;
    plat::SelectBackend(plat::BackendKind::Sdl);
    if (!plat::AudioOpen()) std::_Exit(2);
    plat::MciOpenParams open;
    open.deviceType = "sequencer";
    open.elementName = piece.c_str();
    if (plat::MciSendCommand(0, mci::Open, mci::OpenType | mci::OpenElement, &open) != 0) std::_Exit(3);
    plat::MciPlayParams play;
    if (plat::MciSendCommand(open.deviceId, mci::Play, mci::Notify | mci::From, &play) != 0) std::_Exit(4);
    if (moment == kAfterTheRead &&
        !vumi_test::WaitUntil([] { return !plat::sdl::MidiSoundFontReading(); }, kSoundFontHangSeconds))
        std::_Exit(5);
    if (moment >= 0 && !vumi_test::WaitUntil([] { return g_held.load(); }, kSoundFontHangSeconds))
        std::_Exit(6);
    const bool reading = plat::sdl::MidiSoundFontReading();
    plat::MciSendCommand(open.deviceId, mci::Close, 0, nullptr);
    if (closeOutput) {
        plat::AudioClose();
        // Until every slowed name handed out before the close is back with its caller, which reads
        // it after the list is freed, while the sanitizer still looks.
        if (!vumi_test::WaitUntil([] { return g_slowNamesUnderWay.load() == 0; }, kSoundFontHangSeconds))
            std::_Exit(9);
    }
    std::ofstream(report) << std::to_string(Now());
    std::exit(reading ? kQuitWhileReading : kQuitAfterReading);
}

TEST(MusicQuit, QuittingAtAnyMomentOfTheSoundFontReadEndsAtOnceAndCleanly) {
    GTEST_FLAG_SET(death_test_style, "fast");  // this process has started no thread of its own
    auto dir = SoundTempDir("music_quit");
    // A read of 48 slices, to quit in its middle.
    WriteFileBytes(dir / "big.sf2", sf_fixture::MakeSoundFont(kSamples));
    WriteFileBytes(dir / "a.mid", MakeMidi(96));
    setenv("SDL_SOUNDFONTS", (dir / "big.sf2").c_str(), 1);
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", (dir / "mix.raw").c_str(), 1);
    setenv("SDL_DISKAUDIODELAY", "5", 1);
    const std::string piece = (dir / "a.mid").string(), report = (dir / "quit").string();
    constexpr int kLastSlice = static_cast<int>(kSamples * 2 / kSlice);
    const struct {
        const char* what;
        int moment;
    } moments[] = {
        {"at once after the play", kAtOnce},
        {"in the check of the font's header", 0},
        {"in the first slice of the samples", 1},
        {"in the middle slice of the samples", kLastSlice / 2},
        {"in the last whole slice of the samples", kLastSlice},
        {"after the read", kAfterTheRead},
    };
    for (const auto& m : moments) {
        for (bool closeOutput : {true, false}) {
            SCOPED_TRACE(std::string("quit ") + m.what + (closeOutput ? ", output closed" : ""));
            std::filesystem::remove(report);
            g_codes.clear();
            EXPECT_EXIT(PlayThenQuit(piece, m.moment, closeOutput, report), EndedByItsOwnExit,
                        ::testing::AllOf(::testing::Not(::testing::HasSubstr("Sanitizer")),
                                         ::testing::Not(::testing::HasSubstr("runtime error"))));
            double quitAt = 0;
            int slicesAfterTheStop = -1;
            bool unavailable = false;
            std::ifstream(report) >> quitAt >> slicesAfterTheStop >> unavailable;
            ASSERT_GT(quitAt, 0);
            EXPECT_LT(Now() - quitAt, kSoundFontHangSeconds);  // a hang
            if (m.moment == kAtOnce) continue;
            ASSERT_FALSE(g_codes.empty());
            EXPECT_EQ(g_codes.back(), m.moment == kAfterTheRead ? kQuitAfterReading : kQuitWhileReading);
            if (m.moment == kAfterTheRead) {
                EXPECT_FALSE(unavailable) << "the font read before the quit was lost";
                continue;
            }
            // The end waits for the look at the file under way, and nothing more is read after it.
            EXPECT_EQ(slicesAfterTheStop, 0) << "slices read after the quit asked the read to stop";
            EXPECT_TRUE(unavailable) << "the font was read to its end after the quit";
        }
    }
    std::filesystem::remove_all(dir);
}

}  // namespace

// The process ends while the soundfont is being read, at many moments of the read, in a process of
// its own each time: it ends at once (the read stops at its next look at the file), with an exit
// code of its own and no sanitizer report, also when SDL hands its audio device names back slowly
// to any thread but the first (the quit frees them: only the thread that holds the output may ask).
#include <dlfcn.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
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
#include "tests/platform/soundfont_fixture.h"

constexpr int kSlowNameMs = 300;

// Found before SDL's own by every library of the process (the executable exports it).
extern "C" const char* SDL_GetAudioDeviceName(int index, int iscapture) {
    using Real = const char* (*)(int, int);
    static const Real real = reinterpret_cast<Real>(dlsym(RTLD_NEXT, "SDL_GetAudioDeviceName"));
    const char* name = real ? real(index, iscapture) : nullptr;
    if (gettid() != getpid()) std::this_thread::sleep_for(std::chrono::milliseconds(kSlowNameMs));
    return name;
}

namespace {

namespace mci = plat::mci;

constexpr int kQuitWhileReading = 7, kQuitAfterReading = 8;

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

// What the child does: start the read with a piece's open and play, wait (or, for a measure of how
// long a process of this size takes to end here, wait for the read to finish), then quit with the
// piece closed, and the output closed too or still playing.
[[noreturn]] void PlayThenQuit(const std::string& piece, int waitMs, bool readWhole, bool closeOutput,
                               const std::string& stamp) {
    plat::SelectBackend(plat::BackendKind::Sdl);
    if (!plat::AudioOpen()) std::_Exit(2);
    plat::MciOpenParams open;
    open.deviceType = "sequencer";
    open.elementName = piece.c_str();
    if (plat::MciSendCommand(0, mci::Open, mci::OpenType | mci::OpenElement, &open) != 0) std::_Exit(3);
    plat::MciPlayParams play;
    if (plat::MciSendCommand(open.deviceId, mci::Play, mci::Notify | mci::From, &play) != 0) std::_Exit(4);
    std::this_thread::sleep_for(std::chrono::milliseconds(waitMs));
    for (int i = 0; readWhole && plat::sdl::MidiSoundFontReading() && i < 30000; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    const bool reading = plat::sdl::MidiSoundFontReading();
    plat::MciSendCommand(open.deviceId, mci::Close, 0, nullptr);
    if (closeOutput) {
        plat::AudioClose();
        // Up past a slowed name handed out before the close, so that a thread that holds one
        // reads it after the list is freed, while the sanitizer still looks (after a whole read
        // no call is left to wait for).
        if (!readWhole) std::this_thread::sleep_for(std::chrono::milliseconds(2 * kSlowNameMs));
    }
    std::ofstream(stamp) << std::to_string(Now());
    std::exit(reading ? kQuitWhileReading : kQuitAfterReading);
}

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

TEST(MusicQuit, QuittingAtAnyMomentOfTheSoundFontReadEndsAtOnceAndCleanly) {
    GTEST_FLAG_SET(death_test_style, "fast");  // this process has started no thread of its own
    auto dir = SoundTempDir("music_quit");
    // 48 MB of samples: a read long enough to quit in its middle.
    WriteFileBytes(dir / "big.sf2", sf_fixture::MakeSoundFont(24u << 20));
    WriteFileBytes(dir / "a.mid", MakeMidi(96));
    setenv("SDL_SOUNDFONTS", (dir / "big.sf2").c_str(), 1);
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", (dir / "mix.raw").c_str(), 1);
    setenv("SDL_DISKAUDIODELAY", "5", 1);
    const std::string piece = (dir / "a.mid").string(), stamp = (dir / "quit").string();
    // Seconds from the quit to the end seen here: in the middle of the read, and after it.
    std::vector<double> during, after;
    for (int round = 0; round < 12; ++round) {
        const bool readWhole = round >= 8;
        const int waitMs = readWhole ? 0 : (round / 2) * (round / 2) * 4;  // 0 to 36 ms into the read
        const bool closeOutput = round % 2 == 0;
        SCOPED_TRACE(
            "quit " +
            (readWhole ? std::string("after the read") : std::to_string(waitMs) + " ms after the play") +
            (closeOutput ? ", output closed" : ""));
        std::filesystem::remove(stamp);
        g_codes.clear();
        EXPECT_EXIT(PlayThenQuit(piece, waitMs, readWhole, closeOutput, stamp), EndedByItsOwnExit,
                    ::testing::AllOf(::testing::Not(::testing::HasSubstr("Sanitizer")),
                                     ::testing::Not(::testing::HasSubstr("runtime error"))));
        double quitAt = 0;
        std::ifstream(stamp) >> quitAt;
        ASSERT_GT(quitAt, 0);
        const double took = Now() - quitAt;
        EXPECT_LT(took, 30.0);  // a hang
        if (g_codes.empty()) continue;
        if (g_codes.back() == kQuitWhileReading) during.push_back(took);
        if (g_codes.back() == kQuitAfterReading && readWhole) after.push_back(took);
    }
    // Most of them quit in the middle of the read, which is what this is about.
    ASSERT_GE(during.size(), 4u);
    ASSERT_FALSE(after.empty());
    // The end does not wait for the rest of the read: within a second of the time a process of this
    // size takes to end on this machine, however busy it is.
    EXPECT_LT(Median(during), Median(after) + 1.0)
        << ::testing::PrintToString(during) << " after the read: " << ::testing::PrintToString(after);
    std::filesystem::remove_all(dir);
}

}  // namespace

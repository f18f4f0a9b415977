// A program that ends while MIDI music plays on the SDL back end: the mixer's thread calls nothing
// of ours once the objects its callbacks reach are going, so the end is clean (no sanitizer report).
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <cstdlib>
#include <string>

#include "tests/platform/soundfont_fixture.h"
#include "tests/support/wait.h"

namespace {

namespace mci = plat::mci;

enum ChildFault { kNoOutput = 2, kNoPlay = 3, kNoSoundFont = 4, kEndedTooSoon = 5, kHeldTooLong = 6 };

off_t FileSize(const char* path) {
    struct stat st {};
    return path && stat(path, &st) == 0 ? st.st_size : -1;
}

// Made before the music's engine, so it goes after it as the process ends. It holds the end there
// until the piece is over and the mixer has written two more buffers: the callback that ended the
// piece has returned by then. Once the engine has stopped the mixer's callbacks the piece is over
// at once.
struct HoldTheEndForThePiece {
    ~HoldTheEndForThePiece() {
        const char* audio = std::getenv("SDL_DISKAUDIOFILE");
        constexpr auto kOften = std::chrono::milliseconds(1);
        if (!vumi_test::WaitUntil([] { return !plat::sdl::MidiPlaying(); }, vumi_test::kHangSeconds, kOften))
            std::_Exit(kHeldTooLong);
        const off_t over = FileSize(audio);
        if (!vumi_test::WaitUntil(
                [&] { return FileSize(audio) >= over + 2 * static_cast<off_t>(kDiskAudioBuffer); },
                vumi_test::kHangSeconds, kOften))
            std::_Exit(kHeldTooLong);
    }
};

// Plays the piece, and once it sounds ends the process with it playing.
[[noreturn]] void EndWhilePlaying(const std::string& piece) {
    static HoldTheEndForThePiece hold;
    plat::SelectBackend(plat::BackendKind::Sdl);
    if (!plat::AudioOpen()) std::_Exit(kNoOutput);
    plat::MciOpenParams open;
    open.deviceType = "sequencer";
    open.elementName = piece.c_str();
    if (plat::MciSendCommand(0, mci::Open, mci::OpenType | mci::OpenElement, &open) != 0) std::_Exit(kNoPlay);
    plat::MciPlayParams play;
    if (plat::MciSendCommand(open.deviceId, mci::Play, mci::Notify | mci::From, &play) != 0)
        std::_Exit(kNoPlay);
    if (!vumi_test::WaitUntil([] { return !plat::sdl::MidiSoundFontReading(); }, kSoundFontHangSeconds,
                              std::chrono::milliseconds(1)) ||
        plat::sdl::MidiUnavailable())
        std::_Exit(kNoSoundFont);
    if (!plat::sdl::MidiPlaying()) std::_Exit(kEndedTooSoon);
    std::exit(0);
}

TEST(MusicEnd, AProgramThatEndsWhileMidiMusicPlaysEndsCleanly) {
    GTEST_FLAG_SET(death_test_style, "fast");  // this process has started no thread of its own
    auto dir = SoundTempDir("music_end");
    WriteFileBytes(dir / "font.sf2", sf_fixture::MakeSoundFont());
    // Ten seconds, two or three of them in the disk driver's time.
    WriteFileBytes(dir / "a.mid", MakeMidi(1920));
    setenv("SDL_SOUNDFONTS", (dir / "font.sf2").c_str(), 1);
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", (dir / "mix.raw").c_str(), 1);
    setenv("SDL_DISKAUDIODELAY", "5", 1);
    EXPECT_EXIT(EndWhilePlaying((dir / "a.mid").string()), ::testing::ExitedWithCode(0),
                ::testing::AllOf(::testing::Not(::testing::HasSubstr("Sanitizer")),
                                 ::testing::Not(::testing::HasSubstr("runtime error"))))
        << "exit codes: 2 no output, 3 no play, 4 no soundfont, 5 the piece ended before the program, "
           "6 the piece went on playing";
    std::filesystem::remove_all(dir);
}

}  // namespace

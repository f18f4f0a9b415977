// A soundfont list none of whose entries can be read, in a process of its own (the soundfont is
// read once a process): each entry is named once, the system's font is read in their place and
// that is said too. That font has no instrument in bank 0, so the piece cannot sound: said once a
// run, by the piece's name.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "platform/audio.h"
#include "platform/backend.h"
#include "platform/messages.h"
#include "platform/music.h"
#include "platform/sdl/midi_sdl.h"
#include "platform/soundfont.h"
#include "platform/window.h"
#include "tests/platform/soundfont_fixture.h"
#include "tests/support/disk_audio.h"

namespace {

namespace mci = plat::mci;

// Plays the piece to its end and closes it.
void PlayToTheEnd(const std::string& piece) {
    bool ended = false;
    const uint16_t id = sf_fixture::PlayToItsEnd(piece, &ended);
    ASSERT_NE(id, 0);
    EXPECT_TRUE(ended);
    ASSERT_EQ(plat::MciSendCommand(id, mci::Close, 0, nullptr), 0u);
}

TEST(MusicSoundFontFallback, NoEntryReadableFallsBackSaidSoAndAPieceWithoutInstrumentsIsNamed) {
    auto dir = SoundTempDir("soundfont_fallback");
    const auto audio = dir / "mix.raw";
    WriteFileBytes(dir / "bank1.sf2", sf_fixture::MakeSoundFont(4410, 0, 1));
    ASSERT_EQ(mkfifo((dir / "fifo.sf2").c_str(), 0600), 0);
    WriteFileBytes(dir / "a.mid", MakeMidi(96));
    const std::string list = (dir / "fifo.sf2").string() + ";" + (dir / "missing.sf2").string();
    plat::SetGeneralMidiSoundFontForTests((dir / "bank1.sf2").string());
    ASSERT_TRUE(sf_fixture::OpenDiskAudio(list, audio));

    ::testing::internal::CaptureStderr();
    ASSERT_EQ(plat::MidiOutGetNumDevs(), 1);
    const std::string piece = (dir / "a.mid").string();
    PlayToTheEnd(piece);
    PlayToTheEnd(piece);  // said once a run, not at every play
    EXPECT_FALSE(plat::sdl::MidiUnavailable());
    const std::string said = ::testing::internal::GetCapturedStderr();
    const std::string prefix = "MIDI music: cannot read the soundfont ";
    EXPECT_EQ(said, prefix + (dir / "fifo.sf2").string() + ": not a regular file\n" + prefix +
                        (dir / "missing.sf2").string() + ": cannot be opened: No such file or directory\n" +
                        "MIDI music: no soundfont of SDL_SOUNDFONTS can be read: it plays through " +
                        (dir / "bank1.sf2").string() + "\n" + "MIDI music: " + piece +
                        " plays without some of its notes: the soundfont has no instrument for program 0 of "
                        "bank 0 on channel 1\n");
    EXPECT_EQ(DiskAudioPeak(audio), 0);
    plat::AudioClose();
    plat::SelectBackend(plat::BackendKind::Headless);
    std::filesystem::remove_all(dir);
}

}  // namespace

// A compressed soundfont (its samples Ogg Vorbis streams, which the synthesiser decodes on worker
// threads side by side, reading the checked file from each), in a process of its own (the
// soundfont is read once a process): it is read whole, and MIDI music plays through it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "platform/audio.h"
#include "platform/backend.h"
#include "platform/music.h"
#include "platform/sdl/midi_sdl.h"
#include "platform/soundfont.h"
#include "tests/platform/soundfont_fixture.h"
#include "tests/support/disk_audio.h"

namespace {

TEST(MusicCompressedSoundFont, ItsSamplesAreDecodedAndThePiecePlays) {
    auto dir = SoundTempDir("compressed_soundfont");
    const auto audio = dir / "mix.raw";
    const std::vector<uint8_t> font = sf_fixture::MakeCompressedSoundFont();
    ASSERT_FALSE(font.empty()) << "libsndfile cannot encode Ogg Vorbis";
    WriteFileBytes(dir / "font.sf3", font);
    WriteFileBytes(dir / "a.mid", MakeMidi(96));
    // Were the list dropped, the piece would play through this, which does not exist.
    plat::SetGeneralMidiSoundFontForTests((dir / "missing.sf2").string());
    ASSERT_TRUE(sf_fixture::OpenDiskAudio((dir / "font.sf3").string(), audio));

    ::testing::internal::CaptureStderr();
    sf_fixture::ExpectHeardToItsEnd((dir / "a.mid").string(), audio);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
    plat::AudioClose();
    plat::SelectBackend(plat::BackendKind::Headless);
    std::filesystem::remove_all(dir);
}

}  // namespace

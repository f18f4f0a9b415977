// A soundfont that cannot be read, in a process of its own (the soundfont is read once a process):
// MIDI music reports once that it cannot play, and the effects are not touched by it.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "platform/audio.h"
#include "platform/backend.h"
#include "platform/messages.h"
#include "platform/music.h"
#include "platform/sdl/midi_sdl.h"
#include "platform/soundfont.h"
#include "platform/window.h"
#include "tests/orlix/sound_fixtures.h"
#include "tests/support/disk_audio.h"
#include "tests/support/wait.h"

namespace {

namespace mci = plat::mci;

uint32_t Open(const std::string& path, uint16_t* id) {
    plat::MciOpenParams p;
    p.deviceType = "sequencer";
    p.elementName = path.c_str();
    const uint32_t err = plat::MciSendCommand(0, mci::Open, mci::OpenType | mci::OpenElement, &p);
    *id = p.deviceId;
    return err;
}

std::vector<uintptr_t> NoticeCodes() {
    std::vector<uintptr_t> codes;
    plat::Msg m;
    while (plat::PeekMessage(&m, true))
        if (m.message == plat::msg::MciNotify) codes.push_back(m.wParam);
    return codes;
}

TEST(MusicBadSoundFont, MidiReportsOnceThatItCannotPlayAndEffectsStillSound) {
    auto dir = SoundTempDir("bad_soundfont");
    const auto audio = dir / "mix.raw";
    WriteFileBytes(dir / "font.sf2", std::vector<uint8_t>(4096, 0x5A));
    WriteFileBytes(dir / "a.mid", MakeMidi(48));
    const std::string piece = (dir / "a.mid").string();
    // The system's own font is the bad one: there is nothing else to fall back on.
    unsetenv("SDL_SOUNDFONTS");
    plat::SetGeneralMidiSoundFontForTests((dir / "font.sf2").string());
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", audio.c_str(), 1);
    setenv("SDL_DISKAUDIODELAY", "5", 1);
    DiskAudio disk(audio);
    plat::SelectBackend(plat::BackendKind::Sdl);
    ASSERT_TRUE(plat::AudioOpen());  // the effects keep the output open throughout

    // Until the soundfont has been tried a piece opens and starts as ever.
    ::testing::internal::CaptureStderr();
    ASSERT_EQ(plat::MidiOutGetNumDevs(), 1);
    uint16_t id = 0;
    ASSERT_EQ(Open(piece, &id), 0u);
    plat::MciPlayParams play;
    ASSERT_EQ(plat::MciSendCommand(id, mci::Play, mci::Notify | mci::From, &play), 0u);
    ASSERT_TRUE(vumi_test::WaitUntil([] { return plat::MidiOutGetNumDevs() == 0; }));
    // The waiting piece is dropped silently: no end is reported, so nothing restarts it. A second
    // of output is past its end, had it played.
    const size_t failed = disk.Written();
    ASSERT_TRUE(vumi_test::WaitUntil([&] { return disk.Written() - failed >= kDiskAudioSecond; }))
        << "no output";
    EXPECT_EQ(NoticeCodes(), std::vector<uintptr_t>{});
    plat::MciStatusParams status;
    status.item = mci::StatusMode;
    ASSERT_EQ(plat::MciSendCommand(id, mci::Status, mci::StatusItem, &status), 0u);
    EXPECT_EQ(status.returnValue, mci::ModeStop);
    ASSERT_EQ(plat::MciSendCommand(id, mci::Close, 0, nullptr), 0u);
    EXPECT_EQ(NoticeCodes(), std::vector<uintptr_t>{plat::kMciNotifyAborted});

    // From now on every open answers at once, without another try at the soundfont.
    for (int i = 0; i < 3; ++i) EXPECT_EQ(Open(piece, &id), mci::ErrCannotLoadDriver);
    EXPECT_EQ(plat::sdl::MidiSoundFontReads(), 1);
    // Said once, and nothing else said beside it (the soundfont libraries' own complaints).
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "MIDI music is off: cannot read the soundfont " +
                                                            (dir / "font.sf2").string() +
                                                            ": not a soundfont\n");
    EXPECT_EQ(disk.Peak(), 0);

    // An effect sounds as ever.
    std::vector<uint8_t> pcm;
    for (int i = 0; i < 4410; ++i) PutLe16(pcm, static_cast<uint16_t>(int16_t(12000 * std::sin(i * 0.1))));
    plat::WaveFormat format{1, 1, 22050, 44100, 2, 16};
    plat::Voice voice = plat::CreateVoice(format, pcm.data(), static_cast<uint32_t>(pcm.size()));
    ASSERT_NE(voice, 0);
    ASSERT_TRUE(plat::PlayVoice(voice, false));
    // Heard within a second of output written after its play (the driver writes a buffer every
    // few milliseconds however long this takes to look).
    const size_t played = disk.Written();
    vumi_test::WaitUntil([&] { return disk.Peak() >= 6000 || disk.Written() - played >= kDiskAudioSecond; });
    EXPECT_GE(disk.Peak(), 6000);
    plat::ReleaseVoice(voice);
    plat::AudioClose();
    plat::SelectBackend(plat::BackendKind::Headless);
}

}  // namespace

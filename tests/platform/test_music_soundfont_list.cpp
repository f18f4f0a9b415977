// A soundfont list with bad entries before and after a good one, in a process of its own (the
// soundfont is read once a process): each bad entry is refused with one line of its own and nothing
// else on stderr, and MIDI music plays through the good one, not through the system's font.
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

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    size_t at = 0;
    while (at < text.size()) {
        size_t end = text.find('\n', at);
        if (end == std::string::npos) end = text.size();
        lines.push_back(text.substr(at, end - at));
        at = end + 1;
    }
    return lines;
}

TEST(MusicSoundFontList, BadEntriesAreRefusedOnceAndTheGoodOnePlays) {
    auto dir = SoundTempDir("soundfont_list");
    const auto audio = dir / "mix.raw";
    WriteFileBytes(dir / "good.sf2", sf_fixture::MakeSoundFont());
    ASSERT_EQ(mkfifo((dir / "fifo.sf2").c_str(), 0600), 0);  // no writer: an open without care waits for good
    WriteFileBytes(dir / "huge.sf2", sf_fixture::MakeSoundFont(4410, 1800u << 20));
    std::vector<uint8_t> damaged = sf_fixture::MakeSoundFont();
    damaged.resize(damaged.size() - 60);  // the presets' last records cut off
    WriteFileBytes(dir / "damaged.sf2", damaged);
    WriteFileBytes(dir / "a.mid", MakeMidi(96));
    std::filesystem::create_directory(dir / "folder.sf2");
    // The first entry is no file: the rest are read all the same.
    const std::string list = (dir / "fifo.sf2").string() + ":" + (dir / "good.sf2").string() + ";" +
                             (dir / "folder.sf2").string() + ":" + (dir / "missing.sf2").string() + ":" +
                             (dir / "huge.sf2").string() + ":" + (dir / "damaged.sf2").string();
    // Were the list dropped, the piece would play through this, which cannot be read.
    plat::SetGeneralMidiSoundFontForTests((dir / "damaged.sf2").string());
    ASSERT_TRUE(sf_fixture::OpenDiskAudio(list, audio));

    ::testing::internal::CaptureStderr();
    // The piece ends by itself, heard.
    sf_fixture::ExpectHeardToItsEnd((dir / "a.mid").string(), audio);
    const std::string said = ::testing::internal::GetCapturedStderr();

    const std::string prefix = "MIDI music: cannot read the soundfont ";
    const std::vector<std::string> expected = {
        prefix + (dir / "fifo.sf2").string() + ": not a regular file",
        prefix + (dir / "folder.sf2").string() + ": not a regular file",
        prefix + (dir / "missing.sf2").string() + ": cannot be opened: No such file or directory",
        prefix + (dir / "huge.sf2").string() + ": its sample data claims 1887436812 bytes, more than the " +
            std::to_string(plat::kLargestSoundFontSamples) + " allowed",
        prefix + (dir / "damaged.sf2").string() + ": damaged",
    };
    EXPECT_EQ(Lines(said), expected) << said;
    plat::AudioClose();
    plat::SelectBackend(plat::BackendKind::Headless);
    std::filesystem::remove_all(dir);
}

}  // namespace

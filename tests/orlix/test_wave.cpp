/*
 * Tests sound effects from the wave file to the voice that plays it. Most tests drive the headless
 * back end, which logs its device calls as text and moves time only when told; they clear the log,
 * act, and compare the lines. The RIFF parser is fed damaged images directly, and one test runs
 * the SDL mixer into a file and measures the samples. Slots, wave count and chosen back end are
 * global, so a test has to free its waves before the next one starts.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "orlix/wave.h"
#include "orlix/wave_internal.h"
#include "platform/backend.h"
#include "platform/clock.h"
#include "platform/headless/audio_headless.h"
#include "platform/headless/headless.h"
#include "platform/message_box.h"
#include "tests/orlix/sound_fixtures.h"
#include "tests/support/disk_audio.h"
#include "tests/support/files.h"
#include "tests/support/wait.h"

namespace {

// The game's window is only asked whether it exists.
plat::Hwnd FakeWindow() {
    return reinterpret_cast<plat::Hwnd>(uintptr_t{0x1000});
}

std::string V(plat::Voice v) {
    return std::to_string(v);
}

// Owns the waves a test loads and a folder with three short wave files. Its teardown doubles as a
// leak check: once the waves are destroyed, the slot count, the back end and the live voices must
// be back at their starting state.
class WaveTest : public ::testing::Test {
protected:
    void SetUp() override {
        plat::SelectBackend(plat::BackendKind::Headless);
        // Availability outlives a test, and the one for a missing device leaves it off, so it is
        // switched on again here.
        plat::headless::SetAudioAvailable(true);
        plat::headless::ClearAudioLog();
        dir = SoundTempDir("wave");
        WriteFileBytes(dir / "a.wav", MakeWave(22050, 2205));  // 100 ms
        WriteFileBytes(dir / "b.wav", MakeWave(11025, 1102));
        WriteFileBytes(dir / "c.wav", MakeWave(44100, 4410));
    }
    void TearDown() override {
        // Destroying the waves has to come first, because freeing the last one is what shuts the
        // sound system down.
        waves.clear();
        ASSERT_EQ(g_waveCount, 0);
        EXPECT_EQ(g_soundBackEnd, kSoundNotInitialised);
        EXPECT_EQ(plat::headless::LiveVoiceCount(), 0);
    }
    // The reference stays good while more waves are loaded, since the vector holds pointers to
    // separate objects, but it dangles after a pop_back. A failed load still returns its wave,
    // with loaded at 0. The default window selects the back end with several voices, and a null
    // one the single voice.
    Orlix::GWave& Load(const char* name, int32_t maximum = -1, plat::Hwnd window = FakeWindow()) {
        waves.push_back(std::make_unique<Orlix::GWave>());
        waves.back()->Load(nullptr, window, (dir / name).c_str(), 1, maximum);
        return *waves.back();
    }
    std::filesystem::path dir;
    std::vector<std::unique_ptr<Orlix::GWave>> waves;
};

TEST_F(WaveTest, EffectsLoadWithFourInstancesAndTakeThemInTurn) {
    Orlix::GWave& a = Load("a.wav");
    ASSERT_EQ(a.loaded, 1);
    EXPECT_EQ(g_soundBackEnd, kSoundVoices);
    const WaveSlot& s = g_waveSlots[a.slot];
    ASSERT_EQ(s.instances, 4);
    EXPECT_EQ(s.frequency, 22050u);
    auto log = plat::headless::AudioLog();
    // One open, one create and three duplicates: the other instances are copies of the first
    // voice. Its 4410 bytes are 2205 samples of 16 bits.
    ASSERT_EQ(log.size(), 5u);
    EXPECT_EQ(log[0], "open");
    EXPECT_EQ(log[1], "create " + V(s.buffers[0]) + " fmt=1 ch=1 hz=22050 bits=16 bytes=4410");
    EXPECT_EQ(log[2], "duplicate " + V(s.buffers[0]) + " -> " + V(s.buffers[1]));
    EXPECT_EQ(log[4], "duplicate " + V(s.buffers[0]) + " -> " + V(s.buffers[3]));

    // Five quick plays: the fifth restarts the first instance from the start.
    plat::headless::ClearAudioLog();
    // Play returns the instance it used, so the turns run 0, 1, 2, 3, 0. Only the fifth play meets
    // a voice that is still sounding and has to log a stop first.
    for (int i = 0; i < 5; ++i) EXPECT_EQ(a.Play(0), i % 4);
    log = plat::headless::AudioLog();
    std::vector<std::string> expected;
    for (int i = 0; i < 4; ++i) {
        expected.push_back("pan " + V(s.buffers[i]) + " 0");
        expected.push_back("volume " + V(s.buffers[i]) + " 0");
        expected.push_back("play " + V(s.buffers[i]));
    }
    expected.push_back("stop " + V(s.buffers[0]));
    expected.push_back("pan " + V(s.buffers[0]) + " 0");
    expected.push_back("volume " + V(s.buffers[0]) + " 0");
    expected.push_back("play " + V(s.buffers[0]));
    EXPECT_EQ(log, expected);
    EXPECT_TRUE(OrlixWaveIsPlaying(a.slot, -1));

    // A wave that plays once has ended after its length; a looping one goes on.
    plat::headless::AdvanceTime(150);
    EXPECT_FALSE(OrlixWaveIsPlaying(a.slot, -1));
    // The turn goes on from instance 0, used last, although the four are silent by now.
    EXPECT_EQ(a.Play(1), 1);
    plat::headless::AdvanceTime(1000);
    EXPECT_TRUE(OrlixWaveIsPlaying(a.slot, 1));
    EXPECT_FALSE(OrlixWaveIsPlaying(a.slot, 2));
    OrlixWaveStop(a.slot, -1);
    EXPECT_FALSE(OrlixWaveIsPlaying(a.slot, -1));
}

TEST_F(WaveTest, InstanceCountsVolumePanAndFrequency) {
    struct Case {
        int32_t maximum;
        int32_t instances;
    };
    // A maximum of 1 to 4 is taken as it stands, while 0, 5 and -1 fall back to four instances.
    for (Case c : {Case{1, 1}, Case{2, 2}, Case{4, 4}, Case{0, 4}, Case{5, 4}, Case{-1, 4}}) {
        Orlix::GWave& w = Load("b.wav", c.maximum);
        EXPECT_EQ(g_waveSlots[w.slot].instances, c.instances) << c.maximum;
    }
    Orlix::GWave& w = *waves.front();
    const WaveSlot& s = g_waveSlots[w.slot];
    plat::headless::ClearAudioLog();
    EXPECT_TRUE(OrlixWaveSetVolume(w.slot, -600, -1));
    EXPECT_FALSE(OrlixWaveSetVolume(w.slot, -600, 3));  // only one instance
    EXPECT_TRUE(OrlixWaveSetPan(w.slot, 2500, -1));     // kept for the next play
    OrlixWaveSetFrequency(w.slot, -1, 8000);
    EXPECT_EQ(OrlixWaveGetFrequency(w.slot, 0), 8000u);
    EXPECT_EQ(OrlixWaveGetFrequency(w.slot, -1), 11025u);  // as created
    OrlixWaveSetFrequency(w.slot, 0, 0);                   // back to the created frequency
    EXPECT_EQ(OrlixWaveGetFrequency(w.slot, 0), 11025u);
    w.Play(0);
    std::string b0 = V(s.buffers[0]);
    // The volume appears twice because it is applied at once and again by the play, whereas the
    // pan is sent by the play alone. The refused call for instance 3 leaves no line, and the play
    // does not repeat the frequency.
    EXPECT_EQ(plat::headless::AudioLog(),
              (std::vector<std::string>{"volume " + b0 + " -600", "frequency " + b0 + " 8000",
                                        "frequency " + b0 + " 11025", "pan " + b0 + " 2500",
                                        "volume " + b0 + " -600", "play " + b0}));
}

TEST_F(WaveTest, FreedSlotsAreReusedAndTheLastFreeShutsDown) {
    Orlix::GWave& a = Load("a.wav");
    Orlix::GWave& b = Load("b.wav");
    Orlix::GWave& c = Load("c.wav");
    EXPECT_EQ(a.slot, 0);
    EXPECT_EQ(b.slot, 1);
    EXPECT_EQ(c.slot, 2);
    // The freed object stays in the vector and is destroyed later as well, so freeing it twice
    // must not lower the count twice. Its slot 1 is the lowest free one and goes to the next load.
    b.Free();
    EXPECT_EQ(b.Play(0), -1);
    EXPECT_EQ(g_waveSlots[1].instances, 0);
    Orlix::GWave& d = Load("c.wav");
    EXPECT_EQ(d.slot, 1);
    EXPECT_EQ(d.Play(0), 0);
    EXPECT_EQ(g_waveCount, 3);

    plat::headless::ClearAudioLog();
    a.Free();
    c.Free();
    EXPECT_EQ(g_soundBackEnd, kSoundVoices);
    d.Free();
    EXPECT_EQ(g_soundBackEnd, kSoundNotInitialised);
    auto log = plat::headless::AudioLog();
    ASSERT_FALSE(log.empty());
    EXPECT_EQ(log.back(), "close");
    // The next load chooses the back end again.
    Orlix::GWave& e = Load("a.wav");
    EXPECT_EQ(e.slot, 0);
    EXPECT_EQ(g_soundBackEnd, kSoundVoices);
}

TEST_F(WaveTest, WithoutAWindowOneSoundPlaysAtATime) {
    Orlix::GWave& a = Load("a.wav", -1, nullptr);
    Orlix::GWave& b = Load("b.wav", -1, nullptr);
    ASSERT_EQ(g_soundBackEnd, kSoundSingleVoice);
    EXPECT_EQ(g_waveSlots[a.slot].instances, 1);
    plat::Voice va = g_waveSlots[a.slot].buffers[0], vb = g_waveSlots[b.slot].buffers[0];
    plat::headless::ClearAudioLog();
    EXPECT_EQ(a.Play(1), 0);
    EXPECT_EQ(b.Play(0), 0);
    // With a single voice at a time, starting the second wave stops the first even though it
    // loops.
    EXPECT_EQ(plat::headless::AudioLog(),
              (std::vector<std::string>{"play " + V(va) + " loop", "stop " + V(va), "play " + V(vb)}));
    EXPECT_TRUE(OrlixWaveIsPlaying(a.slot, -1));  // anything playing counts
    EXPECT_FALSE(OrlixWaveSetVolume(a.slot, -100, -1));

    // A looping sound comes back when the window is activated again.
    a.Play(1);
    plat::headless::ClearAudioLog();
    OrlixWaveActivate(false);
    OrlixWaveActivate(true);
    // The voice is stopped twice across the two calls and then looped again. The other wave, which
    // the latest play had replaced, must not return.
    EXPECT_EQ(plat::headless::AudioLog(),
              (std::vector<std::string>{"stop " + V(va), "stop " + V(va), "play " + V(va) + " loop"}));
}

TEST_F(WaveTest, NoWaveDeviceMeansSilence) {
    plat::headless::SetAudioAvailable(false);
    Orlix::GWave& a = Load("a.wav");
    EXPECT_EQ(a.loaded, 0);
    EXPECT_EQ(a.soundOk, 0);
    EXPECT_EQ(a.Play(0), -1);
    EXPECT_EQ(g_waveCount, 0);
    // No wave was counted, so there is no last free to shut the sound system down, and the
    // teardown expects it uninitialised.
    OrlixWaveEnd();
}

TEST_F(WaveTest, UnplayableOrMissingWavesFailCleanly) {
    WriteFileBytes(dir / "adpcm.wav", MakeWave(22050, 100, 440, 2));
    // These eight bytes end before the WAVE tag, so there is no chunk to look for.
    WriteFileBytes(dir / "junk.wav", {'R', 'I', 'F', 'F', 1, 0, 0, 0});
    Orlix::GWave& ok = Load("a.wav");
    Orlix::GWave& adpcm = Load("adpcm.wav");
    EXPECT_EQ(adpcm.loaded, 1);  // loaded, but its slot stays free
    EXPECT_EQ(adpcm.Play(0), -1);
    Orlix::GWave& junk = Load("junk.wav");
    EXPECT_EQ(junk.loaded, 0);
    Orlix::GWave& missing = Load("missing.wav");
    EXPECT_EQ(missing.loaded, 0);
    // The first index past the slots is refused, and so is a slot that already holds a wave.
    EXPECT_EQ(OrlixWaveLoad((dir / "a.wav").c_str(), 1, kMaxWaveSlots, 1), 0);
    EXPECT_EQ(OrlixWaveLoad((dir / "a.wav").c_str(), 1, ok.slot, 1), 0);  // in use
    EXPECT_EQ(OrlixWavePlay(-1, 0), -1);
    EXPECT_EQ(OrlixWavePlay(999, 0), -1);
    OrlixWaveStop(999, -1);
}

// A PCM wave whose header claims what it likes; the data is as long as it is given.
std::vector<uint8_t> ClaimedWave(uint32_t rate, uint16_t channels, uint16_t bits, uint32_t dataBytes) {
    const uint16_t block = static_cast<uint16_t>(channels * bits / 8);
    std::vector<uint8_t> out;
    PutTag(out, "RIFF");
    // The RIFF length counts what follows it: 4 for the WAVE tag, 24 for the format chunk, 8 for
    // the data chunk's header, then the data.
    PutLe32(out, 36 + dataBytes);
    PutTag(out, "WAVE");
    PutTag(out, "fmt ");
    PutLe32(out, 16);
    PutLe16(out, 1);
    PutLe16(out, channels);
    PutLe32(out, rate);
    PutLe32(out, rate * block);
    PutLe16(out, block);
    PutLe16(out, bits);
    PutTag(out, "data");
    PutLe32(out, dataBytes);
    out.resize(out.size() + dataBytes);
    return out;
}

TEST_F(WaveTest, HeadersNoSoundEffectCouldHaveAreBadFiles) {
    struct Case {
        const char* what;
        uint32_t rate;
        uint16_t channels;
        uint16_t bits;
        uint32_t dataBytes;
        bool loads;
    };
    // The pairs sit on either side of each limit on rate and length. At 8000 bytes a second,
    // 480000 bytes are exactly a minute and load, while one byte more does not.
    const Case cases[] = {
        {"1 KB at 1 Hz", 1, 2, 16, 1024, false},
        {"just below 4 kHz", 3999, 1, 16, 1024, false},
        {"4 kHz", 4000, 1, 16, 1024, true},
        {"192 kHz stereo", 192000, 2, 16, 1024, true},
        {"above 192 kHz", 192001, 1, 16, 1024, false},
        {"no channel", 22050, 0, 16, 1024, false},
        {"three channels", 22050, 3, 16, 1024, false},
        {"a minute at 8 kHz", 8000, 1, 8, 8000 * 60, true},
        {"more than a minute at 8 kHz", 8000, 1, 8, 8000 * 60 + 1, false},
    };
    Load("a.wav");  // keeps the sound system up between the cases
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WriteFileBytes(dir / "claim.wav", ClaimedWave(c.rate, c.channels, c.bits, c.dataBytes));
        plat::headless::ClearAudioLog();
        Orlix::GWave& w = Load("claim.wav");
        EXPECT_EQ(w.loaded, c.loads ? 1 : 0);
        bool created = false;
        // A refused header must not get as far as a voice, so the log is searched for a line that
        // starts with "create ".
        for (const std::string& line : plat::headless::AudioLog()) created |= line.rfind("create ", 0) == 0;
        EXPECT_EQ(created, c.loads);
        // This frees the slot for the next case and leaves w dangling, so it has to be the last
        // step.
        waves.pop_back();
    }
}

// A file larger than any effect is a bad one, refused before it is read: a short effect's header
// at the front of a sparse file of that size.
TEST_F(WaveTest, FilesLargerThanAnyEffectAreBadFilesNotRead) {
    struct Case {
        const char* what;
        uint64_t size;
        bool loads;
    };
    const Case cases[] = {
        {"as large as an effect may be", kLargestWaveFile, true},
        {"a byte larger", kLargestWaveFile + 1, false},
        {"2 GB", uint64_t{2} << 30, false},
    };
    Load("a.wav");
    plat::ClearMessageBoxLog();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WriteFileBytes(dir / "large.wav", MakeWave(22050, 2205));
        // Truncating to a larger size extends the file with a hole instead of written data. The
        // header still describes 2205 samples, so in the first case the zeros after the data chunk
        // must be ignored.
        ASSERT_EQ(truncate((dir / "large.wav").c_str(), static_cast<off_t>(c.size)), 0);
        Orlix::GWave& w = Load("large.wav");
        EXPECT_EQ(w.loaded, c.loads ? 1 : 0);
        // The log is cleared once before the loop, so a box shown in one case would fail the later
        // ones too.
        EXPECT_TRUE(plat::MessageBoxLog().empty()) << "a bad file, not a missing one";
        waves.pop_back();
    }
}

TEST_F(WaveTest, AFolderOrAFifoInPlaceOfAWaveIsAMissingWave) {
    std::filesystem::create_directory(dir / "folder.wav");
    // Opening a FIFO for reading blocks until a writer comes, and none does here, so a loader that
    // simply opened it would hang the test.
    ASSERT_EQ(mkfifo((dir / "fifo.wav").c_str(), 0600), 0);
    Load("a.wav");
    for (const char* name : {"missing.wav", "folder.wav", "fifo.wav"}) {
        SCOPED_TRACE(name);
        Orlix::GWave& w = Load(name);
        EXPECT_EQ(w.loaded, 0);
    }
    std::filesystem::remove_all(dir);
}

// Malformed images, each in a buffer of exactly its own size so the sanitizers see any overrun.
TEST(RiffParser, MalformedImages) {
    // The image is 64 bytes: RIFF length at 4, WAVE at 8, format length at 16, data tag at 36,
    // data length at 40 and 20 bytes of samples from 44. The cases below patch or cut it at these
    // offsets, so cut(50) leaves 6 bytes of data.
    std::vector<uint8_t> good = MakeWave(8000, 10);
    auto with = [&](size_t at, std::vector<uint8_t> bytes) {
        std::vector<uint8_t> v = good;
        std::copy(bytes.begin(), bytes.end(), v.begin() + static_cast<std::ptrdiff_t>(at));
        return v;
    };
    auto cut = [&](size_t n) {
        return std::vector<uint8_t>(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(n));
    };
    struct Case {
        const char* name;
        std::vector<uint8_t> image;
        bool ok;
        uint32_t dataSize;
    };
    std::vector<uint8_t> padded;  // an odd chunk before fmt: its pad byte is skipped
    PutTag(padded, "RIFF");
    // The WAVE tag takes 4, the odd chunk 8 + 1 and a pad byte, the format chunk 24 and the data
    // chunk 8 + 2. The pad byte is not part of the odd chunk's own length of 1.
    PutLe32(padded, 4 + 10 + 24 + 10);
    PutTag(padded, "WAVE");
    PutTag(padded, "odd ");
    PutLe32(padded, 1);
    padded.push_back(0x55);
    padded.push_back(0);
    padded.insert(padded.end(), good.begin() + 12, good.begin() + 36);
    PutTag(padded, "data");
    PutLe32(padded, 2);
    padded.push_back(1);
    padded.push_back(2);
    // A length that runs past the end is cut to what is there, so a data length of 0xFFFFFFFF
    // still yields 20. A RIFF length that is too short does bind: 20 ends the image at offset 28,
    // inside the format, and the parse fails.
    const Case cases[] = {
        {"good", good, true, 20},
        {"empty", {}, false, 0},
        {"header only", cut(12), false, 0},
        {"not RIFF", with(0, {'R', 'I', 'F', 'X'}), false, 0},
        {"not WAVE", with(8, {'A', 'V', 'I', ' '}), false, 0},
        {"short fmt", with(16, {13, 0, 0, 0}), false, 0},
        {"no data chunk", with(36, {'d', 'a', 't', 'x'}), false, 0},
        {"data past the end", with(40, {0xFF, 0xFF, 0xFF, 0xFF}), true, 20},
        {"RIFF length past the end", with(4, {0xFF, 0xFF, 0xFF, 0x7F}), true, 20},
        {"RIFF length ends inside fmt", with(4, {20, 0, 0, 0}), false, 0},
        {"fmt length huge", with(16, {0xFF, 0xFF, 0xFF, 0xFF}), true, 0},
        {"cut inside the data", cut(50), true, 6},
        {"cut inside a chunk header", cut(40), false, 0},
        {"odd chunk padding", padded, true, 2},
    };
    for (const Case& c : cases) {
        // An empty image still gets one byte allocated, but the parser is told its size is 0 and
        // may not read it.
        auto image = std::make_unique<uint8_t[]>(c.image.size() ? c.image.size() : 1);
        if (!c.image.empty()) std::memcpy(image.get(), c.image.data(), c.image.size());
        RiffChunks chunks;
        bool ok = FindRiffChunks(image.get(), c.image.size(), &chunks);
        if (std::string(c.name) == "fmt length huge") {
            // The format swallows the rest of the file, so no data chunk follows it.
            EXPECT_FALSE(ok) << c.name;
            continue;
        }
        EXPECT_EQ(ok, c.ok) << c.name;
        if (ok) {
            EXPECT_EQ(chunks.dataSize, c.dataSize) << c.name;
            EXPECT_GE(chunks.formatSize, 14u);
            EXPECT_LE(chunks.data + chunks.dataSize, image.get() + c.image.size()) << c.name;
        }
    }
}

// The real mixer with SDL's disk driver: the mixed samples land in a file.
TEST(WaveSdl, APlayedWaveIsHeardInTheMixedOutput) {
    auto dir = SoundTempDir("wave_sdl");
    auto out = dir / "mix.raw";
    // SDL reads these when it opens the audio device, so they must be set before the wave is
    // loaded.
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", out.c_str(), 1);
    setenv("SDL_DISKAUDIODELAY", "10", 1);
    WriteFileBytes(dir / "tone.wav", MakeWave(22050, 4410));  // 200 ms
    plat::SelectBackend(plat::BackendKind::Sdl);
    {
        // The inner scope destroys the wave while the SDL back end is still selected, so the sound
        // system closes before the switch and before the file is read.
        Orlix::GWave wave;
        ASSERT_EQ(wave.Load(nullptr, FakeWindow(), (dir / "tone.wav").c_str(), 1, -1), 1);
        ASSERT_EQ(g_soundBackEnd, kSoundVoices);
        EXPECT_EQ(wave.Play(0), 0);
        EXPECT_TRUE(OrlixWaveIsPlaying(wave.slot, -1));
        // The mixer plays it in the audio thread's own time: its end is waited for.
        EXPECT_TRUE(vumi_test::WaitUntil([&] { return !OrlixWaveIsPlaying(wave.slot, -1); }))
            << "the wave never ends";
    }
    plat::SelectBackend(plat::BackendKind::Headless);
    const std::string bytes = vumi_test::ReadFile(out);
    ASSERT_GT(bytes.size(), kDiskAudioSecond / 10);
    int peak = 0;
    size_t loud = 0;
    for (size_t i = 0; i + kDiskAudioSample <= bytes.size(); i += kDiskAudioSample) {
        const int s = DiskAudioSteps(DiskAudioSample(&bytes[i]));
        peak = std::max(peak, s);
        if (s > 2000) ++loud;
    }
    EXPECT_GT(peak, 8000);
    // About 200 ms of tone, both channels: well over 5000 loud samples, fewer than a second's worth.
    EXPECT_GT(loud, 5000u);
    EXPECT_LT(loud, 2u * 44100);
}

}  // namespace

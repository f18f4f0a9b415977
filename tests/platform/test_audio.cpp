/*
 * Exercises voice creation, settings, duplication and playback through the plat calls, with the
 * headless back end standing in for a sound device. The fixture opens audio for each test, Make
 * creates voices over a shared buffer of zeros and records their handles, and teardown releases
 * them and compares the live count with the one taken at the start. Tests observe results through
 * the calls' return values, a running conversion counter, a text log and playback time moved on by
 * AdvanceTime.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/audio.h"
#include "platform/backend.h"
#include "platform/clock.h"
#include "platform/headless/audio_headless.h"
#include "platform/headless/headless.h"
#include "platform/record_log.h"

namespace {

// Sizes follow from 2 bytes a sample: 22050 Hz mono gives a block of 2 bytes and 44100 bytes a
// second, so 4410 bytes last 100 ms.
plat::WaveFormat Pcm16(uint32_t hz, uint16_t channels = 1) {
    plat::WaveFormat f;
    f.formatTag = 1;
    f.channels = channels;
    f.samplesPerSec = hz;
    f.bitsPerSample = 16;
    f.blockAlign = static_cast<uint16_t>(2 * channels);
    f.avgBytesPerSec = hz * f.blockAlign;
    return f;
}

class AudioTest : public ::testing::Test {
protected:
    void SetUp() override {
        plat::SelectBackend(plat::BackendKind::Headless);
        plat::headless::SetAudioAvailable(true);
        ASSERT_TRUE(plat::AudioOpen());
        plat::headless::ClearAudioLog();
        unreleased = plat::headless::LiveVoiceCount();
    }
    void TearDown() override {
        // A voice a test creates without Make must be pushed into voices too, or it is not
        // released here and the count below stays above its starting value.
        for (plat::Voice v : voices) plat::ReleaseVoice(v);
        plat::AudioClose();
        EXPECT_EQ(plat::headless::LiveVoiceCount(), unreleased);
    }
    plat::Voice Make(const plat::WaveFormat& f, uint32_t bytes) {
        // Each call refills the one buffer, so the pointer handed over for an earlier voice may no
        // longer be valid if the buffer has to grow.
        data.assign(bytes, 0);
        plat::Voice v = plat::CreateVoice(f, data.data(), bytes);
        if (v) voices.push_back(v);
        return v;
    }
    std::vector<uint8_t> data;
    std::vector<plat::Voice> voices;
    int unreleased = 0;
};

TEST_F(AudioTest, TheFormatsAVoiceCanHave) {
    struct Case {
        uint16_t tag, channels, bits, blockAlign;
        uint32_t hz;
        bool playable;
    };
    // Most refused rows keep a block size that agrees with channels and bits, leaving one cause
    // for the refusal: nine channels of 8 bits do make 9 bytes, so there it is the channel count.
    const Case cases[] = {
        {1, 1, 8, 1, 11025, true},   {1, 2, 16, 4, 44100, true},  {1, 1, 32, 4, 22050, true},
        {3, 2, 32, 8, 48000, true},  {3, 1, 16, 2, 22050, false}, {1, 1, 24, 3, 22050, false},
        {2, 1, 16, 2, 22050, false}, {1, 0, 16, 2, 22050, false}, {1, 9, 8, 9, 22050, false},
        {1, 1, 16, 0, 22050, false}, {1, 1, 16, 2, 0, false},
    };
    for (const Case& c : cases) {
        plat::WaveFormat f;
        f.formatTag = c.tag;
        f.channels = c.channels;
        f.bitsPerSample = c.bits;
        f.blockAlign = c.blockAlign;
        f.samplesPerSec = c.hz;
        EXPECT_EQ(Make(f, 64) != 0, c.playable) << c.tag << " " << c.channels << " " << c.bits;
    }
    // No data behind a size is refused, not read.
    EXPECT_EQ(plat::CreateVoice(Pcm16(22050), nullptr, 64), 0);
}

TEST_F(AudioTest, SettingsOutsideTheirRangesAreRefused) {
    plat::Voice v = Make(Pcm16(22050), 100);
    ASSERT_NE(v, 0);
    struct Case {
        bool (*set)(plat::Voice, int32_t);
        int32_t value;
        bool accepted;
    };
    auto volume = [](plat::Voice x, int32_t n) { return plat::SetVoiceVolume(x, n); };
    auto pan = [](plat::Voice x, int32_t n) { return plat::SetVoicePan(x, n); };
    auto hz = [](plat::Voice x, int32_t n) { return plat::SetVoiceFrequency(x, static_cast<uint32_t>(n)); };
    // Values on both sides of each limit: volume runs from -10000 to 0, pan from -10000 to 10000,
    // frequency from 100 to 200000.
    const Case cases[] = {
        {volume, 0, true},   {volume, -10000, true}, {volume, 1, false},  {volume, -10001, false},
        {pan, -10000, true}, {pan, 10000, true},     {pan, 10001, false}, {pan, -10001, false},
        {hz, 100, true},     {hz, 200000, true},     {hz, 99, false},     {hz, 200001, false},
    };
    for (const Case& c : cases) EXPECT_EQ(c.set(v, c.value), c.accepted) << c.value;
    EXPECT_FALSE(plat::SetVoiceVolume(v + 1000, 0));  // no such voice
}

TEST_F(AudioTest, ASoundIsConvertedOnceForAllItsVoices) {
    // The counter runs on across tests, so only the difference from here counts.
    int before = plat::headless::SoundConversions();
    plat::Voice v = Make(Pcm16(22050), 4410);
    ASSERT_NE(v, 0);
    // Make has already stored v at index 0, so the duplicates are voices[1] to voices[3].
    for (int i = 0; i < 3; ++i) voices.push_back(plat::DuplicateVoice(v));
    EXPECT_EQ(plat::headless::SoundConversions() - before, 1);
    // A new rate is made once too, and a duplicate made after the change shares it.
    ASSERT_TRUE(plat::SetVoiceFrequency(voices[1], 11025));
    ASSERT_TRUE(plat::SetVoiceFrequency(voices[2], 11025));
    voices.push_back(plat::DuplicateVoice(voices[1]));
    EXPECT_EQ(plat::headless::SoundConversions() - before, 2);
    uint32_t hz = 0;
    ASSERT_TRUE(plat::GetVoiceFrequency(voices.back(), &hz));
    EXPECT_EQ(hz, 11025u);
}

TEST_F(AudioTest, ANewFrequencySoundsFromTheNextPlay) {
    plat::Voice v = Make(Pcm16(22050), 4410);  // 100 ms
    ASSERT_TRUE(plat::PlayVoice(v, false));
    ASSERT_TRUE(plat::SetVoiceFrequency(v, 11025));
    bool playing = false;
    // At the new rate the sound would still be playing after 100 ms, so silence here shows the old
    // one was used.
    plat::headless::AdvanceTime(100);
    ASSERT_TRUE(plat::IsVoicePlaying(v, &playing));
    EXPECT_FALSE(playing);  // the play that was sounding kept its rate
    ASSERT_TRUE(plat::PlayVoice(v, false));
    plat::headless::AdvanceTime(150);
    ASSERT_TRUE(plat::IsVoicePlaying(v, &playing));
    EXPECT_TRUE(playing);  // half the rate: 200 ms
    plat::headless::AdvanceTime(50);
    ASSERT_TRUE(plat::IsVoicePlaying(v, &playing));
    EXPECT_FALSE(playing);
}

TEST_F(AudioTest, TheRecordKeepsOnlyTheLatestLines) {
    plat::Voice v = Make(Pcm16(22050), 100);
    plat::headless::ClearAudioLog();
    const size_t plays = plat::RecordLog::kKept + 1000;
    // The remainder keeps each volume between -9999 and 0, inside the accepted range.
    for (size_t i = 0; i < plays; ++i) plat::SetVoiceVolume(v, -static_cast<int32_t>(i % 10000));
    auto log = plat::headless::AudioLog();
    ASSERT_EQ(log.size(), plat::RecordLog::kKept);
    EXPECT_EQ(log.back(), "volume " + std::to_string(v) + " -" + std::to_string((plays - 1) % 10000));
    // The first 1000 lines have been dropped, so the oldest one left is from i = 1000 and ends in
    // -1000.
    EXPECT_EQ(log.front(),
              "volume " + std::to_string(v) + " -" + std::to_string(plays - plat::RecordLog::kKept));
}

}  // namespace

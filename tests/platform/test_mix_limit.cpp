// The output's limiter, on sums made here, and the real mixer through SDL's disk driver: what plays
// at once stays within full scale, one sound alone plays as it is, and at its volume and panning.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "platform/audio.h"
#include "platform/backend.h"
#include "platform/sdl/mix_limiter.h"
#include "tests/support/disk_audio.h"
#include "tests/support/files.h"
#include "tests/support/temp_files.h"
#include "tests/support/wait.h"

namespace {

using plat::sdl::MixLimiter;

constexpr int kRate = 44100;
constexpr double kPi = 3.14159265358979323846;

// Levels in steps of a 16-bit sample, as the effects' files have them; the mixer's are floats.
constexpr float kStep = 1.0f / 32768;
constexpr int kKnee = static_cast<int>(MixLimiter::kKnee * 32768);
// The most a sample of the busiest mix may reach.
constexpr int kLoudest = static_cast<int>(0.95 * 32768);

// A stereo sum of voices tones, each of peak steps, the nth at hz * (1 + n * spread), all starting
// together: their crests meet at the start.
std::vector<float> Sum(int voices, int peak, double hz, double seconds, double spread = 1 / 7.0) {
    const size_t frames = static_cast<size_t>(seconds * kRate);
    std::vector<float> sum(frames * 2);
    for (size_t f = 0; f < frames; ++f) {
        double v = 0;
        for (int n = 0; n < voices; ++n) v += std::cos(2 * kPi * hz * (1 + n * spread) * f / kRate);
        sum[2 * f] = sum[2 * f + 1] = static_cast<float>(std::lround(peak * v)) * kStep;
    }
    return sum;
}

// Through the limiter a buffer of the mixer's size at a time, as the output hands it over.
std::vector<float> Limited(MixLimiter& limiter, std::vector<float> samples) {
    for (size_t at = 0; at < samples.size(); at += 2 * 1024)
        limiter.Process(samples.data() + at, std::min<size_t>(1024, (samples.size() - at) / 2), 2);
    return samples;
}

int Peak(const std::vector<float>& samples, size_t from = 0) {
    int peak = 0;
    for (size_t i = from; i < samples.size(); ++i) peak = std::max(peak, DiskAudioSteps(samples[i]));
    return peak;
}

TEST(MixLimiter, WhatPlaysAtOnceStaysWithinFullScale) {
    struct Case {
        const char* what;
        int voices, peak;
        double hz, spread;
    };
    // The loudest effect peaks at 12,729; the game has 23, each played up to four times at once.
    for (const Case& c :
         {Case{"two loud voices, beating", 2, 20000, 440, 1 / 7.0},
          Case{"every effect once", 23, 12729, 220, 1 / 7.0},
          Case{"every effect four times", 92, 12729, 220, 1 / 7.0}, Case{"a deep rumble", 8, 16000, 40, 0}}) {
        SCOPED_TRACE(c.what);
        MixLimiter limiter(kRate);
        const std::vector<float> out = Limited(limiter, Sum(c.voices, c.peak, c.hz, 1.0, c.spread));
        EXPECT_LT(Peak(out), kLoudest);
        // Past its attack the gain holds the sum under the knee: the bend takes only the onsets.
        EXPECT_LE(Peak(out, 2 * kRate / 100), kKnee);
        // Still loud: the sum is brought down to the knee, not far below it.
        EXPECT_GT(Peak(out, 2 * kRate / 100), kKnee * 8 / 10);
    }
}

TEST(MixLimiter, OneSoundAlonePassesUnchanged) {
    struct Case {
        const char* what;
        int voices, peak;
        double hz;
    };
    for (const Case& c :
         {Case{"a quiet tone", 1, 1000, 440}, Case{"the loudest effect", 1, 12729, 440},
          Case{"an effect over the music, at the knee", 2, kKnee / 2, 110}, Case{"silence", 1, 0, 440}}) {
        SCOPED_TRACE(c.what);
        MixLimiter limiter(kRate);
        const std::vector<float> in = Sum(c.voices, c.peak, c.hz, 0.5);
        EXPECT_EQ(Limited(limiter, in), in);
        EXPECT_TRUE(limiter.Unity());
    }
    // After a loud moment the gain comes back up to one, and a quiet sound passes bit for bit again.
    MixLimiter limiter(kRate);
    Limited(limiter, Sum(23, 12729, 220, 0.2));
    EXPECT_FALSE(limiter.Unity());
    Limited(limiter, Sum(1, 1000, 440, 2.0));
    EXPECT_TRUE(limiter.Unity());
    const std::vector<float> quiet = Sum(1, 1000, 440, 0.5);
    EXPECT_EQ(Limited(limiter, quiet), quiet);
}

// A sample that is no number, or one far louder than any sum (what SDL's float mix makes of an
// infinity), in a quiet sound and in a loud one the limiter holds down: everything played is a
// number within full scale, and soon after it the gain and the sound are what they would have been.
TEST(MixLimiter, ASampleThatIsNoNumberLeavesNoMark) {
    constexpr float kInf = std::numeric_limits<float>::infinity();
    constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
    constexpr float kHuge = std::numeric_limits<float>::max();
    // Whatever the gain did, the hold and a fall bring it back well within this (frames).
    constexpr size_t kBack = 2 * kRate;
    struct Case {
        const char* what;
        std::vector<float> bad;  // one every 0.1 s from 0.5 s, in the left channel
    };
    const std::vector<Case> cases = {{"+inf", {kInf}},
                                     {"-inf", {-kInf}},
                                     {"the largest float", {kHuge}},
                                     {"NaN", {kNaN}},
                                     {"+inf, the largest float and NaN", {kInf, -kHuge, kNaN}}};
    for (const int peak : {1000, 30000}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.what) + (peak > kKnee ? " in a loud sound" : " in a quiet sound"));
            const std::vector<float> clean = Sum(1, peak, 440, 4.0);
            std::vector<float> in = clean;
            size_t at = kRate / 2;
            for (float v : c.bad) {
                in[2 * at] = v;
                at += kRate / 10;
            }
            const size_t back = at + kBack;
            MixLimiter limiter(kRate), reference(kRate);
            std::vector<float> out = in;
            const auto through = [&](MixLimiter& l, std::vector<float>& s, size_t from, size_t to) {
                for (size_t f = from; f < to; f += 1024)
                    l.Process(s.data() + 2 * f, std::min<size_t>(1024, to - f), 2);
            };
            through(limiter, out, 0, back);
            EXPECT_EQ(limiter.Unity(), peak <= kKnee) << "the gain is not back";
            through(limiter, out, back, clean.size() / 2);
            const std::vector<float> expected = Limited(reference, clean);
            size_t wild = 0, changed = 0;
            for (size_t i = 0; i < out.size(); ++i) {
                if (!(std::fabs(out[i]) <= MixLimiter::kCeiling)) ++wild;
                if (i >= 2 * back && std::fabs(out[i] - expected[i]) > kStep) ++changed;
            }
            EXPECT_EQ(wild, 0u) << "samples not a number or past the ceiling";
            EXPECT_EQ(changed, 0u) << "samples changed after the gain came back";
        }
    }
}

// The real mixer: voices played at once through SDL_mixer's channels, written by the disk driver.
class MixSdl : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("SDL_AUDIODRIVER", "disk", 1);
        setenv("SDL_DISKAUDIOFILE", file.c_str(), 1);
        setenv("SDL_DISKAUDIODELAY", "10", 1);
        plat::SelectBackend(plat::BackendKind::Sdl);
    }
    void TearDown() override { plat::SelectBackend(plat::BackendKind::Headless); }

    // A voice of 600 ms at a steady level, played at a volume and a panning (hundredths of a
    // decibel, as the core takes them).
    struct VoiceAt {
        int16_t level;
        int32_t volume = 0, pan = 0;
    };
    struct Played {
        int peak = 0;
        size_t steady = 0;  // frames within tolerance steps of the levels asked for
    };
    // Plays the voices all at once, twice (SDL_mixer drops a channel's panning when the channel
    // stops), and says what the output wrote during each play.
    std::vector<Played> PlayAtOnce(const std::vector<VoiceAt>& at, int left, int right, int tolerance) {
        std::vector<Played> plays;
        if (!plat::AudioOpen()) {
            ADD_FAILURE() << "no output through SDL's disk driver";
            return plays;
        }
        const plat::WaveFormat format{1, 2, kRate, kRate * 4, 4, 16};
        std::vector<plat::Voice> voices;
        for (const VoiceAt& v : at) {
            const std::vector<int16_t> samples(kRate * 6 / 10 * 2, v.level);
            voices.push_back(plat::CreateVoice(format, reinterpret_cast<const uint8_t*>(samples.data()),
                                               static_cast<uint32_t>(samples.size() * 2)));
            EXPECT_TRUE(plat::SetVoiceVolume(voices.back(), v.volume));
            EXPECT_TRUE(plat::SetVoicePan(voices.back(), v.pan));
        }
        DiskAudio disk(file);
        for (int play = 0; play < 2; ++play) {
            const size_t from = disk.Written() / kDiskAudioFrame * kDiskAudioFrame;
            for (plat::Voice v : voices) EXPECT_TRUE(plat::PlayVoice(v, false));
            EXPECT_TRUE(vumi_test::WaitUntil([&] {
                return std::none_of(voices.begin(), voices.end(), [](plat::Voice v) {
                    bool playing = false;
                    return plat::IsVoicePlaying(v, &playing) && playing;
                });
            })) << "the voices never end";
            // The driver writes each buffer after the mixer made it, through a file buffer of its
            // own: a few buffers more and the whole play is in the file.
            const size_t ended = disk.Written();
            EXPECT_TRUE(vumi_test::WaitUntil([&] { return disk.Written() >= ended + 4 * kDiskAudioBuffer; }));
            const std::vector<uint8_t> bytes = vumi_test::ReadBytes(file);
            const size_t to = std::min(bytes.size(), disk.Written());
            Played played;
            for (size_t i = from; i + kDiskAudioFrame <= to; i += kDiskAudioFrame) {
                const float l = DiskAudioSample(&bytes[i]), r = DiskAudioSample(&bytes[i + kDiskAudioSample]);
                played.peak = std::max({played.peak, DiskAudioSteps(l), DiskAudioSteps(r)});
                if (std::fabs(l * 32768 - left) <= tolerance && std::fabs(r * 32768 - right) <= tolerance)
                    ++played.steady;
            }
            plays.push_back(played);
        }
        for (plat::Voice v : voices) plat::ReleaseVoice(v);
        plat::AudioClose();
        return plays;
    }

    vumi_test::TempFolder folder{"vumi_mix_limit"};
    std::filesystem::path file = folder / "mix.raw";
};

TEST_F(MixSdl, VoicesAtOnceAreSummedWithinFullScale) {
    struct Case {
        const char* what;
        std::vector<VoiceAt> voices;
        int steady;  // the exact sum, where it stays at or below the knee; 0 where it does not
        int peak;    // the loudest sample of a play, where the voices' starts do not decide it
    };
    // Added up in an integer format, the four loud voices would clip before the others take them
    // back down, and leave a loud level for good.
    const std::vector<Case> cases = {
        {"one voice alone", {{13000}}, 13000, 13000},
        {"voices that cancel out",
         {{13000}, {13000}, {13000}, {13000}, {-13000}, {-13000}, {-13000}, {-12000}},
         1000,
         0},
        {"eight loud voices", std::vector<VoiceAt>(8, {13000}), 0, 0},
        {"the loudest effect 92 times", std::vector<VoiceAt>(92, {12729}), 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<Played> plays = PlayAtOnce(c.voices, c.steady, c.steady, 0);
        ASSERT_EQ(plays.size(), 2u);
        for (const Played& p : plays) {
            EXPECT_LT(p.peak, kLoudest);
            if (c.peak != 0) {
                EXPECT_EQ(p.peak, c.peak);
            }
            if (c.steady != 0) {
                // Most of the play, once the voices' starts and the limiter's answer to them are past.
                EXPECT_GT(p.steady, static_cast<size_t>(kRate / 5));
            } else {
                EXPECT_GT(p.peak, kKnee * 8 / 10);  // brought down, still loud
            }
        }
    }
}

// A voice's volume and panning are the mixer's own, at each play: the level in each side is the
// voice's, that many decibels down (SDL_mixer's steps of volume and panning come within 1%).
TEST_F(MixSdl, AVoicePlaysAtItsVolumeAndPanning) {
    struct Case {
        const char* what;
        int32_t volume, pan;
    };
    for (const Case& c : {Case{"6 dB down", -600, 0}, Case{"10 dB to the right", 0, 1000},
                          Case{"20 dB to the left, 3 dB down", -300, -2000}}) {
        SCOPED_TRACE(c.what);
        constexpr int kLevel = 20000;
        const auto down = [](int32_t hundredths) { return std::pow(10.0, hundredths / 2000.0); };
        const double level = kLevel * down(c.volume);
        const int left = static_cast<int>(std::lround(level * down(c.pan > 0 ? -c.pan : 0)));
        const int right = static_cast<int>(std::lround(level * down(c.pan < 0 ? c.pan : 0)));
        const std::vector<Played> plays = PlayAtOnce({{kLevel, c.volume, c.pan}}, left, right, kLevel / 100);
        ASSERT_EQ(plays.size(), 2u);
        for (const Played& p : plays) {
            EXPECT_GT(p.steady, static_cast<size_t>(kRate / 2));
            EXPECT_LE(p.peak, std::max(left, right) + kLevel / 100);
        }
    }
}

}  // namespace

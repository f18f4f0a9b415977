// The output's limiter, on sums made here, and the real mixer through SDL's disk driver: what plays
// at once stays within full scale, and one sound alone plays as it is.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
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

// A stereo sum of voices tones, each of peak, the nth at hz * (1 + n * spread), all starting
// together: their crests meet at the start.
std::vector<int32_t> Sum(int voices, int peak, double hz, double seconds, double spread = 1 / 7.0) {
    const size_t frames = static_cast<size_t>(seconds * kRate);
    std::vector<int32_t> sum(frames * 2);
    for (size_t f = 0; f < frames; ++f) {
        double v = 0;
        for (int n = 0; n < voices; ++n) v += std::cos(2 * kPi * hz * (1 + n * spread) * f / kRate);
        sum[2 * f] = sum[2 * f + 1] = static_cast<int32_t>(std::lround(peak * v));
    }
    return sum;
}

std::vector<int16_t> Limited(MixLimiter& limiter, const std::vector<int32_t>& in) {
    std::vector<int16_t> out(in.size());
    limiter.Process(in.data(), out.data(), in.size() / 2, 2);
    return out;
}

int Peak(const std::vector<int16_t>& samples, size_t from = 0) {
    int peak = 0;
    for (size_t i = from; i < samples.size(); ++i)
        peak = std::max(peak, std::abs(static_cast<int>(samples[i])));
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
        const std::vector<int16_t> out = Limited(limiter, Sum(c.voices, c.peak, c.hz, 1.0, c.spread));
        EXPECT_LT(Peak(out), MixLimiter::kCeiling);
        // Past its attack the gain holds the sum under the knee: the bend takes only the onsets.
        EXPECT_LE(Peak(out, 2 * kRate / 100), MixLimiter::kKnee);
        // Still loud: the sum is brought down to the knee, not far below it.
        EXPECT_GT(Peak(out, 2 * kRate / 100), MixLimiter::kKnee * 8 / 10);
    }
}

TEST(MixLimiter, OneSoundAlonePassesUnchanged) {
    struct Case {
        const char* what;
        int voices, peak;
        double hz;
    };
    for (const Case& c : {Case{"a quiet tone", 1, 1000, 440}, Case{"the loudest effect", 1, 12729, 440},
                          Case{"an effect over the music, at the knee", 2, MixLimiter::kKnee / 2, 110},
                          Case{"silence", 1, 0, 440}}) {
        SCOPED_TRACE(c.what);
        MixLimiter limiter(kRate);
        const std::vector<int32_t> in = Sum(c.voices, c.peak, c.hz, 0.5);
        const std::vector<int16_t> out = Limited(limiter, in);
        EXPECT_TRUE(std::equal(in.begin(), in.end(), out.begin()));
        EXPECT_TRUE(limiter.Unity());
    }
    // After a loud moment the gain comes back up to one, and a quiet sound passes bit for bit again.
    MixLimiter limiter(kRate);
    Limited(limiter, Sum(23, 12729, 220, 0.2));
    EXPECT_FALSE(limiter.Unity());
    Limited(limiter, Sum(1, 1000, 440, 2.0));
    EXPECT_TRUE(limiter.Unity());
    const std::vector<int32_t> quiet = Sum(1, 1000, 440, 0.5);
    const std::vector<int16_t> out = Limited(limiter, quiet);
    EXPECT_TRUE(std::equal(quiet.begin(), quiet.end(), out.begin()));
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

    struct Played {
        int peak = 0;
        size_t steady = 0;  // frames at the level asked for, on both channels
    };
    // Plays a voice of 600 ms at each steady level, all at once, twice (SDL_mixer drops what it does
    // for a channel when the channel stops), and says what the output wrote during each play.
    std::vector<Played> PlayAtOnce(const std::vector<int16_t>& levels, int16_t steady) {
        std::vector<Played> plays;
        if (!plat::AudioOpen()) {
            ADD_FAILURE() << "no output through SDL's disk driver";
            return plays;
        }
        const plat::WaveFormat format{1, 2, kRate, kRate * 4, 4, 16};
        std::vector<plat::Voice> voices;
        for (int16_t level : levels) {
            const std::vector<int16_t> samples(kRate * 6 / 10 * 2, level);
            voices.push_back(plat::CreateVoice(format, reinterpret_cast<const uint8_t*>(samples.data()),
                                               static_cast<uint32_t>(samples.size() * 2)));
        }
        DiskAudio disk(file);
        for (int play = 0; play < 2; ++play) {
            const size_t from = disk.Written() / 4 * 4;  // a whole frame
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
            EXPECT_TRUE(vumi_test::WaitUntil([&] { return disk.Written() >= ended + 4 * 4096; }));
            const std::vector<uint8_t> bytes = vumi_test::ReadBytes(file);
            const size_t to = std::min(bytes.size(), disk.Written());
            Played played;
            for (size_t at = from; at + 4 <= to; at += 4) {
                int16_t frame[2];
                std::memcpy(frame, &bytes[at], 4);
                played.peak = std::max({played.peak, std::abs(int{frame[0]}), std::abs(int{frame[1]})});
                if (frame[0] == steady && frame[1] == steady) ++played.steady;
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
        std::vector<int16_t> levels;
        int16_t steady;  // the exact sum, where it stays at or below the knee; 0 where it does not
        int peak;        // the loudest sample of a play, where the voices' starts do not decide it
    };
    // SDL_mixer adds the channels in their order and clips at each addition: the four loud voices
    // would clip before the others take them back down, and leave a loud level for good.
    const std::vector<Case> cases = {
        {"one voice alone", {13000}, 13000, 13000},
        {"voices that cancel out", {13000, 13000, 13000, 13000, -13000, -13000, -13000, -12000}, 1000, 0},
        {"eight loud voices", std::vector<int16_t>(8, 13000), 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<Played> plays = PlayAtOnce(c.levels, c.steady);
        ASSERT_EQ(plays.size(), 2u);
        for (const Played& p : plays) {
            EXPECT_LT(p.peak, MixLimiter::kCeiling);
            if (c.peak != 0) {
                EXPECT_EQ(p.peak, c.peak);
            }
            if (c.steady != 0) {
                // Most of the play, once the voices' starts and the limiter's answer to them are past.
                EXPECT_GT(p.steady, static_cast<size_t>(kRate / 5));
            } else {
                EXPECT_GT(p.peak, MixLimiter::kKnee * 8 / 10);  // brought down, still loud
            }
        }
    }
}

}  // namespace

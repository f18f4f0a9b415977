// The 23 sound effects the data builder wrote into se/, read with the library's RIFF parser.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "orlix/wave.h"
#include "tests/assets/test_sound_paths.h"

namespace {

// In the order of the game's effect numbers.
const char* const kEffects[23] = {
    "bomb00",      "bomb01",       "switch00",   "warning",     "fire",      "boss_bomb",
    "decide",      "malthen_wave", "clush",      "device2",     "click",     "tracinglaser",
    "enemy_shot",  "warps",        "get",        "enemylaser",  "damage",    "laserready",
    "noise_short", "noise_short2", "noise_long", "vovizerorod", "noise_min",
};
// Effects the game plays looping.
bool Loops(int n) {
    return n == 15 || n == 17 || n == 20 || n == 22;
}

struct Effect {
    std::vector<uint8_t> image;
    RiffChunks chunks;
    plat::WaveFormat format;
    std::vector<int> samples;
};

Effect Load(int n) {
    Effect e;
    e.image = assets_test::ReadGameFile(std::string("se/") + kEffects[n] + ".wav");
    if (!FindRiffChunks(e.image.data(), e.image.size(), &e.chunks) || !e.chunks.format) return e;
    e.format = ReadWaveFormat(e.chunks.format, e.chunks.formatSize);
    for (uint32_t i = 0; i + 1 < e.chunks.dataSize; i += 2)
        e.samples.push_back(static_cast<int16_t>(e.chunks.data[i] | e.chunks.data[i + 1] << 8));
    return e;
}

double Rms(const std::vector<int>& s, size_t from, size_t count) {
    double sum = 0;
    for (size_t i = from; i < from + count; ++i) sum += static_cast<double>(s[i]) * s[i];
    return std::sqrt(sum / count);
}

class SoundEffects : public ::testing::TestWithParam<int> {};

TEST_P(SoundEffects, ParsesAsShortPcmThatIsHeardAndNotClipped) {
    const int n = GetParam();
    const Effect e = Load(n);
    ASSERT_FALSE(e.image.empty()) << kEffects[n];
    ASSERT_NE(e.chunks.data, nullptr) << kEffects[n];
    EXPECT_EQ(e.image.size(), e.chunks.dataSize + 44u) << "one fmt and one data chunk";
    EXPECT_EQ(e.format.formatTag, 1);
    EXPECT_EQ(e.format.channels, 1);
    EXPECT_EQ(e.format.bitsPerSample, 16);
    EXPECT_EQ(e.format.blockAlign, 2);
    EXPECT_EQ(e.format.avgBytesPerSec, e.format.samplesPerSec * 2);
    ASSERT_GT(e.samples.size(), e.format.samplesPerSec / 100) << "at least 10 ms";
    EXPECT_LT(e.samples.size(), e.format.samplesPerSec * 4) << "effects stay short";
    int peak = 0;
    for (int s : e.samples) peak = std::max(peak, std::abs(s));
    EXPECT_GT(peak, 2000) << kEffects[n] << " is nearly silent";
    // Two effects at once over the music must not reach full scale.
    EXPECT_LT(2 * peak, 32767 * 4 / 5) << kEffects[n] << " leaves no headroom";
}

// A one-shot starts and stops at rest; a loop must run on from its last sample into its first
// as smoothly as anywhere inside it, at the same loudness, or every repeat clicks.
TEST_P(SoundEffects, EdgesDoNotClick) {
    const int n = GetParam();
    const Effect e = Load(n);
    ASSERT_GT(e.samples.size(), 100u);
    const auto& s = e.samples;
    if (!Loops(n)) {
        EXPECT_LT(std::abs(s.front()), 700) << kEffects[n];
        EXPECT_LT(std::abs(s.back()), 700) << kEffects[n];
        return;
    }
    int largestStep = 0;
    for (size_t i = 1; i < s.size(); ++i) largestStep = std::max(largestStep, std::abs(s[i] - s[i - 1]));
    EXPECT_LE(std::abs(s.front() - s.back()), largestStep) << kEffects[n];
    const size_t window = e.format.samplesPerSec / 50;
    const double head = Rms(s, 0, window), tail = Rms(s, s.size() - window, window);
    EXPECT_LT(std::max(head, tail) / std::max(1.0, std::min(head, tail)), 2.0) << kEffects[n];
}

// An effect swings about zero: an offset would shift the whole mix for as long as the effect
// plays, with a step at each start and stop. A twentieth of the RMS keeps an offset 26 dB below
// the sound, and leaves room for the mean a short burst of noise happens to have (noise_short's is
// under a twentyfifth of its RMS).
TEST_P(SoundEffects, CarriesNoSteadyOffset) {
    const int n = GetParam();
    const Effect e = Load(n);
    ASSERT_FALSE(e.samples.empty()) << kEffects[n];
    double sum = 0;
    for (int s : e.samples) sum += s;
    const double mean = sum / e.samples.size(), rms = Rms(e.samples, 0, e.samples.size());
    EXPECT_LE(std::fabs(mean), 0.05 * rms)
        << kEffects[n] << ": mean " << mean / 32768 << " beside an RMS of " << rms / 32768;
}

INSTANTIATE_TEST_SUITE_P(All, SoundEffects, ::testing::Range(0, 23),
                         [](const auto& info) { return std::string(kEffects[info.param]); });

}  // namespace

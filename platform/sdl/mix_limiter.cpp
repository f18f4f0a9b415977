#include "platform/sdl/mix_limiter.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>

namespace plat::sdl {

namespace {

constexpr double kAttackSeconds = 0.001;
// The loudness the gain answers to is the highest peak of the last moment: it holds this long after
// that peak, so that the crests of a deep or beating sound each find the gain where the one before
// left it, and then falls, and the gain comes back up with it.
constexpr double kHoldSeconds = 0.05;
constexpr double kFallSeconds = 0.15;
// A crest this close to the loudness holds it too, as the crests of one sound vary a little.
constexpr double kNear = 0.9;
// Far above any sum of the game's voices (every effect four times at once over the music comes to
// about 37): a louder sample is no sound, as SDL's float mix makes a synthesiser's infinity the
// largest float, and would hold the gain down for seconds.
constexpr float kLoudest = 64;

double Coefficient(double seconds, int rate) {
    return 1.0 - std::exp(-1.0 / (seconds * std::max(rate, 1)));
}

// Above the knee the curve leaves the straight line with its slope and bends towards the ceiling;
// it is asked for no more than the ceiling, which it takes to three quarters of the way there.
float Bend(float v) {
    const float size = std::min(std::fabs(v), MixLimiter::kCeiling);
    if (size <= MixLimiter::kKnee) return v;
    constexpr float room = MixLimiter::kCeiling - MixLimiter::kKnee;
    return std::copysign(MixLimiter::kKnee + room * std::tanh((size - MixLimiter::kKnee) / room), v);
}

// Whether a sample is louder than the knee. The bits of a float's size are ordered as the sizes
// are (a NaN above all), and compared as integers a whole buffer is looked at several at a time.
bool AboveKnee(const float* samples, size_t count) {
    constexpr uint32_t knee = std::bit_cast<uint32_t>(MixLimiter::kKnee);
    uint32_t above = 0;
    for (size_t i = 0; i < count; ++i) above |= (std::bit_cast<uint32_t>(samples[i]) & 0x7fffffffu) > knee;
    return above != 0;
}

// What is played of a sample in the exact sum: one that is no number (an infinity, a NaN) or louder
// than any sum is taken as silence, so that it never sets the loudness and never reaches the device.
float Sample(float v) {
    return std::fabs(v) <= kLoudest ? v : 0.0f;
}

}  // namespace

MixLimiter::MixLimiter(int rate)
    : attack_(Coefficient(kAttackSeconds, rate)),
      fall_(1.0 - Coefficient(kFallSeconds, rate)),
      holdFrames_(static_cast<int>(kHoldSeconds * rate)) {}

void MixLimiter::Process(float* samples, size_t frames, int channels) {
    // At unity gain with the loudness at or below the knee, a buffer that stays there too passes
    // as it is and leaves nothing a later one depends on: the loudness counts only above the knee,
    // and the first peak there sets it afresh. A sample that is no number is above it too, and is
    // mended below.
    if (gain_ == 1.0 && level_ <= kKnee && !AboveKnee(samples, frames * static_cast<size_t>(channels)))
        return;
    for (size_t f = 0; f < frames; ++f) {
        float* frame = samples + f * static_cast<size_t>(channels);
        float peak = 0;
        for (int c = 0; c < channels; ++c) {
            frame[c] = Sample(frame[c]);
            peak = std::max(peak, std::fabs(frame[c]));
        }
        if (peak >= level_) {
            level_ = peak;
            hold_ = holdFrames_;
        } else if (peak >= kNear * level_) {
            hold_ = holdFrames_;
        } else if (hold_ > 0) {
            --hold_;
        } else {
            level_ = std::max(static_cast<double>(peak), level_ * fall_);
        }
        // The gain that brings the loudness to the knee: one at and below it.
        const double wanted = level_ > kKnee ? kKnee / level_ : 1.0;
        gain_ = wanted < gain_ ? gain_ + (wanted - gain_) * attack_ : wanted;
        // A sudden peak takes the gain down at once, so far that the bend is asked for no more
        // than the ceiling.
        if (peak * gain_ > kCeiling) gain_ = kCeiling / peak;
        if (gain_ == 1.0) {
            for (int c = 0; c < channels; ++c) frame[c] = Bend(frame[c]);
        } else {
            for (int c = 0; c < channels; ++c) frame[c] = Bend(static_cast<float>(frame[c] * gain_));
        }
    }
}

}  // namespace plat::sdl

#include "platform/sdl/mix_limiter.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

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

double Coefficient(double seconds, int rate) {
    return 1.0 - std::exp(-1.0 / (seconds * std::max(rate, 1)));
}

// Above the knee the curve leaves the straight line with its slope and bends towards the ceiling;
// it is asked for no more than the ceiling, which it takes to three quarters of the way there.
int Bend(double v) {
    const double size = std::min(std::fabs(v), static_cast<double>(MixLimiter::kCeiling));
    if (size <= MixLimiter::kKnee) return static_cast<int>(std::lround(v));
    constexpr double room = MixLimiter::kCeiling - MixLimiter::kKnee;
    const int out = static_cast<int>(
        std::lround(MixLimiter::kKnee + room * std::tanh((size - MixLimiter::kKnee) / room)));
    return v < 0 ? -out : out;
}

}  // namespace

MixLimiter::MixLimiter(int rate)
    : attack_(Coefficient(kAttackSeconds, rate)),
      fall_(1.0 - Coefficient(kFallSeconds, rate)),
      holdFrames_(static_cast<int>(kHoldSeconds * rate)) {}

void MixLimiter::Process(const int32_t* in, int16_t* out, size_t frames, int channels) {
    for (size_t f = 0; f < frames; ++f) {
        const int32_t* frame = in + f * channels;
        int32_t peak = 0;
        for (int c = 0; c < channels; ++c) peak = std::max(peak, std::abs(frame[c]));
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
        if (peak * gain_ > kCeiling) gain_ = static_cast<double>(kCeiling) / peak;
        for (int c = 0; c < channels; ++c) {
            out[f * channels + c] =
                static_cast<int16_t>(gain_ == 1.0 ? Bend(frame[c]) : Bend(frame[c] * gain_));
        }
    }
}

}  // namespace plat::sdl

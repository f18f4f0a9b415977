#pragma once
// Keeps the sum of everything that plays at once within full scale. While the sum stays at or below
// the knee the gain is one and the samples pass bit for bit, so a single effect or the music alone
// sounds as it always has. Above it the gain comes down quickly, to bring the sum's peaks to the
// knee, holds, and comes back up slowly; what a peak gets past it meanwhile is bent softly towards
// a ceiling below full scale (a sudden peak takes the gain down at once, as far as it must). Both
// channels of a frame share one gain, so the picture of the sound stays put.
#include <cstddef>
#include <cstdint>

namespace plat::sdl {

class MixLimiter {
public:
    // The loudest sample that passes unchanged (an effect and the music together peak below it),
    // and the ceiling no sample reaches.
    static constexpr int kKnee = 24576;
    static constexpr int kCeiling = 32000;

    explicit MixLimiter(int rate);
    // frames of channels interleaved samples: in the exact sum, out what is played.
    void Process(const int32_t* in, int16_t* out, size_t frames, int channels);
    bool Unity() const { return gain_ == 1.0; }

private:
    double attack_;
    double fall_;
    int holdFrames_;
    double level_ = 0;  // the loudness the gain answers to
    int hold_ = 0;      // frames it stays where it is
    double gain_ = 1.0;
};

}  // namespace plat::sdl

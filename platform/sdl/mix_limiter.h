#pragma once
// Keeps the sum of everything that plays at once within full scale. While the sum stays at or below
// the knee the gain is one and the samples pass bit for bit, so a single effect or the music alone
// sounds as it always has. Above it the gain comes down quickly, to bring the sum's peaks to the
// knee, holds, and comes back up slowly; what a peak gets past it meanwhile is bent softly towards
// a ceiling below full scale (a sudden peak takes the gain down at once, as far as it must). Both
// channels of a frame share one gain, so the picture of the sound stays put. A sample that is no
// number (an infinity, a NaN), or far louder than any sum of the game's voices, plays as silence
// and moves nothing.
#include <cstddef>

namespace plat::sdl {

class MixLimiter {
public:
    // Out of a full scale of 1: the loudest sample that passes unchanged (an effect and the music
    // together peak below it), and the ceiling no sample reaches.
    static constexpr float kKnee = 0.75f;
    static constexpr float kCeiling = 32000.0f / 32768.0f;

    explicit MixLimiter(int rate);
    // frames of channels interleaved samples, in place: in the exact sum, out what is played. A
    // buffer at or below the knee while the gain is one costs a look at its samples, nothing more.
    void Process(float* samples, size_t frames, int channels);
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

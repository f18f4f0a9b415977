#pragma once
// The one SDL_mixer output that wave voices and music share, opened on first use and closed when
// the last user lets go. Only the audio subsystem of SDL is brought up here.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>

namespace plat::sdl {

bool MixerAcquire();
void MixerRelease();
// For the end of the process: the wave channels are halted and the mixer calls none of our
// callbacks once this returns, so that the objects they reach may go. False when the output is not open in
// this process (nothing was done): a child forked from the one that opened it has none of its threads.
bool MixerEnd();
// A wave channel as the output sums it. SDL's own mix of the channels clips at every addition, so
// the output adds them up itself, beside the music, and limits the whole (mix_limiter.h).
struct MixerChannel {
    // The levels the channel plays at: volume out of 128, each side out of 255.
    std::atomic<int> volume{128};
    std::atomic<int> left{255};
    std::atomic<int> right{255};
    // The mixer's thread's own: the buffer the channel last added to, and how far.
    uint64_t buffer = 0;
    size_t at = 0;
};
// The output sums the open channel at channel's levels until the channel stops (SDL_mixer drops a
// channel's effects then): called before each play. channel must never be destroyed: the mixer's
// thread reads it until the output closes or MixerEnd. False when the mixer refused, or after
// MixerEnd (the channel then plays through SDL's own mix).
bool MixerSumChannel(int number, MixerChannel& channel);
// The General MIDI soundfont found on this system, empty when there is none.
const std::string& SoundFontPath();

}  // namespace plat::sdl

#pragma once
// The one SDL_mixer output that wave voices and music share, opened on first use and closed when
// the last user lets go. Only the audio subsystem of SDL is brought up here. It is opened in 32-bit
// float, in which SDL_mixer's sum of the channels (each at its own Mix_Volume and Mix_SetPanning)
// and the music does not clip, as an integer format's would at every addition: the post-mix hook
// hands the exact sum to the limiter (mix_limiter.h), which keeps it within full scale.
#include <string>

namespace plat::sdl {

bool MixerAcquire();
void MixerRelease();
// For the end of the process: the wave channels are halted and the mixer calls none of our
// callbacks once this returns, so that the objects they reach may go. False when the output is not open in
// this process (nothing was done): a child forked from the one that opened it has none of its threads.
bool MixerEnd();
// The General MIDI soundfont found on this system, empty when there is none.
const std::string& SoundFontPath();

}  // namespace plat::sdl

#pragma once
// The one SDL_mixer output that wave voices and music share, opened on first use and closed when
// the last user lets go. Only the audio subsystem of SDL is brought up here.
#include <string>

namespace plat::sdl {

bool MixerAcquire();
void MixerRelease();
// The General MIDI soundfont found on this system, empty when there is none.
const std::string& SoundFontPath();

}  // namespace plat::sdl

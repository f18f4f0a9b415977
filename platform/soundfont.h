#pragma once
// The General MIDI soundfont: the data builder renders the Ogg music with it and the MIDI music
// plays through it, so both sound alike.
#include <string>

namespace plat {

// The distribution's default General MIDI soundfont (the file its soundfont alternative points
// at), else the first of the usual locations that holds a regular file; empty when there is none.
std::string GeneralMidiSoundFont();

// What MIDI music plays through: the SDL_SOUNDFONTS list when its first file exists, else
// GeneralMidiSoundFont().
std::string MidiSoundFonts();

}  // namespace plat

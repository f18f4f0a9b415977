#pragma once
// The General MIDI soundfont: the data builder renders the Ogg music with it and the MIDI music
// plays through it, so both sound alike.
#include <cstdint>
#include <string>

namespace plat {

// The distribution's default General MIDI soundfont (the file its soundfont alternative points
// at), else the first of the usual locations that holds a regular file; empty when there is none.
std::string GeneralMidiSoundFont();

// What MIDI music plays through: the SDL_SOUNDFONTS list when its first file exists, else
// GeneralMidiSoundFont().
std::string MidiSoundFonts();

// A soundfont whose sample data claims more is refused unread: the synthesiser holds all of it in
// memory, and the General MIDI font holds less than a third of this.
constexpr uint64_t kLargestSoundFontSamples = uint64_t{512} << 20;

// Opens one soundfont of the list for reading, never blocking (a FIFO or a device in place of the
// file is refused, as a folder is), and checks what its header claims before anything is loaded.
// The descriptor, or -1 with *why saying in a few words why the file is refused.
int OpenSoundFont(const char* path, std::string* why);

}  // namespace plat

#pragma once
// MIDI music through the process's one FluidSynth synthesiser, mixed into the SDL_mixer output
// as its music. The soundfont is read once, on a thread of its own, when the first piece is
// opened; a piece started before it is ready begins when it is. Only platform/sdl/ includes this.
#include <cstdint>
#include <memory>
#include <string>

#include "platform/midi_file.h"

namespace plat::sdl {

// Starts reading the soundfont unless that was done or begun before. The mixer must be open.
void MidiPrepare();
// True while the soundfont is being read.
bool MidiSoundFontReading();
// True once the soundfont could not be read: no MIDI piece can sound in this process.
bool MidiUnavailable();
// How often this process has begun reading the soundfont (0 or 1).
int MidiSoundFontReads();

// Plays the piece from fromMs instead of what played before; its end is reported through
// MusicStreamEnded with the number play. Takes over the mixer's music. A piece whose notes the
// soundfont has no instrument for is told on stderr once a run, by its name.
void MidiPlay(std::shared_ptr<const MidiPiece> piece, const std::string& name, uint32_t fromMs,
              uint32_t play);
// Ends the playing piece (its notes die away); nothing when none plays.
void MidiStop();
// Gives the mixer's music back to SDL_mixer's own player.
void MidiRelease();
// Playing, or started and waiting for the soundfont.
bool MidiPlaying();
// The most messages one audio buffer has handed to the synthesiser since the last call.
int MidiMostMessagesInOneBuffer();
// The piece that plays or waits, to tell whether a piece being freed is the one playing.
bool MidiPlays(const MidiPiece* piece);

}  // namespace plat::sdl

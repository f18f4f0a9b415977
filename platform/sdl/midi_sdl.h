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
// For the end of the process: a read of the soundfont under way stops at its next look at the file,
// and this waits until the reading thread is done with everything of ours. No message is said.
void MidiEnd();
// True once the end of the process has asked the read to stop (MidiEnd), for tests.
bool MidiSoundFontReadStopped();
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

// For tests: called, when set, as a play lists the piece's notes to look for their instruments.
extern void (*g_midiListingVoices)();

// For tests and benchmarks: the music's render as the mixer's callback runs it, on a synthesiser of
// its own that reads its soundfonts at once, fed and driven by hand: no device, no mixer, no clock.
// It counts the warnings the synthesiser gives as it renders (one for each entry its queue drops).
class MidiOfflineRender {
public:
    // fonts: a list as SDL_SOUNDFONTS holds one.
    explicit MidiOfflineRender(const std::string& fonts, int rate = 44100);
    ~MidiOfflineRender();
    MidiOfflineRender(const MidiOfflineRender&) = delete;
    MidiOfflineRender& operator=(const MidiOfflineRender&) = delete;

    // A soundfont of the list was read.
    bool Ready() const;
    // As MidiPlay does, but for the look at the instruments.
    void Play(std::shared_ptr<const MidiPiece> piece, uint32_t fromMs = 0);
    // One buffer of frames added to interleaved stereo float samples, as the mixer's callback adds
    // it; false once the piece has ended (its tail still sounds in the buffers after).
    bool Render(float* stereo, int frames);
    int Warnings() const;
    const std::string& FirstWarning() const;
    // The most messages one buffer has handed to the synthesiser since the last call.
    int MostMessagesInOneBuffer();

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace plat::sdl

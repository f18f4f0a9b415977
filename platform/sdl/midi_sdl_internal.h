#pragma once
// What the files of the MIDI music share among themselves: the synthesiser and its state.
// midi_soundfont.cpp reads the soundfont into it, midi_sdl.cpp plays it as the mixer's music and
// midi_offline.cpp renders it by hand; the rest of the program sees only platform/sdl/midi_sdl.h.
#include <SDL.h>
#include <fluidsynth.h>

#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "platform/midi_file.h"

namespace plat::sdl::midi {

enum class FontState { NotRead, Reading, Ready, Failed };

struct Synth {
    std::mutex mutex;  // everything below; the mixer's thread holds it while it renders
    FontState state = FontState::NotRead;
    std::condition_variable readEnded;  // the state has left Reading
    int reads = 0;
    fluid_settings_t* settings = nullptr;
    fluid_synth_t* synth = nullptr;

    std::shared_ptr<const MidiPiece> piece;
    std::string name;             // the piece's file, as the game names it
    std::set<std::string> heard;  // the pieces whose instruments have been looked for
    uint32_t play = 0;            // the number the devices gave this play, handed back with its end
    bool playing = false;         // started (maybe waiting for the soundfont) and not at its end
    bool starting = false;        // started, the synthesiser not yet reset for it
    uint64_t fromUs = 0;
    size_t replay = 0;             // a seek's next message from before its start to send
    size_t replayEnd = 0;          // the first message from the seek's start on
    size_t next = 0;               // the next message to send
    int mostMessages = 0;          // the most messages one buffer has sent since the last look
    uint64_t frame = 0;            // frames rendered since the piece's start (at fromUs)
    std::vector<uint32_t> voices;  // the piece's, for its look at the instruments (PieceVoices)
    uint64_t rendered = 0;         // frames the synthesiser has rendered: its blocks' phase
    uint64_t filledBlock = 0;      // the block (by its first frame) that blockMessages go to
    int blockMessages = 0;
    int tailFrames = 0;  // frames still to render after the end or a stop
    int rate = 44100;    // the synthesiser's
    SDL_AudioFormat format = AUDIO_F32SYS;
    int channels = 2;
    std::vector<float> left, right;
};

// The process's synthesiser, which the mixer's music plays (midi_sdl.cpp).
Synth& S();

// --- the soundfont (midi_soundfont.cpp) ----------------------------------------------------------

// The synthesiser's settings for a mixer at rate.
fluid_settings_t* NewSettings(int rate);
// The synthesiser's own messages would repeat what the reading thread says.
void SilenceTheSynthesiser();
// Loads every font of the list that passes; the number loaded. Each refused one is added to
// refused with the reason.
int LoadFonts(fluid_settings_t* settings, fluid_synth_t* synth, const std::string& list,
              std::vector<std::string>* refused);

// --- playing (midi_sdl.cpp) ----------------------------------------------------------------------

// Looks for the instruments of the piece that plays (its voices listed), once a run for each
// piece; the line to say, or empty. Under Synth::mutex, with the soundfont read.
std::string HearOut(Synth& s);
// Starts piece from fromMs in place of what played; under Synth::mutex.
void Start(Synth& s, std::shared_ptr<const MidiPiece> piece, uint32_t fromMs);
// Adds one buffer of the music to stream; true when the play ended in it, *endedPlay its number.
// Under Synth::mutex.
bool RenderBuffer(Synth& s, Uint8* stream, int len, uint32_t* endedPlay);

}  // namespace plat::sdl::midi

#pragma once
// A piece of music read from its score in assets/music/: tempo, instruments and notes on a
// tick grid of 96 per quarter note. The MIDI file and the rendered Ogg are both made from it.
#include <string>
#include <string_view>
#include <vector>

namespace assets {

inline constexpr int kTicksPerQuarter = 96;

struct ScoreTrack {
    std::string name;
    int channel = 0;  // 9 is the percussion channel
    int program = 0;  // General MIDI program, 0-based
    int volume = 100;
    int pan = 64;
    int reverb = 40;
    int octave = 4;  // octave of chord tone 0 (octave 4 holds middle C)
    int velocity = 96;
    int gate = 90;  // percent of a note's steps that it sounds
};

struct ScoreNote {
    int tick = 0;
    int length = 0;
    int channel = 0;
    int key = 0;
    int velocity = 0;
};

struct Score {
    int tempo = 120;  // quarter notes per minute
    std::vector<ScoreTrack> tracks;
    std::vector<ScoreNote> notes;  // in the order written; writers sort them
    int endTick = 0;               // the piece ends here, where its last note stops
};

// Parses a score; throws std::runtime_error naming the line of a fault.
Score ParseScore(std::string_view text, const std::string& name);

// A note's start or end, as MIDI and the synthesiser take them.
struct ScoreEvent {
    int tick = 0;
    bool on = false;
    int channel = 0;
    int key = 0;
    int velocity = 0;
};

// Every note start and end in time order; at one tick the ends come first, so a note that is
// struck again is released before it sounds anew.
std::vector<ScoreEvent> Timeline(const Score& score);

}  // namespace assets

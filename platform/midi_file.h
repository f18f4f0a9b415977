#pragma once
// A Standard MIDI File read into one list of channel messages in playing order, each with its
// time from the start; tempo changes are already applied, so a player only counts time.
#include <cstdint>
#include <optional>
#include <vector>

namespace plat {

struct MidiMessage {
    uint64_t atUs = 0;   // from the start of the piece, in microseconds
    uint8_t status = 0;  // 0x80..0xEF: a channel message
    uint8_t data1 = 0;
    uint8_t data2 = 0;
};

struct MidiPiece {
    std::vector<MidiMessage> messages;  // by time, then in the order of the file's tracks
    uint64_t lengthUs = 0;              // the latest end of track (or message), the piece's length
    bool brokenTrack = false;           // a track broke off at a data byte where an event belongs
};

// Times past this (about 12.7 days) are kept at it, so that a time in microseconds times any
// sample rate still fits 64 bits.
constexpr uint64_t kMidiLatestUs = uint64_t{1} << 40;

// Nothing when the bytes are no Standard MIDI File (no header, no track, no ticks in a quarter
// note or a time-code frame). The tracks are the first ones the header counts (other chunks
// between them are passed over); a file with fewer is read as far as it goes. A track cut short
// keeps what it held up to the cut. Running status (data where a status byte belongs) repeats the
// track's last channel status, across meta and system-exclusive events too; with no channel
// message before it the track ends there, keeping what came before, and the piece says so
// (brokenTrack): the rest of that track is lost, which is damage. System exclusive and meta
// messages other than the tempo are not kept. Of a file of independent sequences (format 2) the
// first sequence is the piece.
std::optional<MidiPiece> ReadMidiFile(const std::vector<uint8_t>& bytes);

}  // namespace plat

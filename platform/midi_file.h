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

// How a track broke off before its end. A track that reaches the end of its chunk between events,
// without an end-of-track event, has not broken off: many files are written so.
enum class MidiTrackBreak : uint8_t {
    kNone,
    kDataWithoutStatus,  // a data byte where an event belongs, with no channel message before it
    kSystemMessage,      // a system common or real-time status (0xF1-0xFE but 0xF7): no length is known
    kEventCut,           // an event cut short by the end of the track's chunk
    kLengthPastTrack,    // a meta or system-exclusive event longer than what is left of the chunk
    kLongQuantity,       // a delta time or length of more than four bytes
    kFileCut,            // the file ends inside the track's chunk, before the track's end
};

// The words for a break, as a line on the piece goes on after "damaged (".
const char* MidiTrackBreakText(MidiTrackBreak why);

struct MidiPiece {
    std::vector<MidiMessage> messages;  // by time, then in the order of the file's tracks
    uint64_t lengthUs = 0;              // the latest end of track (or message), the piece's length
    MidiTrackBreak brokenTrack = MidiTrackBreak::kNone;  // the first track that broke off, and how
};

// Times past this (about 12.7 days) are kept at it, so that a time in microseconds times any
// sample rate still fits 64 bits.
constexpr uint64_t kMidiLatestUs = uint64_t{1} << 40;

// Nothing when the bytes are no Standard MIDI File (no header, no track, no ticks in a quarter
// note or a time-code frame). The tracks are the first ones the header counts (other chunks
// between them are passed over); a file with fewer is read as far as it goes. Running status (data
// where a status byte belongs) repeats the track's last channel status, across meta and
// system-exclusive events too. A track that breaks off (see MidiTrackBreak) keeps what it held up
// to the break, and the piece says so (brokenTrack): the rest of that track is lost, which is
// damage. System exclusive and meta messages other than the tempo are not kept. Of a file of
// independent sequences (format 2) the first sequence is the piece.
std::optional<MidiPiece> ReadMidiFile(const std::vector<uint8_t>& bytes);

}  // namespace plat

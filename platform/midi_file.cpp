#include "platform/midi_file.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace plat {

namespace {

struct Timed {
    uint64_t tick;
    MidiMessage message;
};
struct TempoChange {
    uint64_t tick;
    uint32_t usPerQuarter;
};

class Reader {
public:
    Reader(const uint8_t* data, size_t size) : p_(data), end_(data + size) {}
    bool Has(size_t n) const { return static_cast<size_t>(end_ - p_) >= n; }
    bool Byte(uint8_t* b) {
        if (!Has(1)) return false;
        *b = *p_++;
        return true;
    }
    uint8_t Peek() const { return *p_; }
    // A variable-length quantity: at most four bytes of seven bits. What broke it, if anything.
    MidiTrackBreak Quantity(uint32_t* v) {
        *v = 0;
        for (int i = 0; i < 4; ++i) {
            uint8_t b;
            if (!Byte(&b)) return MidiTrackBreak::kEventCut;
            *v = (*v << 7) | (b & 0x7F);
            if (!(b & 0x80)) return MidiTrackBreak::kNone;
        }
        return MidiTrackBreak::kLongQuantity;
    }
    bool Skip(size_t n) {
        if (!Has(n)) return false;
        p_ += n;
        return true;
    }
    const uint8_t* At() const { return p_; }

private:
    const uint8_t* p_;
    const uint8_t* end_;
};

uint32_t Be(const uint8_t* p, int n) {
    uint32_t v = 0;
    for (int i = 0; i < n; ++i) v = (v << 8) | p[i];
    return v;
}

struct TrackEnd {
    uint64_t tick = 0;
    bool endOfTrack = false;  // ended by its end-of-track event
    MidiTrackBreak broke = MidiTrackBreak::kNone;
};

// Reads one track's messages and tempo changes, up to its end or to where it breaks off.
TrackEnd ReadTrack(Reader r, std::vector<Timed>& out, std::vector<TempoChange>& tempi) {
    TrackEnd end;
    uint64_t& tick = end.tick;
    auto broke = [&end](MidiTrackBreak why) {
        end.broke = why;
        return end;
    };
    // Running status: the last channel message's status. Sequencers carry it over meta and
    // system-exclusive events, and so do the readers that play their files.
    uint8_t running = 0;
    for (;;) {
        if (!r.Has(1)) return end;  // the chunk's end between events
        uint32_t delta;
        uint8_t status;
        if (MidiTrackBreak why = r.Quantity(&delta); why != MidiTrackBreak::kNone) return broke(why);
        if (!r.Has(1)) return broke(MidiTrackBreak::kEventCut);
        tick += delta;
        if (r.Peek() & 0x80) {
            r.Byte(&status);
        } else if (running) {
            status = running;
        } else {
            // Data with no channel message before it in the track: nothing says how long this
            // event is, so where the next one starts is unknown. Skipping to a byte with its top
            // bit set would take a delta time for a status; the track ends here instead.
            return broke(MidiTrackBreak::kDataWithoutStatus);
        }
        if (status == 0xFF || status == 0xF0 || status == 0xF7) {
            uint8_t type = 0;
            if (status == 0xFF && !r.Byte(&type)) return broke(MidiTrackBreak::kEventCut);
            // Nothing follows an end of track, so none of the track is lost, whatever length the
            // event claims or lacks.
            if (status == 0xFF && type == 0x2F) {
                end.endOfTrack = true;
                return end;
            }
            uint32_t length;
            if (MidiTrackBreak why = r.Quantity(&length); why != MidiTrackBreak::kNone) return broke(why);
            if (!r.Has(length)) return broke(MidiTrackBreak::kLengthPastTrack);
            if (status == 0xFF && type == 0x51 && length == 3) tempi.push_back({tick, Be(r.At(), 3)});
            r.Skip(length);
        } else if (status >= 0x80 && status < 0xF0) {
            MidiMessage m;
            m.status = status;
            const bool oneByte = (status & 0xF0) == 0xC0 || (status & 0xF0) == 0xD0;
            if (!r.Byte(&m.data1) || (!oneByte && !r.Byte(&m.data2))) return broke(MidiTrackBreak::kEventCut);
            m.data1 &= 0x7F;
            m.data2 &= 0x7F;
            out.push_back({tick, m});
            running = status;
        } else {
            // A system real-time or common message has no place in a file, and nothing says how
            // long it is.
            return broke(MidiTrackBreak::kSystemMessage);
        }
    }
}

}  // namespace

const char* MidiTrackBreakText(MidiTrackBreak why) {
    switch (why) {
        case MidiTrackBreak::kNone:
            return "no track breaks off";
        case MidiTrackBreak::kDataWithoutStatus:
            return "a track breaks off at a data byte where an event belongs";
        case MidiTrackBreak::kSystemMessage:
            return "a track breaks off at a system message, which has no place in a file";
        case MidiTrackBreak::kEventCut:
            return "a track breaks off in an event cut short by the end of its chunk";
        case MidiTrackBreak::kLengthPastTrack:
            return "a track breaks off at a meta or system-exclusive event longer than what is left of it";
        case MidiTrackBreak::kLongQuantity:
            return "a track breaks off at a delta time or length of more than four bytes";
        case MidiTrackBreak::kFileCut:
            return "the file ends inside a track";
    }
    return "a track breaks off";
}

std::optional<MidiPiece> ReadMidiFile(const std::vector<uint8_t>& bytes) {
    Reader file(bytes.data(), bytes.size());
    if (!file.Has(14) || std::memcmp(file.At(), "MThd", 4) != 0) return std::nullopt;
    const uint32_t headerLength = Be(file.At() + 4, 4);
    if (headerLength < 6 || !file.Has(8 + static_cast<size_t>(headerLength))) return std::nullopt;
    const uint16_t format = static_cast<uint16_t>(Be(file.At() + 8, 2));
    const uint16_t trackCount = static_cast<uint16_t>(Be(file.At() + 10, 2));
    const uint16_t division = static_cast<uint16_t>(Be(file.At() + 12, 2));
    file.Skip(8 + headerLength);
    const bool timeCode = (division & 0x8000) != 0;
    // No ticks in a quarter note or in a frame: no time can be counted.
    if (timeCode ? (division & 0xFF) == 0 : division == 0) return std::nullopt;

    std::vector<Timed> timed;
    std::vector<TempoChange> tempi;
    uint64_t endTick = 0;
    MidiTrackBreak broken = MidiTrackBreak::kNone;
    // As many tracks as the header counts: chunks past them are not this piece (a file stored
    // twice over holds a second header and its tracks there). Chunks of other kinds do not count.
    int tracks = 0;
    while (tracks < trackCount && file.Has(8)) {
        const bool track = std::memcmp(file.At(), "MTrk", 4) == 0;
        const uint32_t length = Be(file.At() + 4, 4);
        file.Skip(8);
        // The last chunk may be cut short: what is there is read.
        const bool cut = !file.Has(length);
        const size_t available = cut ? static_cast<size_t>(bytes.data() + bytes.size() - file.At()) : length;
        if (track) {
            ++tracks;
            const TrackEnd end = ReadTrack(Reader(file.At(), available), timed, tempi);
            endTick = std::max(endTick, end.tick);
            MidiTrackBreak why = end.broke;
            // Where the file cuts a chunk short, a track that did not end lost what the file no longer
            // holds, however the cut shows.
            if (cut && !end.endOfTrack &&
                (why == MidiTrackBreak::kNone || why == MidiTrackBreak::kEventCut ||
                 why == MidiTrackBreak::kLengthPastTrack))
                why = MidiTrackBreak::kFileCut;
            if (broken == MidiTrackBreak::kNone) broken = why;
        }
        file.Skip(available);
        // Independent sequences, one a track: the first one is the piece.
        if (format == 2 && tracks == 1) break;
    }
    if (tracks == 0) return std::nullopt;

    // Tracks were read one after another: equal ticks keep that order.
    std::stable_sort(timed.begin(), timed.end(),
                     [](const Timed& a, const Timed& b) { return a.tick < b.tick; });
    std::stable_sort(tempi.begin(), tempi.end(),
                     [](const TempoChange& a, const TempoChange& b) { return a.tick < b.tick; });

    // Ticks to microseconds: a tempo map for quarter-note divisions, a fixed rate for time-code
    // ones (-29 frames a second is the drop-frame rate, 30000 / 1001).
    const int framesPerSecond = 256 - (division >> 8);
    const double ticksPerSecond = framesPerSecond == 29 ? 30000.0 / 1001.0 * (division & 0xFF)
                                                        : double(framesPerSecond) * (division & 0xFF);
    size_t next = 0;
    uint64_t segmentTick = 0;
    double segmentUs = 0, usPerTick = timeCode ? 1e6 / ticksPerSecond : 500000.0 / division;
    auto toUs = [&](uint64_t tick) {
        while (!timeCode && next < tempi.size() && tempi[next].tick <= tick) {
            segmentUs += double(tempi[next].tick - segmentTick) * usPerTick;
            segmentTick = tempi[next].tick;
            usPerTick = double(tempi[next].usPerQuarter) / division;
            ++next;
        }
        const double us = segmentUs + double(tick - segmentTick) * usPerTick;
        return us >= double(kMidiLatestUs) ? kMidiLatestUs : static_cast<uint64_t>(std::llround(us));
    };
    MidiPiece piece;
    piece.messages.reserve(timed.size());
    for (const Timed& t : timed) {
        piece.messages.push_back(t.message);
        piece.messages.back().atUs = toUs(t.tick);
    }
    piece.lengthUs = toUs(endTick);
    piece.brokenTrack = broken;
    return piece;
}

}  // namespace plat

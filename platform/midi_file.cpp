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
    // A variable-length quantity: at most four bytes of seven bits.
    bool Quantity(uint32_t* v) {
        *v = 0;
        for (int i = 0; i < 4; ++i) {
            uint8_t b;
            if (!Byte(&b)) return false;
            *v = (*v << 7) | (b & 0x7F);
            if (!(b & 0x80)) return true;
        }
        return false;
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

// Reads one track's messages and tempo changes; returns the tick of its end. broken is set when
// the track breaks off at a data byte where an event belongs.
uint64_t ReadTrack(Reader r, std::vector<Timed>& out, std::vector<TempoChange>& tempi, bool* broken) {
    uint64_t tick = 0;
    // Running status: the last channel message's status. Sequencers carry it over meta and
    // system-exclusive events, and so do the readers that play their files.
    uint8_t running = 0;
    for (;;) {
        uint32_t delta;
        uint8_t status;
        if (!r.Quantity(&delta) || !r.Has(1)) return tick;
        tick += delta;
        if (r.Peek() & 0x80) {
            r.Byte(&status);
        } else if (running) {
            status = running;
        } else {
            // Data with no channel message before it in the track: nothing says how long this
            // event is, so where the next one starts is unknown. Skipping to a byte with its top
            // bit set would take a delta time for a status; the track ends here instead.
            *broken = true;
            return tick;
        }
        if (status == 0xFF) {
            uint8_t type;
            uint32_t length;
            if (!r.Byte(&type) || !r.Quantity(&length) || !r.Has(length)) return tick;
            if (type == 0x2F) return tick;
            if (type == 0x51 && length == 3) tempi.push_back({tick, Be(r.At(), 3)});
            r.Skip(length);
        } else if (status == 0xF0 || status == 0xF7) {
            uint32_t length;
            if (!r.Quantity(&length) || !r.Skip(length)) return tick;
        } else if (status >= 0x80 && status < 0xF0) {
            MidiMessage m;
            m.status = status;
            const bool oneByte = (status & 0xF0) == 0xC0 || (status & 0xF0) == 0xD0;
            if (!r.Byte(&m.data1) || (!oneByte && !r.Byte(&m.data2))) return tick;
            m.data1 &= 0x7F;
            m.data2 &= 0x7F;
            out.push_back({tick, m});
            running = status;
        } else {
            return tick;  // a system real-time or common message has no place in a file
        }
    }
}

}  // namespace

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
    bool broken = false;
    // As many tracks as the header counts: chunks past them are not this piece (a file stored
    // twice over holds a second header and its tracks there). Chunks of other kinds do not count.
    int tracks = 0;
    while (tracks < trackCount && file.Has(8)) {
        const bool track = std::memcmp(file.At(), "MTrk", 4) == 0;
        const uint32_t length = Be(file.At() + 4, 4);
        file.Skip(8);
        // The last chunk may be cut short: what is there is read.
        const size_t available =
            file.Has(length) ? length : static_cast<size_t>(bytes.data() + bytes.size() - file.At());
        if (track) {
            ++tracks;
            endTick = std::max(endTick, ReadTrack(Reader(file.At(), available), timed, tempi, &broken));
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

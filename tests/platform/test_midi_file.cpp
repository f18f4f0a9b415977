/*
 * These tests build MIDI files byte by byte in memory, hand them to plat::ReadMidiFile and compare
 * the piece that comes back with a one-line text. The small builders nest: an event is a delta
 * time and its bytes, a track wraps events in a chunk with its length, and a file puts a header
 * before the tracks. Each test lists cases, most of them built this way and some altered or
 * spelled out as raw bytes where the damage is the point, and one shared loop runs them. The
 * expected text holds the messages in order, the length in microseconds and how a track broke off,
 * so one comparison checks timing, merging and recovery together.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/midi_file.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Appends the low n bytes of v, highest first, the order MIDI files use for their numbers: Be(out,
// 6, 4) adds 00 00 00 06. Higher bits of v are dropped by the cast, and n must not pass 4, since a
// 32-bit value cannot be shifted by 32 or more.
void Be(Bytes& out, uint32_t v, int n) {
    for (int i = n - 1; i >= 0; --i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

// A variable-length delta time followed by the event's bytes.
Bytes Ev(uint32_t delta, Bytes bytes) {
    Bytes out;
    // The lowest seven bits go in first and stay last, the one byte with its top bit clear, which
    // is how a reader knows the number ends. Higher groups are put in front with the top bit set:
    // 96 gives 60, 128 gives 81 00. A delta of 0 still gives one byte, 00.
    Bytes vlq{static_cast<uint8_t>(delta & 0x7F)};
    while (delta >>= 7) vlq.insert(vlq.begin(), static_cast<uint8_t>(0x80 | (delta & 0x7F)));
    out.insert(out.end(), vlq.begin(), vlq.end());
    out.insert(out.end(), bytes.begin(), bytes.end());
    return out;
}

// The end of track comes endDelta ticks after the last event; none when endDelta is negative.
Bytes Track(const std::vector<Bytes>& events, int endDelta = 0) {
    Bytes body;
    for (const Bytes& e : events) body.insert(body.end(), e.begin(), e.end());
    // Zero is a real delta and writes the event, so only a negative value can mean that there is
    // none.
    if (endDelta >= 0) {
        Bytes eot = Ev(static_cast<uint32_t>(endDelta), {0xFF, 0x2F, 0x00});
        body.insert(body.end(), eot.begin(), eot.end());
    }
    Bytes out{'M', 'T', 'r', 'k'};
    // The length counts the events and the end of track but not the eight bytes of chunk name and
    // length, so it can be written only once the body is complete.
    Be(out, static_cast<uint32_t>(body.size()), 4);
    out.insert(out.end(), body.begin(), body.end());
    return out;
}

// The header counts the chunks given unless told another count.
Bytes File(uint16_t division, const std::vector<Bytes>& tracks, uint16_t format = 1, int count = -1) {
    Bytes out{'M', 'T', 'h', 'd'};
    Be(out, 6, 4);
    Be(out, format, 2);
    // A count of 0 is written as given, which lets a case have a header that counts no track; that
    // is why the default is -1 and not 0.
    Be(out, count >= 0 ? static_cast<uint32_t>(count) : static_cast<uint32_t>(tracks.size()), 2);
    Be(out, division, 2);
    for (const Bytes& t : tracks) out.insert(out.end(), t.begin(), t.end());
    return out;
}

// A tempo meta event: microseconds per quarter note in three bytes, so 250000 becomes 03 D0 90.
// Values above 0xFFFFFF would lose their top byte.
Bytes Tempo(uint32_t delta, uint32_t usPerQuarter) {
    return Ev(delta, {0xFF, 0x51, 0x03, static_cast<uint8_t>(usPerQuarter >> 16),
                      static_cast<uint8_t>(usPerQuarter >> 8), static_cast<uint8_t>(usPerQuarter)});
}

// A short name for how a track broke off.
const char* BreakName(plat::MidiTrackBreak why) {
    // Each name starts with a space because it is appended straight after the length; a piece with
    // no break adds nothing, so its text ends with the length.
    switch (why) {
        case plat::MidiTrackBreak::kNone:
            return "";
        case plat::MidiTrackBreak::kDataWithoutStatus:
            return " broken:data";
        case plat::MidiTrackBreak::kSystemMessage:
            return " broken:system";
        case plat::MidiTrackBreak::kEventCut:
            return " broken:cut";
        case plat::MidiTrackBreak::kLengthPastTrack:
            return " broken:length";
        case plat::MidiTrackBreak::kLongQuantity:
            return " broken:long";
        case plat::MidiTrackBreak::kFileCut:
            return " broken:file";
    }
    // Reached only by a value outside the enumerators above; it gives a text that matches no
    // expected one, so the case fails visibly.
    return " broken:?";
}

// "time:status:data1:data2", one per message, then the length and how a track broke off, to
// compare whole pieces at a glance.
std::string Describe(const plat::MidiPiece& p) {
    // Numbers come out in decimal, so a note-on on the first channel, 0x90, reads as 144 and a
    // note-off, 0x80, as 128. A piece without messages starts at the bar: "| 0".
    std::string s;
    for (const auto& m : p.messages)
        s += std::to_string(m.atUs) + ":" + std::to_string(m.status) + ":" + std::to_string(m.data1) + ":" +
             std::to_string(m.data2) + " ";
    return s + "| " + std::to_string(p.lengthUs) + BreakName(p.brokenTrack);
}

// The title is a std::string because some titles are put together in a loop. The expected text is
// only pointed to, so a text that is not a literal must outlive the run of the cases.
struct Case {
    std::string what;
    Bytes file;
    const char* expected;  // Describe() of the piece, or null when the file is refused
};

void ExpectPieces(const std::vector<Case>& cases) {
    for (const Case& c : cases) {
        // Adds the case's title to failures reported in this pass of the loop, since all cases
        // share the same checks.
        SCOPED_TRACE(c.what);
        auto piece = plat::ReadMidiFile(c.file);
        if (!c.expected) {
            EXPECT_FALSE(piece.has_value());
            continue;
        }
        // A refused file must not be dereferenced below. This check returns from the whole
        // function when it fails, so the cases after it are not run, while the EXPECT checks let
        // the loop go on.
        ASSERT_TRUE(piece.has_value());
        EXPECT_EQ(Describe(*piece), c.expected);
    }
}

TEST(MidiFile, PiecesAsAPlayerCountsThem) {
    const Bytes cut = [] {
        Bytes f = File(96, {Track({Ev(0, {0x90, 60, 100}), Ev(96, {0x80, 60, 0})})});
        // The six bytes are the four of the end-of-track event and the two after the note-off's
        // status, so the file stops right after 0x80. The chunk still claims all twelve, which
        // makes this the file's cut and not the chunk's. The delta of 96 was already read, hence a
        // length of 500000.
        f.resize(f.size() - 6);  // the note-off's last byte and the end of track are lost
        return f;
    }();
    // The chunk's length is spelled out as 64 and the line below adds as many zeros. The first
    // zero reads as a delta of 0, the second as a data byte with no status before it.
    Bytes zeros{'M', 'T', 'r', 'k', 0, 0, 0, 64};
    zeros.resize(zeros.size() + 64, 0);
    const std::string latest = std::to_string(plat::kMidiLatestUs);
    // At one tick a quarter and 0xFFFFFF microseconds a quarter, a single largest delta is about
    // 4.5e15 microseconds. Both notes are expected at the limit itself, still in file order. The
    // string is a named local because its case keeps only a pointer into it.
    const std::string slowest = latest + ":144:60:1 " + latest + ":128:60:0 | " + latest;
    // Without a tempo event a quarter lasts 500000 microseconds, so at 96 ticks a quarter 48 ticks
    // are 250000. With a change to 1000000 at tick 96, tick 192 falls at 500000 + 1000000 =
    // 1500000. A tempo holds for the other tracks too: 250000 in the first track puts tick 96 of
    // the second at 250000. In a time-code division the high byte is a negative frame rate and the
    // low byte the ticks a frame: 0xE728 is -25 and 40, so 1000 ticks last one second, and 0xE364
    // is -29 and 100, so 3000 ticks are 30 frames, 1001000 microseconds.
    const std::vector<Case> cases = {
        {"120 bpm by default, running status, the end of track sets the length",
         File(96, {Track({Ev(0, {0x90, 60, 100}), Ev(48, {62, 101}), Ev(48, {0x80, 60, 64})}, 96)}),
         "0:144:60:100 250000:144:62:101 500000:128:60:64 | 1000000"},
        {"a tempo change counts from its own tick",
         File(96, {Track({Ev(0, {0x90, 60, 100}), Tempo(96, 1000000), Ev(96, {0x80, 60, 0})})}),
         "0:144:60:100 1500000:128:60:0 | 1500000"},
        {"tracks merge by time, the earlier track first at equal times; the longest sets the length",
         File(96, {Track({Tempo(0, 250000)}), Track({Ev(0, {0xC1, 5}), Ev(96, {0x91, 64, 90})}),
                   Track({Ev(96, {0x92, 67, 91})}, 96)}),
         "0:193:5:0 250000:145:64:90 250000:146:67:91 | 500000"},
        {"every kind of channel message keeps all its bytes",
         File(96, {Track({Ev(0, {0xA3, 61, 33}), Ev(0, {0xB4, 7, 99}), Ev(0, {0xD5, 44}),
                          Ev(0, {0xE6, 0x01, 0x7F}), Ev(0, {0xE6, 0x7F, 0x40})})}),
         "0:163:61:33 0:180:7:99 0:213:44:0 0:230:1:127 0:230:127:64 | 0"},
        {"a message's data bytes lose a top bit set in them",
         File(96, {Track({Ev(0, {0x90, 0x80 | 60, 0x80 | 100})})}), "0:144:60:100 | 0"},
        {"system exclusive and other meta messages are skipped",
         File(96, {Track({Ev(0, {0xF0, 0x03, 0x7E, 0x09, 0xF7}), Ev(0, {0xFF, 0x03, 0x02, 'h', 'i'}),
                          Ev(96, {0xB0, 7, 100})})}),
         "500000:176:7:100 | 500000"},
        {"running status goes on after a text meta message",
         File(96, {Track({Ev(0, {0x90, 60, 100}), Ev(0, {0xFF, 0x01, 0x02, 'h', 'i'}), Ev(96, {62, 100}),
                          Ev(96, {0x80, 60, 0}), Ev(96, {0x90, 64, 80})})}),
         "0:144:60:100 500000:144:62:100 1000000:128:60:0 1500000:144:64:80 | 1500000"},
        {"data before any channel message, after a system exclusive one, ends the track",
         File(96, {Track({Ev(0, {0xF0, 0x01, 0xF7}), Ev(0, {62, 100}), Ev(96, {0x90, 64, 80})})}),
         "| 0 broken:data"},
        {"data before any status ends the track",
         File(96, {Track({Ev(0, {60, 100}), Ev(96, {0x90, 60, 1})})}), "| 0 broken:data"},
        {"a track of zeros is broken at its first event", File(96, {zeros}), "| 0 broken:data"},
        {"a header counting more tracks than there are: those there are",
         File(96, {Track({Ev(0, {0x90, 60, 1})}), Track({Ev(96, {0x91, 61, 2})})}, 1, 4),
         "0:144:60:1 500000:145:61:2 | 500000"},
        {"time-code division: 25 frames of 40 ticks a second",
         File(0xE728, {Track({Ev(1000, {0x90, 60, 1})})}), "1000000:144:60:1 | 1000000"},
        {"time-code division: -29 is the drop-frame rate of 29.97 frames a second",
         File(0xE364, {Track({Ev(3000, {0x90, 60, 1})})}), "1001000:144:60:1 | 1001000"},
        {"the largest delta at the slowest tempo stays at the latest time, in order",
         File(1, {Track({Tempo(0, 0xFFFFFF), Ev(0x0FFFFFFF, {0x90, 60, 1}), Ev(0x0FFFFFFF, {0x80, 60, 0})})}),
         slowest.c_str()},
        {"independent sequences: the first one is the piece",
         File(96, {Track({Ev(0, {0x90, 60, 100})}, 96), Track({Ev(0, {0x91, 64, 90})}, 192)}, 2),
         "0:144:60:100 | 500000"},
        {"a track the file cuts short keeps what it held", cut, "0:144:60:100 | 500000 broken:file"},
        {"a track without an end lasts to its last message",
         File(96, {Track({Ev(0, {0x90, 60, 1}), Ev(192, {0x80, 60, 0})}, -1)}),
         "0:144:60:1 1000000:128:60:0 | 1000000"},
        {"no header", Bytes{'R', 'I', 'F', 'F', 0, 0, 0, 6, 0, 0, 0, 1, 0, 96}, nullptr},
        {"a division of 0", File(0, {Track({})}), nullptr},
        {"a time-code division of 0 ticks a frame", File(0xE700, {Track({Ev(0, {0x90, 60, 1})})}), nullptr},
        {"a time-code division of 0 ticks and frames", File(0x8000, {Track({})}), nullptr},
        {"no track", File(96, {}), nullptr},
        {"a header cut short", Bytes{'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 0}, nullptr},
    };
    ExpectPieces(cases);
}

// Every way a track can end, and which of them lose what the track still held. A track that reaches
// its chunk's end between events has ended, as many files are written; one that ends anywhere else
// before its end-of-track event broke off, and the piece says how.
TEST(MidiFile, TheWaysATrackEnds) {
    const Bytes note = Ev(0, {0x90, 60, 1});
    const Bytes off = Ev(96, {0x80, 60, 0});
    // A chunk of exactly these bytes, so that it ends inside an event where the bytes do.
    auto chunk = [&](const Bytes& tail) {
        // The note in front gives each case a message that must survive the break and sets a
        // running status of 0x90, so a tail such as 60 3D is a delta and then a note's first data
        // byte.
        Bytes events = note;
        events.insert(events.end(), tail.begin(), tail.end());
        return Track({events}, -1);
    };
    const Bytes endLost = [&] {
        Bytes f = File(96, {Track({note, off})});
        // Twelve bytes are claimed and eight are there. The same eight bytes in a chunk that
        // claims only eight are a case of their own below and no break, so the claim alone makes
        // the difference.
        f.resize(f.size() - 4);  // the end of track the chunk counts is not in the file
        return f;
    }();
    const Bytes longerChunk = [&] {
        Bytes f = File(96, {Track({note, off}, 96)});
        // The header takes bytes 0 to 13 and the chunk's name 14 to 17, so byte 21 is the lowest
        // of the length's four. It goes from 12 to 22 without a carry.
        f[21] += 10;  // the chunk claims ten bytes the file lacks, after its end of track
        return f;
    }();
    // The length tells how far the reader came. A tail's 0x60 is a delta of 96 ticks, so a break
    // inside the event after it gives 500000, while a delta that is itself broken, or has no event
    // after it, adds nothing and leaves 0. The list is not const because the loop below adds to
    // it.
    std::vector<Case> cases = {
        {"an end-of-track event", File(96, {Track({note, off}, 96)}), "0:144:60:1 500000:128:60:0 | 1000000"},
        {"the chunk's end between events, without an end-of-track event, is no break",
         File(96, {Track({note, off}, -1)}), "0:144:60:1 500000:128:60:0 | 500000"},
        {"bytes after the end-of-track event are not the track's",
         File(96, {chunk({0x60, 0xFF, 0x2F, 0x00, 0x12, 0x90})}), "0:144:60:1 | 500000"},
        {"an end-of-track event cut in its length still ends the track",
         File(96, {chunk({0x60, 0xFF, 0x2F})}), "0:144:60:1 | 500000"},
        {"an end-of-track event claiming more than the chunk holds still ends the track",
         File(96, {chunk({0x60, 0xFF, 0x2F, 0x05})}), "0:144:60:1 | 500000"},
        {"a meta event longer than the rest of its chunk", File(96, {chunk({0x60, 0xFF, 0x01, 0x10, 'h'})}),
         "0:144:60:1 | 500000 broken:length"},
        {"a system-exclusive event longer than the rest of its chunk",
         File(96, {chunk({0x60, 0xF0, 0x05, 0x7E, 0xF7})}), "0:144:60:1 | 500000 broken:length"},
        {"a system-exclusive escape longer than the rest of its chunk",
         File(96, {chunk({0x60, 0xF7, 0x03, 0x01})}), "0:144:60:1 | 500000 broken:length"},
        {"a meta length of five bytes",
         File(96, {Track({note, Ev(96, {0xFF, 0x01, 0x81, 0x80, 0x80, 0x80, 0x00})})}),
         "0:144:60:1 | 500000 broken:long"},
        {"a delta time of five bytes", File(96, {Track({note, {0x81, 0x80, 0x80, 0x80, 0x00, 0x80, 60, 0}})}),
         "0:144:60:1 | 0 broken:long"},
        {"a delta time cut by the chunk's end", File(96, {chunk({0x81})}), "0:144:60:1 | 0 broken:cut"},
        {"a delta time with no event after it", File(96, {chunk({0x60})}), "0:144:60:1 | 0 broken:cut"},
        {"a note without its last data byte", File(96, {chunk({0x60, 0x80, 60})}),
         "0:144:60:1 | 500000 broken:cut"},
        {"running status without its last data byte", File(96, {chunk({0x60, 61})}),
         "0:144:60:1 | 500000 broken:cut"},
        {"a program change without its data byte", File(96, {chunk({0x60, 0xC0})}),
         "0:144:60:1 | 500000 broken:cut"},
        {"a meta event without its type", File(96, {chunk({0x60, 0xFF})}), "0:144:60:1 | 500000 broken:cut"},
        {"a meta event cut in its length", File(96, {chunk({0x60, 0xFF, 0x01, 0x81})}),
         "0:144:60:1 | 500000 broken:cut"},
        {"a system-exclusive event cut in its length", File(96, {chunk({0x60, 0xF0, 0x81})}),
         "0:144:60:1 | 500000 broken:cut"},
        {"an event cut by its chunk's end does not keep the next track from playing",
         File(96, {chunk({0x60, 0x80, 60}), Track({Ev(0, {0x91, 64, 2})})}),
         "0:144:60:1 0:145:64:2 | 500000 broken:cut"},
        {"the file ends between events, before the end of track its chunk counts", endLost,
         "0:144:60:1 500000:128:60:0 | 500000 broken:file"},
        {"a last chunk longer than the file, with its end of track inside, is whole", longerChunk,
         "0:144:60:1 500000:128:60:0 | 1000000"},
        {"the first track that breaks off is the one told",
         File(96, {Track({note, Ev(96, {0xF8}), off}), Track({Ev(0, {62, 1})})}),
         "0:144:60:1 | 500000 broken:system"},
    };
    // Every system common and real-time status but the escape: the notes after it are lost.
    for (int status = 0xF1; status <= 0xFE; ++status) {
        // 0xF7 carries a length and can be stepped over, as 0xF0 can, so it does not break a track
        // by itself; a case above covers one whose length is too long.
        if (status == 0xF7) continue;
        std::vector<Bytes> events = {note, Ev(96, {static_cast<uint8_t>(status)})};
        // Each of these forty notes has its own 0x90, so a reader that stepped over the system
        // byte and went on would show them. The expected text has none, and the length stays at
        // the system byte's own time, 96 ticks or 500000.
        for (int n = 0; n < 40; ++n) events.push_back(Ev(24, {0x90, static_cast<uint8_t>(40 + n), 90}));
        cases.push_back({"a system status " + std::to_string(status) + " after the first note",
                         File(96, {Track(events)}), "0:144:60:1 | 500000 broken:system"});
    }
    ExpectPieces(cases);
}

// Running status as sequencers write it, over meta and system-exclusive events, never taking a
// delta time for a status; and only the tracks the header counts.
TEST(MidiFile, RunningStatusAndTheHeadersTracks) {
    const Bytes twice = [] {
        Bytes f = File(96, {Track({Ev(0, {0x90, 60, 100}), Ev(96, {0x80, 60, 0})})}, 0);
        // A separate copy is needed because a vector may not insert a range of its own elements.
        // The result has a second header and track after the first, but the first header counts
        // one track, so the notes appear once.
        Bytes again = f;
        f.insert(f.end(), again.begin(), again.end());
        return f;
    }();
    const Bytes other = [] {
        Bytes c{'X', 'Y', 'Z', 'W'};
        // The length lets a reader step over this unknown chunk to the track behind it. If it were
        // counted as one of the header's two tracks, the note on 0x91 would be lost.
        Be(c, 4, 4);
        c.insert(c.end(), {0x90, 0x3C, 0x64, 0x00});
        return c;
    }();
    // A delta of 128 ticks is written 81 00, and its first byte would pass for a note-off status
    // if the reader lost its place. It lasts 128 / 96 * 500000 = 666666.7, expected as 666667; 200
    // ticks at 1000000 a quarter are expected as 2083333. In the case with a header count of two,
    // the last track would stretch the piece to 288 ticks, 1500000, so the length of 500000 shows
    // that it was not read.
    const std::vector<Case> cases = {
        {"a text meta message between note-ons of one running status, a delta of two bytes after",
         File(96,
              {Track({Bytes{0x00, 0x90, 0x3C, 0x64, 0x00, 0xFF, 0x01, 0x02, 0x68, 0x69, 0x00, 0x3E, 0x64,
                            0x81, 0x00, 0x80, 0x3C, 0x00, 0x00, 0x80, 0x3E, 0x00, 0x00, 0xFF, 0x2F, 0x00}},
                     -1)},
              0),
         "0:144:60:100 0:144:62:100 666667:128:60:0 666667:128:62:0 | 666667"},
        {"running status after system exclusive, then a delta of two bytes",
         File(96, {Track({Ev(0, {0x91, 60, 100}), Ev(0, {0xF0, 0x02, 0x7E, 0xF7}), Ev(0, {62, 100}),
                          Ev(128, {60, 0}), Ev(0, {0xF7, 0x01, 0x7F}), Ev(0, {62, 0})})}),
         "0:145:60:100 0:145:62:100 666667:145:60:0 666667:145:62:0 | 666667"},
        {"a one-byte message's running status after a tempo change, which still applies",
         File(96, {Track({Ev(0, {0xC2, 5}), Tempo(0, 1000000), Ev(200, {6}), Ev(0, {0xFF, 0x03, 0x00}),
                          Ev(0, {7})})}),
         "0:194:5:0 2083333:194:6:0 2083333:194:7:0 | 2083333"},
        {"data after a meta message and no channel message: the track ends, no delta read as a status",
         File(96, {Track({Ev(0, {0xFF, 0x01, 0x00}), Ev(0, {60, 100}), Ev(128, {0x90, 62, 100})})}),
         "| 0 broken:data"},
        {"a track ended at data without a status keeps its tempo; the next track plays",
         File(96, {Track({Tempo(0, 1000000), Ev(0, {60, 100}), Ev(384, {0x90, 62, 100})}),
                   Track({Ev(96, {0x90, 64, 80})})}),
         "1000000:144:64:80 | 1000000 broken:data"},
        {"a file stored twice over plays once", twice, "0:144:60:100 500000:128:60:0 | 500000"},
        {"tracks past the header's count are not read; other chunks do not count",
         File(96,
              {Track({Ev(0, {0x90, 60, 1})}), other, Track({Ev(96, {0x91, 61, 2})}),
               Track({Ev(192, {0x92, 62, 3})}, 96)},
              1, 2),
         "0:144:60:1 500000:145:61:2 | 500000"},
        {"a header counting no track", File(96, {Track({Ev(0, {0x90, 60, 1})})}, 1, 0), nullptr},
    };
    ExpectPieces(cases);
}

}  // namespace

// Standard MIDI File output of a score: format 0, one track holding every channel.
#include "assets/builder/music_midi.h"

namespace assets {
namespace {

// Turns a parsed score into the bytes of a MIDI file. MidiFile first fills a track buffer with the
// tempo and instrument settings at tick 0, then the events of Timeline and the end mark; the
// headers are put in front last because they need the track's size. Every event goes through one
// lambda that writes its distance from the previous event with PutVarLen, so events have to be
// added in tick order.
void PutVarLen(Bytes& out, uint32_t v) {
    uint8_t buf[5];
    int n = 0;
    // Groups of seven bits are stored lowest first and sent out backwards: 200 becomes 0x48, 0x81
    // here and 81 48 in the file. The top bit marks that more bytes follow.
    buf[n++] = v & 0x7F;
    while (v >>= 7) buf[n++] = static_cast<uint8_t>((v & 0x7F) | 0x80);
    while (n) out.push_back(buf[--n]);
}

}  // namespace

Bytes MidiFile(const Score& score) {
    Bytes track;
    int last = 0;
    auto event = [&](int tick, std::initializer_list<uint8_t> bytes) {
        PutVarLen(track, static_cast<uint32_t>(tick - last));
        last = tick;
        track.insert(track.end(), bytes);
    };
    // A tempo of 120 gives 500000, sent as the three bytes 07 A1 20.
    const uint32_t usPerQuarter = 60000000u / static_cast<uint32_t>(score.tempo);
    event(0, {0xFF, 0x51, 0x03, static_cast<uint8_t>(usPerQuarter >> 16),
              static_cast<uint8_t>(usPerQuarter >> 8), static_cast<uint8_t>(usPerQuarter)});
    event(0, {0xFF, 0x58, 0x04, 0x04, 0x02, 0x18, 0x08});
    for (const auto& t : score.tracks) {
        const auto ch = static_cast<uint8_t>(t.channel);
        event(0, {static_cast<uint8_t>(0xC0 | ch), static_cast<uint8_t>(t.program)});
        event(0, {static_cast<uint8_t>(0xB0 | ch), 7, static_cast<uint8_t>(t.volume)});
        event(0, {static_cast<uint8_t>(0xB0 | ch), 10, static_cast<uint8_t>(t.pan)});
        event(0, {static_cast<uint8_t>(0xB0 | ch), 91, static_cast<uint8_t>(t.reverb)});
        event(0, {static_cast<uint8_t>(0xB0 | ch), 93, 0});
    }
    // The channel shares a byte with the event kind, which works because ParseScore admits only
    // channels 0 to 15.
    for (const auto& e : Timeline(score)) {
        const auto status = static_cast<uint8_t>((e.on ? 0x90 : 0x80) | e.channel);
        event(e.tick, {status, static_cast<uint8_t>(e.key), static_cast<uint8_t>(e.on ? e.velocity : 64)});
    }
    event(score.endTick, {0xFF, 0x2F, 0x00});

    Bytes out;
    PutText(out, "MThd");
    PutBe(out, 6, 4);
    PutBe(out, 0, 2);  // format 0
    PutBe(out, 1, 2);  // one track
    PutBe(out, kTicksPerQuarter, 2);
    PutText(out, "MTrk");
    PutBe(out, static_cast<uint32_t>(track.size()), 4);
    out.insert(out.end(), track.begin(), track.end());
    return out;
}

}  // namespace assets

// libFuzzer target: any bytes as a Standard MIDI File; the reader stays inside them, and a piece
// it accepts is one a player can count through: messages in time order, none past the piece's
// end, only channel messages with seven-bit data, and times a sample rate can multiply.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "platform/midi_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // A copy of exactly the input's size, so reading one byte past it is caught.
    const std::vector<uint8_t> bytes(data, data + size);
    const std::optional<plat::MidiPiece> piece = plat::ReadMidiFile(bytes);
    if (!piece) return 0;
    if (piece->lengthUs > plat::kMidiLatestUs) std::abort();
    // Every message takes a delta and a byte at least.
    if (piece->messages.size() > size / 2) std::abort();
    uint64_t at = 0;
    for (const plat::MidiMessage& m : piece->messages) {
        if (m.atUs < at || m.atUs > piece->lengthUs) std::abort();
        if (m.status < 0x80 || m.status >= 0xF0 || m.data1 >= 0x80 || m.data2 >= 0x80) std::abort();
        at = m.atUs;
    }
    return 0;
}

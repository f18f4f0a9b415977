// Prints what plat::ReadMidiFile makes of each file named, for comparing it with another reader:
//   file PATH
//   TIME_US STATUS DATA...      one line per message, in the piece's order, bytes in decimal
//   length LENGTH_US            or "refused" when the reader gives no piece
//   broken WHY                  only when a track broke off, WHY in words
// Exits 1 when a file cannot be opened.
#include <cstdio>
#include <fstream>
#include <iterator>
#include <vector>

#include "platform/midi_file.h"

int main(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        std::ifstream in(argv[i], std::ios::binary);
        if (!in) {
            std::fprintf(stderr, "midi_dump: cannot open %s\n", argv[i]);
            return 1;
        }
        const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in),
                                         std::istreambuf_iterator<char>()};
        std::printf("file %s\n", argv[i]);
        const std::optional<plat::MidiPiece> piece = plat::ReadMidiFile(bytes);
        if (!piece) {
            std::printf("refused\n");
            continue;
        }
        for (const plat::MidiMessage& m : piece->messages) {
            // Program change and channel pressure carry one data byte.
            const int kind = m.status & 0xF0;
            if (kind == 0xC0 || kind == 0xD0)
                std::printf("%llu %u %u\n", static_cast<unsigned long long>(m.atUs), m.status, m.data1);
            else
                std::printf("%llu %u %u %u\n", static_cast<unsigned long long>(m.atUs), m.status, m.data1,
                            m.data2);
        }
        std::printf("length %llu\n", static_cast<unsigned long long>(piece->lengthUs));
        if (piece->brokenTrack != plat::MidiTrackBreak::kNone)
            std::printf("broken %s\n", plat::MidiTrackBreakText(piece->brokenTrack));
    }
    return 0;
}

/*
 * Holds six 240 x 240 lookup tables of packed coordinates, the picture row in the high 16 bits and
 * the column in the low 16. The constructor fills each with the identity mapping before trying its
 * file, so a failed open still leaves a usable table. Rows are classified on first request.
 */
#include "game/services/custom_table.h"

#include <cstdio>
#include <string>

#include "platform/files.h"

namespace {

using RowKind = VumiCustomTable::RowKind;
constexpr int32_t kSide = VumiCustomTable::kSide;

RowKind Classify(const int32_t* entries) {
    const uint32_t first = static_cast<uint32_t>(entries[0]);
    const uint32_t u0 = first & 0xFFFF, v0 = first >> 16;
    uint32_t reach = 0;
    for (int32_t col = 0; col < kSide; ++col) {
        const uint32_t e = static_cast<uint32_t>(entries[col]);
        // ORing the sums checks all 480 coordinates with one comparison: 239 + 16 is 255 and stays
        // in eight bits, 240 + 16 is 256 and sets a higher one.
        reach |= ((e & 0xFFFF) + 16) | ((e >> 16) + 16);  // below 256 while both are below 240
    }
    if (reach >= 256) return RowKind::Anywhere;
    bool oneRow = true, straight = true;
    for (int32_t col = 0; col < kSide; ++col) {
        const uint32_t e = static_cast<uint32_t>(entries[col]);
        oneRow = oneRow && (e >> 16) == v0;
        // Consecutive columns: the first's plus col, less 240 past the picture's edge.
        straight = straight && (e & 0xFFFF) == (u0 + col) % kSide;
    }
    if (!oneRow) return RowKind::Inside;
    return straight ? RowKind::Straight : RowKind::OneRow;
}

}  // namespace

const VumiCustomTable::RowKind* VumiCustomTable::RowKinds(int32_t n) {
    // The answer is kept until LoadTable or EditTable clears the flag, so take a new EditTable
    // pointer for writes made after this call.
    if (!kindsKnown[n]) {
        for (int32_t row = 0; row < kSide; ++row) kinds[n][row] = Classify(tables[n] + row * kSide);
        kindsKnown[n] = true;
    }
    return kinds[n];
}

const char* const VumiCustomTable::kFileNames[kTables] = {
    "\\data\\PCT.dat",     "\\data\\up.dat",       "\\data\\rasterX.dat",
    "\\data\\rasterY.dat", "\\data\\rasterXX.dat", "\\data\\rt-lb.dat",
};

VumiCustomTable::VumiCustomTable() {
    for (int n = 0; n < kTables; ++n) {
        loaded[n] = false;
        kindsKnown[n] = false;
        tables[n] = new int32_t[kEntries];
        // Until a file says otherwise every pixel shows itself.
        for (int k = 0; k < kEntries; ++k) tables[n][k] = (k / kSide) * 65536 + k % kSide;
    }
    for (int n = 0; n < kTables; ++n) LoadTable(n, kFileNames[n]);
}

VumiCustomTable::~VumiCustomTable() {
    for (int32_t* t : tables) delete[] t;
}

bool VumiCustomTable::LoadTable(int32_t n, const char* name) {
    if (n < 0 || n >= kTables) return false;
    // The names start with a separator: they hang off the working directory.
    FILE* f = plat::OpenFile(std::string(".") + name, "rb");
    if (f == nullptr) {
        loaded[n] = false;
        return false;
    }
    // A short file fills what it holds; the rest keeps the identity mapping.
    uint8_t entry[4];
    // Entries are stored low byte first and assembled by shifts, so the host's byte order does not
    // matter. A trailing piece under four bytes is ignored.
    for (int k = 0; k < kEntries && std::fread(entry, 1, 4, f) == 4; ++k) {
        tables[n][k] = static_cast<int32_t>(
            static_cast<uint32_t>(entry[0]) | static_cast<uint32_t>(entry[1]) << 8 |
            static_cast<uint32_t>(entry[2]) << 16 | static_cast<uint32_t>(entry[3]) << 24);
    }
    std::fclose(f);
    loaded[n] = true;
    kindsKnown[n] = false;
    return true;
}

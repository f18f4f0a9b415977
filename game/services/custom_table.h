#pragma once
// The six raster tables: for every screen pixel, which pixel of a 240 x 240 picture it shows.
#include <cstdint>

class VumiCustomTable {
public:
    static constexpr int32_t kTables = 6;
    static constexpr int32_t kSide = 240;
    static constexpr int32_t kEntries = kSide * kSide;

    // Loads the six files of the data folder; a missing one keeps its identity table.
    VumiCustomTable();
    ~VumiCustomTable();

    // Reads one table file (relative to the working directory); false when it cannot be opened.
    bool LoadTable(int32_t n, const char* name);
    // No range test: n must be 0 to 5.
    const int32_t* GetTable(int32_t n) const { return tables[n]; }
    // For writing entries; the rows' kinds are worked out again when next asked for.
    int32_t* EditTable(int32_t n) {
        kindsKnown[n] = false;
        return tables[n];
    }

    // How the entries of one screen row lie. The game's tables all stay inside the picture, and
    // most keep to one picture row, many along consecutive columns too.
    enum class RowKind : uint8_t {
        Anywhere,  // entries outside 0..239
        Inside,    // every entry inside the picture
        OneRow,    // all from one picture row
        Straight,  // one picture row, consecutive columns (wrapping round)
    };
    // The kinds of table n's 240 rows, worked out once after the table is loaded or edited.
    const RowKind* RowKinds(int32_t n);

    bool loaded[kTables];

    static const char* const kFileNames[kTables];

private:
    int32_t* tables[kTables];
    RowKind kinds[kTables][kSide];
    bool kindsKnown[kTables];
};

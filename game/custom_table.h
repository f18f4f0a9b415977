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
    int32_t* GetTable(int32_t n) { return tables[n]; }

    int32_t* tables[kTables];
    bool loaded[kTables];

    static const char* const kFileNames[kTables];
};

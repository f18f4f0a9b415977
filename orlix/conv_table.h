#pragma once
// Conversion tables: the device colours of one palette for buffers of more than one byte per
// pixel, shared by reference count between surfaces and patterns. Filling one is in surface_util.
#include <cstdint>

struct ConvTable {
    uint8_t colours[1024] = {};  // 256 entries of 16 or 32 bits
    int32_t refCount = 0;
    int32_t valid = 0;  // 0 = must be rebuilt, 1 = colours built, 2 = a mask descriptor built
};

// A new table with one reference and nothing built; null when out of memory.
ConvTable* ConvTableCreate();
void ConvTableAddRef(ConvTable* table);
// Drops one reference; the last one frees the table. Null is ignored by both.
void ConvTableRelease(ConvTable* table);

#pragma once
// Writes .dar pattern archives (versions 0 and 1) from plain 8-bit pixel pictures.
#include <cstdint>
#include <string>
#include <vector>

struct DarPattern {
    int width = 0;
    int height = 0;               // rows of pixels (the stored rows)
    std::vector<uint8_t> pixels;  // width * height palette indices, TOP row first
    int transparent = -1;         // -1: opaque, stored in the plain form
    int hotX = 0;
    int hotY = 0;
    int visibleHeight = -1;  // -1: all rows
    std::string name;        // empty: no name
    int bitsPerPixel = 8;    // written in the long header; pixels stay 8-bit here
};

struct DarWriteOptions {
    int version = 1;
    // Version 1 header length per pattern: 14 (hotspot, height), 16 (+ name), or 0 for the full
    // n + 18 (+ bits per pixel). Version 0 always writes 8.
    int headerLength = 0;
};

// Packs one picture into run-length rows (bottom row first); returns the stride.
int DarPackRows(const DarPattern& pattern, std::vector<uint8_t>* out);
// The whole archive image; colours: 256 × (blue, green, red, reserved).
std::vector<uint8_t> DarBuild(const std::vector<DarPattern>& patterns, const uint8_t* colours,
                              const DarWriteOptions& options = {});
// DarBuild, written by WriteDataFile (assets/lib/data_file.h).
bool DarWriteFile(const std::string& path, const std::vector<DarPattern>& patterns, const uint8_t* colours,
                  const DarWriteOptions& options = {});

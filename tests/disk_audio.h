#pragma once
// What SDL's disk audio driver wrote: 16-bit samples, read back by the suites that play sound.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

// The loudest sample in the file so far, or in its bytes from from up to to.
inline int DiskAudioPeak(const std::filesystem::path& file, size_t from = 0, size_t to = SIZE_MAX) {
    std::ifstream in(file, std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    int peak = 0;
    for (size_t i = from & ~size_t{1}; i + 1 < std::min(bytes.size(), to); i += 2) {
        int16_t s;
        std::memcpy(&s, &bytes[i], 2);
        peak = std::max(peak, std::abs(static_cast<int>(s)));
    }
    return peak;
}

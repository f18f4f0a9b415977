#pragma once
// Sound files for the library's sound suites, built in code.
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/support/temp_files.h"

inline void PutLe32(std::vector<uint8_t>& out, uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}
inline void PutLe16(std::vector<uint8_t>& out, uint16_t v) {
    out.push_back(static_cast<uint8_t>(v));
    out.push_back(static_cast<uint8_t>(v >> 8));
}
inline void PutTag(std::vector<uint8_t>& out, const char* tag) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(tag[i]));
}

// A 16-bit mono PCM RIFF WAVE of a sine tone.
inline std::vector<uint8_t> MakeWave(uint32_t rate, uint32_t samples, double hz = 440.0, uint16_t tag = 1) {
    std::vector<uint8_t> data;
    for (uint32_t i = 0; i < samples; ++i) {
        auto v = static_cast<int16_t>(12000 * std::sin(2 * M_PI * hz * i / rate));
        PutLe16(data, static_cast<uint16_t>(v));
    }
    std::vector<uint8_t> out;
    PutTag(out, "RIFF");
    PutLe32(out, static_cast<uint32_t>(4 + 8 + 16 + 8 + data.size()));
    PutTag(out, "WAVE");
    PutTag(out, "fmt ");
    PutLe32(out, 16);
    PutLe16(out, tag);
    PutLe16(out, 1);
    PutLe32(out, rate);
    PutLe32(out, rate * 2);
    PutLe16(out, 2);
    PutLe16(out, 16);
    PutTag(out, "data");
    PutLe32(out, static_cast<uint32_t>(data.size()));
    out.insert(out.end(), data.begin(), data.end());
    return out;
}

// A Standard MIDI File of one track: one note of the given length in ticks (96 a beat, 120 bpm).
inline std::vector<uint8_t> MakeMidi(uint32_t ticks = 48) {
    std::vector<uint8_t> track = {0x00, 0xC0, 0x00,  // piano
                                  0x00, 0x90, 60,   110};
    // Variable-length delta time.
    std::vector<uint8_t> delta;
    uint32_t t = ticks;
    delta.insert(delta.begin(), static_cast<uint8_t>(t & 0x7F));
    while (t >>= 7) delta.insert(delta.begin(), static_cast<uint8_t>(0x80 | (t & 0x7F)));
    track.insert(track.end(), delta.begin(), delta.end());
    for (uint8_t b : {0x80, 60, 0, 0x00, 0xFF, 0x2F, 0x00}) track.push_back(b);
    // The header (format 0, one track, 96 ticks a beat) and the track's tag.
    std::vector<uint8_t> out = {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 0, 0, 1, 0, 96, 'M', 'T', 'r', 'k'};
    for (int i = 3; i >= 0; --i) out.push_back(static_cast<uint8_t>(track.size() >> (8 * i)));
    out.insert(out.end(), track.begin(), track.end());
    return out;
}

inline std::filesystem::path SoundTempDir(const char* what) {
    return vumi_test::ProcessTempFolder(std::string("vumi_") + what);
}

inline void WriteFileBytes(const std::filesystem::path& path, const std::vector<uint8_t>& bytes) {
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

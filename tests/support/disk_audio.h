#pragma once
// What SDL's disk audio driver wrote: the mixer's 32-bit float samples, read back by the suites
// that play sound, which measure them in steps of a 16-bit sample.
// The driver does not keep to the clock: it writes a buffer each SDL_DISKAUDIODELAY milliseconds
// for as long as the output is open, so its file grows with the wall time a test takes. Reads here
// go a block at a time, each as far as the file reached when it began (a reader slower than the
// driver would otherwise chase the end for ever), and a poll reads only what is new since the last.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <vector>

// The mixer's output: 44.1 kHz, two channels of floats, written a buffer of 1024 frames at a time.
constexpr size_t kDiskAudioSample = sizeof(float);
constexpr size_t kDiskAudioFrame = 2 * kDiskAudioSample;
constexpr size_t kDiskAudioSecond = 44100 * kDiskAudioFrame;
constexpr size_t kDiskAudioBuffer = 1024 * kDiskAudioFrame;

// The sample that starts at bytes, and its size in steps of a 16-bit sample (full scale 32768).
inline float DiskAudioSample(const void* bytes) {
    float s;
    std::memcpy(&s, bytes, sizeof s);
    return s;
}
inline int DiskAudioSteps(float sample) {
    return static_cast<int>(std::lround(std::fabs(sample) * 32768));
}

// Reads whole samples of in from from up to to (or its end), raising *peak to the loudest;
// returns where it stopped, a byte past the last whole sample read.
inline size_t ScanDiskAudio(std::ifstream& in, size_t from, size_t to, int* peak) {
    constexpr size_t kWhole = ~(kDiskAudioSample - 1);
    from &= kWhole;
    in.clear();
    in.seekg(static_cast<std::streamoff>(from));
    std::vector<char> block(1 << 16);
    size_t at = from;
    while (in && at + kDiskAudioSample <= to) {
        const size_t want = std::min(block.size(), (to - at) & kWhole);
        in.read(block.data(), static_cast<std::streamsize>(want));
        const size_t got = static_cast<size_t>(in.gcount()) & kWhole;
        for (size_t i = 0; i < got; i += kDiskAudioSample) {
            *peak = std::max(*peak, DiskAudioSteps(DiskAudioSample(&block[i])));
        }
        at += got;
        if (got < want) break;  // the end as it is now; a part of a sample waits for the next read
    }
    return at;
}

// The file's size now, or nothing when there is no file.
inline std::optional<size_t> DiskAudioSize(const std::filesystem::path& file) {
    std::error_code error;
    const uintmax_t size = std::filesystem::file_size(file, error);
    if (error) return std::nullopt;
    return static_cast<size_t>(size);
}

// The loudest sample in the file so far, or in its bytes from from up to to.
inline int DiskAudioPeak(const std::filesystem::path& file, size_t from = 0, size_t to = SIZE_MAX) {
    const std::optional<size_t> size = DiskAudioSize(file);
    std::ifstream in(file, std::ios::binary);
    int peak = 0;
    if (size && in) ScanDiskAudio(in, from, std::min(to, *size), &peak);
    return peak;
}

// A file the driver is still writing, followed as it grows: the running peak and how much has
// been written, each look reading only the new bytes. A file that became shorter was opened
// again by the driver (the output closed and opened): it is followed from its start.
class DiskAudio {
public:
    explicit DiskAudio(std::filesystem::path file) : file_(std::move(file)) {}

    int Peak() {
        Update();
        return peak_;
    }
    size_t Written() {
        Update();
        return read_;
    }

private:
    void Update() {
        const std::optional<size_t> size = DiskAudioSize(file_);
        if (!size) return;
        if (*size < read_) {
            read_ = 0;
            peak_ = 0;
        }
        std::ifstream in(file_, std::ios::binary);
        if (in) read_ = ScanDiskAudio(in, read_, *size, &peak_);
    }

    std::filesystem::path file_;
    size_t read_ = 0;
    int peak_ = 0;
};

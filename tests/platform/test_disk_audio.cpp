// The suites' reader of SDL's disk-driver file, followed as the driver writes it: a sample split
// between two writes, a file opened again from its start, and ranges of the file.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "tests/support/disk_audio.h"
#include "tests/support/temp_files.h"

namespace {

// Floats, each given in steps of a 16-bit sample.
std::vector<char> Samples(const std::vector<int>& steps) {
    std::vector<float> samples;
    for (int s : steps) samples.push_back(static_cast<float>(s) / 32768);
    std::vector<char> bytes(samples.size() * sizeof(float));
    std::memcpy(bytes.data(), samples.data(), bytes.size());
    return bytes;
}

TEST(DiskAudioFile, FollowedAsItGrows) {
    vumi_test::TempFolder folder("vumi_disk_audio");
    const auto file = folder / "mix.raw";
    const std::vector<char> loud = Samples({-30000});
    struct Step {
        const char* what;
        std::vector<char> bytes;
        bool fromStart;  // the driver opened the file again
        int peak;
        size_t written;
    };
    const std::vector<Step> steps = {
        {"nothing yet", {}, true, 0, 0},
        {"quiet samples", Samples({10, -20, 30}), false, 30, 12},
        {"a loud sample's first byte", {loud[0]}, false, 30, 12},
        {"and the rest of it", {loud.begin() + 1, loud.end()}, false, 30000, 16},
        {"quieter ones after it keep the peak", Samples({5, 6}), false, 30000, 24},
        {"opened again: a new file", Samples({-7}), true, 7, 4},
        {"growing again", Samples({400, -1}), false, 400, 12},
    };
    DiskAudio disk(file);
    EXPECT_EQ(disk.Peak(), 0);  // before the driver made the file
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        std::ofstream(file,
                      step.fromStart ? std::ios::binary | std::ios::trunc : std::ios::binary | std::ios::app)
            .write(step.bytes.data(), static_cast<std::streamsize>(step.bytes.size()));
        EXPECT_EQ(disk.Peak(), step.peak);
        EXPECT_EQ(disk.Written(), step.written);
        EXPECT_EQ(DiskAudioPeak(file), step.peak);
    }
}

TEST(DiskAudioFile, APeakOfARange) {
    vumi_test::TempFolder folder("vumi_disk_audio");
    const auto file = folder / "mix.raw";
    // Loud in its middle, over more than one block of reading.
    std::vector<int> samples(100000, 3);
    samples[60000] = 20000;
    const std::vector<char> bytes = Samples(samples);
    std::ofstream(file, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    struct Range {
        size_t from, to;
        int peak;
    };
    for (const Range& r :
         {Range{0, SIZE_MAX, 20000}, Range{0, 240000, 3}, Range{240000, 240004, 20000},
          Range{240001, 240004, 20000}, Range{240004, SIZE_MAX, 3}, Range{600000, SIZE_MAX, 0}}) {
        SCOPED_TRACE(std::to_string(r.from) + " to " + std::to_string(r.to));
        EXPECT_EQ(DiskAudioPeak(file, r.from, r.to), r.peak);
    }
}

}  // namespace

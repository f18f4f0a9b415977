// Each soundfont of the list is opened and checked before the synthesiser reads it: only a regular
// file whose sample data claims no more than the bound (and no more than the file holds) passes,
// and no open ever blocks.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "platform/soundfont.h"
#include "tests/platform/soundfont_fixture.h"

namespace {

struct Case {
    const char* name;
    std::vector<uint8_t> bytes;  // written as the file, unless it is made below
    const char* refusal;         // a part of the reason given, or null when the font passes
};

TEST(SoundFontOpen, OnlyRegularFontsWithinTheBoundPass) {
    auto dir = SoundTempDir("soundfont_open");
    const std::vector<uint8_t> good = sf_fixture::MakeSoundFont();
    std::vector<uint8_t> shortened = good;
    shortened.resize(shortened.size() / 2);
    const std::vector<Case> cases = {
        {"good.sf2", good, nullptr},
        // 1.8 GB claimed by the sample chunk of a small file.
        {"huge.sf2", sf_fixture::MakeSoundFont(4410, 1800u << 20), "claims 1887436812 bytes"},
        // Just past the bound.
        {"bound.sf2", sf_fixture::MakeSoundFont(4410, uint32_t(plat::kLargestSoundFontSamples) - 11),
         "more than the 536870912 allowed"},
        {"cut.sf2", shortened, "runs past the end of the file"},
        {"noise.sf2", std::vector<uint8_t>(4096, 0x5A), "not a soundfont"},
        {"empty.sf2", {}, "not a soundfont"},
        {"fifo.sf2", {}, "not a regular file"},
        {"folder.sf2", {}, "not a regular file"},
        {"missing.sf2", {}, "cannot be opened"},
    };
    ASSERT_EQ(mkfifo((dir / "fifo.sf2").c_str(), 0600), 0);
    std::filesystem::create_directory(dir / "folder.sf2");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto path = dir / c.name;
        if (!std::filesystem::exists(path) && std::string(c.name) != "missing.sf2")
            WriteFileBytes(path, c.bytes);
        std::string why;
        const int fd = plat::OpenSoundFont(path.c_str(), &why);
        if (!c.refusal) {
            ASSERT_GE(fd, 0) << why;
            // Handed over at its start, as the synthesiser's reader expects it.
            EXPECT_EQ(lseek(fd, 0, SEEK_CUR), 0);
            close(fd);
            continue;
        }
        EXPECT_EQ(fd, -1);
        EXPECT_NE(why.find(c.refusal), std::string::npos) << why;
    }
    // The largest claim allowed passes the bound (and is then refused only as longer than the file).
    WriteFileBytes(dir / "at_bound.sf2",
                   sf_fixture::MakeSoundFont(4410, uint32_t(plat::kLargestSoundFontSamples) - 12));
    std::string why;
    EXPECT_EQ(plat::OpenSoundFont((dir / "at_bound.sf2").c_str(), &why), -1);
    EXPECT_NE(why.find("runs past the end"), std::string::npos) << why;
    std::filesystem::remove_all(dir);
}

// A font rewritten in place after its check (a larger one in the same file) is read as it was
// checked: its end is where the check measured it, and nothing past that is read.
TEST(SoundFontOpen, AFontRewrittenAfterItsCheckIsReadAsChecked) {
    auto dir = SoundTempDir("soundfont_rewritten");
    const auto path = dir / "font.sf2";
    const std::vector<uint8_t> good = sf_fixture::MakeSoundFont();
    WriteFileBytes(path, good);
    std::string why;
    std::unique_ptr<plat::SoundFontFile> file(plat::SoundFontFile::Open(path.c_str(), &why));
    ASSERT_TRUE(file) << why;
    const uint64_t checked = good.size();
    EXPECT_EQ(file->Size(), checked);
    // The same file (the same inode), four times as long now.
    std::vector<uint8_t> larger = sf_fixture::MakeSoundFont(4 * 4410);
    ASSERT_GT(larger.size(), 2 * checked);
    WriteFileBytes(path, larger);
    ASSERT_EQ(std::filesystem::file_size(path), larger.size());

    // How the synthesiser's reader measures a file: a seek to its end.
    ASSERT_TRUE(file->Seek(0, SEEK_END));
    EXPECT_EQ(file->Tell(), checked);
    EXPECT_FALSE(file->Seek(1, SEEK_END));
    EXPECT_FALSE(file->Seek(-1, SEEK_SET));
    ASSERT_TRUE(file->Seek(0, SEEK_SET));
    std::vector<uint8_t> bytes(checked + 1);
    EXPECT_FALSE(file->Read(bytes.data(), checked + 1));  // one byte past the measured end
    ASSERT_TRUE(file->Seek(-8, SEEK_END));
    EXPECT_FALSE(file->Read(bytes.data(), 9));
    ASSERT_TRUE(file->Seek(0, SEEK_SET));
    ASSERT_TRUE(file->Read(bytes.data(), checked));
    EXPECT_EQ(file->Tell(), checked);
    EXPECT_TRUE(std::equal(bytes.begin(), bytes.begin() + 8, larger.begin()));  // what is there now

    // Cut short instead: a read that finds less than the check measured fails.
    std::unique_ptr<plat::SoundFontFile> again(plat::SoundFontFile::Open(path.c_str(), &why));
    ASSERT_TRUE(again) << why;
    std::filesystem::resize_file(path, 100);
    EXPECT_FALSE(again->Read(bytes.data(), 200));
    std::filesystem::remove_all(dir);
}

// The presets are read a field at a time and the samples in one piece, with seeks between: every
// read gives the file's own bytes, whether it comes from the window read ahead, runs past its end
// or goes straight to the file, and one past the end fails.
TEST(SoundFontOpen, ReadsOfEverySizeGiveTheFilesBytes) {
    auto dir = SoundTempDir("soundfont_reads");
    const auto path = dir / "font.sf2";
    // Samples over two and a half windows, as noise: a read from the wrong place gives other bytes.
    constexpr uint32_t kSamples = 1400000;
    std::vector<uint8_t> font = sf_fixture::MakeSoundFont(kSamples);
    const auto samples = std::search(font.begin(), font.end(), std::begin("smpl"), std::end("smpl") - 1) + 8;
    ASSERT_LT(samples, font.end());
    for (auto at = samples; at < samples + 2 * kSamples; ++at)
        *at = static_cast<uint8_t>((static_cast<uint32_t>(at - font.begin()) * 2654435761u) >> 24);
    const uint64_t window = plat::SoundFontFile::kWindow;
    ASSERT_GT(font.size(), 2 * window + window / 2);
    WriteFileBytes(path, font);
    std::string why;
    std::unique_ptr<plat::SoundFontFile> file(plat::SoundFontFile::Open(path.c_str(), &why));
    ASSERT_TRUE(file) << why;
    struct Step {
        uint64_t at, count;
    };
    const uint64_t size = font.size();
    const std::vector<Step> steps = {
        {0, 12},                          // the header: the window is read from the start
        {12, 8},                          // on within it
        {window - 3, 2},                  // to its last byte
        {window - 3, 10},                 // across its end: read anew from there
        {100, 4},                         // back before it
        {200, window},                    // as large as the window: straight from the file
        {window + 5, 3 * window / 2},     // larger, past the window's end
        {size - window - 1, window + 1},  // to the end of the file
        {size - 20, 20},                  // the last bytes in a window cut short by the end
        {size - 1, 1},
        {7, 0},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(std::to_string(step.at) + "+" + std::to_string(step.count));
        ASSERT_TRUE(file->Seek(static_cast<int64_t>(step.at), SEEK_SET));
        std::vector<uint8_t> bytes(step.count + 1, 0xEE);
        ASSERT_TRUE(file->Read(bytes.data(), step.count));
        EXPECT_EQ(file->Tell(), step.at + step.count);
        EXPECT_TRUE(std::equal(bytes.begin(), bytes.begin() + step.count, font.begin() + step.at));
        EXPECT_EQ(bytes[step.count], 0xEE);  // nothing past what was asked for
    }
    ASSERT_TRUE(file->Seek(-4, SEEK_END));
    uint8_t past[5];
    EXPECT_FALSE(file->Read(past, 5));
    std::filesystem::remove_all(dir);
}

}  // namespace

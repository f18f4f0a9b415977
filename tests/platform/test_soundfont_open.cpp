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

}  // namespace

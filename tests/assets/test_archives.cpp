// The pattern archives the build wrote into the game directory, read back through the library's store.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "orlix/pattern.h"
#include "tests/support/files.h"

namespace {

// An archive's patterns take the numbers first to first + count - 1.
struct ArchiveFact {
    const char* file;
    int first;
    int count;
};

// vumi_main.dar fills 0 to 1348, so the archives used beside it start at 1349. Tests below pick
// entries by position, so a new row belongs at the end.
const ArchiveFact kArchives[] = {
    {"vumi_splash.dar", 0, 6},      {"vumi_main.dar", 0, 1349},    {"vumi_title.dar", 1349, 127},
    {"network_root.dar", 1349, 26}, {"chaos.dar", 1349, 70},       {"mirague.dar", 1349, 51},
    {"mebius.dar", 1349, 62},       {"eschatology.dar", 1349, 98}, {"roam.dar", 1349, 83},
    {"Ombrel.dar", 1349, 94},
};

// VUMI_GAME_DIR chooses the game folder; unset or empty, the folder fixed at compile time is used.
std::string ArchivePath(const char* file) {
    const char* game = std::getenv("VUMI_GAME_DIR");
    return (std::filesystem::path(game != nullptr && *game != 0 ? game : VUMI_BUILT_GAME_DIR) / "bmp" / file)
        .string();
}

// A registered pattern's pixels, top row first; -1 where the run-length rows skip.
std::vector<int> Pixels(const PatternEntry& e) {
    // Starting from -1 means skipped pixels need no writing later.
    std::vector<int> out(static_cast<size_t>(e.width) * e.height, -1);
    for (int r = 0; r < e.height; ++r) {
        // Rows are stored bottom first, so r = 0 reads the last stored row.
        const uint8_t* row = e.runData + static_cast<size_t>(e.rows - 1 - r) * e.stride;
        int x = 0;
        size_t p = 0;
        while (x < e.width) {
            // Each little-endian word holds the pixels to skip in its low half and the pixels that
            // follow in its high half: bytes 03 00 05 00 mean skip 3, then draw 5.
            const uint32_t word =
                row[p] | row[p + 1] << 8 | row[p + 2] << 16 | static_cast<uint32_t>(row[p + 3]) << 24;
            p += 4;
            x += static_cast<int>(word & 0xffff);
            const int run = static_cast<int>(word >> 16);
            for (int i = 0; i < run && x < e.width; ++i, ++x)
                out[static_cast<size_t>(r) * e.width + x] = row[p + i];
            // Pixel bytes are padded to a multiple of four: a run of 5 takes (5 + 3) / 4 * 4 = 8
            // bytes.
            p += (static_cast<size_t>(run) + 3) / 4 * 4;
        }
    }
    return out;
}

// Tests share the library's global pattern table, so it is emptied before each load and after each
// test; numbers seen in a test come from the archive loaded last.
class Archives : public ::testing::Test {
protected:
    void TearDown() override { PatFreeFrom(0); }
    // Loads one archive alone, failing the test when it does not register its full count.
    void Load(const ArchiveFact& a) {
        PatFreeFrom(0);
        // This first call, with -1 and 0, is expected to return the archive's count; the second
        // registers the patterns at their numbers.
        ASSERT_EQ(PatEntryDARFile(-1, 0, ArchivePath(a.file).c_str()), a.count) << a.file;
        ASSERT_EQ(PatEntryDARFile(a.first, a.count, ArchivePath(a.file).c_str()), a.count) << a.file;
        // The count includes the unused numbers below first: vumi_title.dar alone gives 1349 + 127
        // = 1476.
        ASSERT_EQ(g_patternCount, a.first + a.count) << a.file;
    }
};

TEST_F(Archives, EveryArchiveLoadsItsCountAtHotspotZeroInTheSharedPalette) {
    const std::vector<uint8_t> reference = vumi_test::ReadBytes(ArchivePath("vumi_main.dar"));
    // Sizes are checked before any bytes are compared, because memcmp knows no bounds.
    ASSERT_GT(reference.size(), static_cast<size_t>(kDarHeaderSize));
    for (const ArchiveFact& a : kArchives) {
        const std::vector<uint8_t> image = vumi_test::ReadBytes(ArchivePath(a.file));
        ASSERT_GT(image.size(), static_cast<size_t>(kDarHeaderSize)) << a.file;
        EXPECT_EQ(std::memcmp(image.data(), "DAR:8", 5), 0) << a.file;
        EXPECT_EQ(image[5], 1) << a.file << ": version";
        // Compares bytes 8 to 1035 with those of vumi_main.dar, so one differing palette entry
        // fails the archive.
        EXPECT_EQ(std::memcmp(image.data() + 8, reference.data() + 8, 1028), 0)
            << a.file << ": palette differs";
        Load(a);
        for (int n = a.first; n < a.first + a.count; ++n) {
            const PatternEntry& e = g_patterns[n];
            ASSERT_NE(e.header, nullptr) << a.file << " " << n;
            EXPECT_EQ(e.hotX, 0) << a.file << " " << n;
            EXPECT_EQ(e.hotY, 0) << a.file << " " << n;
            EXPECT_EQ(e.bytesPerPixel, 1) << a.file << " " << n;
            // Art keeps to 10-245; black and white aside, nothing lands on the display's fixed colours.
            for (int v : Pixels(e)) {
                // Skipped pixels carry no colour, so the range does not apply to them.
                if (v < 0) continue;
                // Colour 0 passes only in a pattern whose transparent field is set.
                ASSERT_TRUE(v == 255 || (v >= 10 && v <= 245) || (v == 0 && e.transparent != 0))
                    << a.file << " pattern " << n << " uses colour " << v;
            }
        }
    }
}

TEST_F(Archives, PatternsHaveTheSizesTheGameDrawsThemAt) {
    // Numbers are those of the global table, not positions in the archive: 1387 in mebius.dar is
    // 1387 - 1349 = 38 places after its first pattern.
    const struct {
        const char* file;
        int number, width, height;
    } sizes[] = {
        {"vumi_splash.dar", 0, 240, 240},    {"vumi_splash.dar", 1, 240, 80},
        {"vumi_main.dar", 45, 8, 8},         {"vumi_main.dar", 89, 8, 8},
        {"vumi_main.dar", 236, 4, 6},        {"vumi_main.dar", 326, 6, 6},
        {"vumi_main.dar", 485, 6, 6},        {"vumi_main.dar", 1270, 240, 240},
        {"vumi_main.dar", 1288, 240, 240},   {"vumi_main.dar", 759, 1, 5},
        {"vumi_main.dar", 766, 1, 6},        {"vumi_main.dar", 815, 82, 32},
        {"vumi_main.dar", 1348, 82, 32},     {"vumi_main.dar", 496, 240, 8},
        {"mebius.dar", 1387, 240, 240},      {"eschatology.dar", 1428, 240, 240},
        {"eschatology.dar", 1429, 240, 240}, {"eschatology.dar", 1432, 240, 240},
        {"roam.dar", 1419, 240, 240},        {"roam.dar", 1420, 240, 240},
        {"Ombrel.dar", 1442, 240, 240},      {"chaos.dar", 1352, 240, 720},
        {"chaos.dar", 1360, 120, 480},       {"mirague.dar", 1389, 240, 512},
        {"network_root.dar", 1369, 80, 80},
    };
    for (const auto& s : sizes) {
        const ArchiveFact* a = nullptr;
        for (const ArchiveFact& f : kArchives)
            if (std::strcmp(f.file, s.file) == 0) a = &f;
        // Catches a file name in the table above that kArchives does not have.
        ASSERT_NE(a, nullptr);
        Load(*a);
        EXPECT_EQ(g_patterns[s.number].width, s.width) << s.file << " " << s.number;
        EXPECT_EQ(g_patterns[s.number].height, s.height) << s.file << " " << s.number;
    }
}

TEST_F(Archives, FixedPicturesLookAsTheGameExpects) {
    Load(kArchives[1]);
    // Equality with 255 also rules out skipped pixels, which would show as -1.
    for (int v : Pixels(g_patterns[1288])) ASSERT_EQ(v, 255) << "1288 must be white everywhere";
    for (int v : Pixels(g_patterns[45])) ASSERT_EQ(v, -1) << "glyph 0 of the text font is blank";
    for (int v : Pixels(g_patterns[1270])) ASSERT_GE(v, 0) << "the tunnel picture is opaque";
    // Every glyph but the blank ones has ink.
    for (int n : {46, 55, 56, 81, 82, 89, 237, 246, 359, 420}) {
        int ink = 0;
        // Counts drawn pixels of whatever colour, since only skipped ones are negative; at least
        // three are needed.
        for (int v : Pixels(g_patterns[n])) ink += v >= 0;
        EXPECT_GT(ink, 2) << "glyph pattern " << n;
    }
}

TEST_F(Archives, AnimationFramesReallyChange) {
    const struct {
        int archive;  // index into kArchives
        // Both ends are inclusive pattern numbers, and they must lie in the archive chosen by the
        // index.
        int first, last;
    } animations[] = {{1, 817, 824},   {1, 1095, 1102}, {1, 1244, 1251}, {1, 1294, 1301}, {1, 1304, 1311},
                      {3, 1350, 1357}, {3, 1369, 1372}, {4, 1372, 1375}, {6, 1388, 1395}, {7, 1433, 1440}};
    for (const auto& anim : animations) {
        Load(kArchives[anim.archive]);
        // Stops before last because each frame is compared with the next: 817 to 824 makes seven
        // comparisons. The step from the last frame back to the first is not compared.
        for (int n = anim.first; n < anim.last; ++n)
            EXPECT_NE(Pixels(g_patterns[n]), Pixels(g_patterns[n + 1]))
                << kArchives[anim.archive].file << " frames " << n << " and " << n + 1 << " are the same";
    }
}

}  // namespace

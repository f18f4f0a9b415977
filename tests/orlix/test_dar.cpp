// Archives: our writer read back by the store, registration limits, and malformed images.
#include <unistd.h>

#include <cstdio>
#include <filesystem>

#include "orlix/pattern_internal.h"
#include "orlix/pattern_pixels.h"
#include "tests/orlix/graphics_fixtures.h"
#include "tests/support/temp_files.h"

using gfx::Reports;

namespace {

class DarTest : public gfx::StoreTest {};

std::vector<DarPattern> Sample() {
    DarPattern a = gfx::Holes(7, 5, 3, 0, 11);
    a.hotX = 3;
    a.hotY = -2;
    a.name = "Ship";
    DarPattern b = gfx::Holes(4, 6, 0, 0, 12);  // no transparent pixel: the plain form
    b.transparent = 5;
    b.visibleHeight = 4;
    DarPattern c = gfx::Holes(9, 3, 2, 200, 13);
    c.name = "";
    return {a, b, c};
}

// In a folder of the process's own, removed at exit.
std::string TempPath(const char* name) {
    static const vumi_test::TempFolder folder("vumi-dar");
    return (folder / name).string();
}

// The pixel copy, top row first, with transparent pixels holding the transparent index.
std::vector<uint8_t> PixelsOf(int number) {
    SurfaceInfo s;
    EXPECT_EQ(PatGetSurface(&s, number), 1);
    std::vector<uint8_t> out;
    for (int y = 0; y < s.height; ++y)
        for (int x = 0; x < s.width; ++x) out.push_back(*s.At(x, y));
    return out;
}

struct HeaderCase {
    int version;
    int headerLength;
    bool hasHotspot;
    bool hasName;
};

TEST_F(DarTest, RoundTripThroughFileForEveryHeaderForm) {
    const HeaderCase cases[] = {
        {0, 8, false, false}, {1, 14, true, false}, {1, 16, true, true}, {1, 0, true, true}};
    for (const HeaderCase& hc : cases) {
        SCOPED_TRACE(testing::Message() << "version " << hc.version << " header " << hc.headerLength);
        PatFreeFrom(0);
        auto patterns = Sample();
        auto palette = gfx::TestPalette();
        const std::string path = TempPath("roundtrip.dar");
        ASSERT_TRUE(DarWriteFile(path, patterns, palette.data(), {hc.version, hc.headerLength}));
        EXPECT_EQ(PatEntryDARFile(-1, 0, path.c_str()), 3);
        ASSERT_EQ(PatEntryDARFile(10, 3, path.c_str()), 3);
        EXPECT_EQ(g_patternCount, 13);
        for (int i = 0; i < 3; ++i) {
            const DarPattern& p = patterns[i];
            const PatternEntry& e = g_patterns[10 + i];
            EXPECT_EQ(e.width, p.width);
            EXPECT_EQ(e.rows, p.height);
            EXPECT_EQ(e.height, hc.hasHotspot && p.visibleHeight >= 0 ? p.visibleHeight : p.height);
            EXPECT_EQ(e.hotX, hc.hasHotspot ? p.hotX : 0);
            EXPECT_EQ(e.hotY, hc.hasHotspot ? p.hotY : 0);
            EXPECT_EQ(e.transparent, p.transparent);
            EXPECT_EQ(e.bytesPerPixel, 1);
            if (hc.hasName)
                EXPECT_STREQ(e.name, p.name.c_str());
            else
                EXPECT_EQ(e.name, nullptr);
            EXPECT_EQ(0, std::memcmp(PatColours(e), palette.data(), 1024));
            // The visible rows are the top ones; the copy keeps the transparent index below them.
            auto got = PixelsOf(10 + i);
            ASSERT_EQ(got.size(), p.pixels.size());
            for (size_t k = 0; k < got.size(); ++k)
                EXPECT_EQ(got[k], static_cast<int>(k) < e.height * p.width ? p.pixels[k] : p.transparent)
                    << k;
        }
        std::remove(path.c_str());
    }
}

TEST_F(DarTest, PackedRowsFollowTheRecordRules) {
    // Rows: ..XX, XX.., .... (transparent 0), stored bottom row first.
    DarPattern p;
    p.width = 4;
    p.height = 3;
    p.transparent = 0;
    p.pixels = {0, 0, 7, 7, 8, 8, 0, 0, 0, 0, 0, 0};
    std::vector<uint8_t> rows;
    const int stride = DarPackRows(p, &rows);
    EXPECT_EQ(stride, 12);  // the widest row: two records and a run of 2
    auto word = [&](int row, int at) {
        const uint8_t* q = rows.data() + row * stride + at;
        return std::pair<int, int>(q[0] | (q[1] << 8), q[2] | (q[3] << 8));
    };
    EXPECT_EQ(word(2, 0), std::make_pair(2, 2));  // top row: skip 2, run 2
    EXPECT_EQ(word(1, 0), std::make_pair(0, 2));  // skip 0, run 2, then skip 2, run 0
    EXPECT_EQ(word(1, 8), std::make_pair(2, 0));
    EXPECT_EQ(word(0, 0), std::make_pair(4, 0));  // only transparent pixels
    // The library's own packer gives the same records.
    ASSERT_EQ(gfx::RegisterPatterns(0, {p}), 1);
    SurfaceInfo s;
    ASSERT_EQ(PatGetSurface(&s, 0), 1);
    ASSERT_EQ(PatReleaseSurface(&s, 0), 1);
    EXPECT_EQ(g_patterns[0].source, 0);
    EXPECT_EQ(g_patterns[0].stride, stride);
    EXPECT_EQ(0, std::memcmp(g_patterns[0].runData, rows.data(), rows.size()));

    // Opaque patterns, or ones without a transparent pixel, are in the plain form.
    p.pixels = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
    EXPECT_EQ(DarPackRows(p, &rows), 8);
    p.transparent = -1;
    EXPECT_EQ(DarPackRows(p, &rows), 8);
    EXPECT_EQ(rows[2] | (rows[3] << 8), 4);
}

TEST_F(DarTest, RegistrationLimits) {
    std::vector<DarPattern> many(200, gfx::Holes(2, 2, 3));
    auto palette = gfx::TestPalette();
    auto image = DarBuild(many, palette.data());
    EXPECT_EQ(gfx::Register(1349, 127, image), 127);
    EXPECT_EQ(g_patternCount, 1476);
    EXPECT_TRUE(g_patterns[1475].header && !g_patterns[1476].header);
    PatFreeFrom(0);
    EXPECT_EQ(g_patternCount, 0);

    std::vector<DarPattern> hundred(100, gfx::Holes(2, 2, 3));
    auto small = DarBuild(hundred, palette.data());
    EXPECT_EQ(gfx::Register(1349, 127, small), 100);
    PatFreeFrom(1349);
    EXPECT_EQ(g_patternCount, 0);

    const std::string path = TempPath("limits.dar");
    ASSERT_TRUE(DarWriteFile(path, hundred, palette.data()));
    {
        Reports reports;
        EXPECT_EQ(PatEntryDARFile(2000, 100, path.c_str()), 48);
        EXPECT_TRUE(reports.Has(kOrlixTooManyPatterns, "PatEntryDARFile"));
        EXPECT_EQ(g_patternCount, 2048);
    }
    // Counts below 1, negative numbers and a missing file register nothing.
    PatFreeFrom(0);
    EXPECT_EQ(PatEntryDARFile(0, 0, path.c_str()), 0);
    EXPECT_EQ(PatEntryDARFile(0, -5, path.c_str()), 0);
    EXPECT_EQ(gfx::Register(-3, 5, small), 0);
    EXPECT_EQ(PatEntryDARFile(-1, 0, "/nonexistent/none.dar"), -1);
    {
        Reports reports;
        EXPECT_EQ(PatEntryDARFile(0, 5, "/nonexistent/none.dar"), 0);
        EXPECT_EQ(reports.Count(), 1u);
    }
    EXPECT_EQ(g_patternCount, 0);
    // A file shorter than 8 bytes gives -1 for its count.
    FILE* f = std::fopen(path.c_str(), "wb");
    std::fwrite("DAR:8", 1, 5, f);
    std::fclose(f);
    EXPECT_EQ(PatEntryDARFile(-1, 0, path.c_str()), -1);
    std::remove(path.c_str());
}

TEST_F(DarTest, VersionTwoIsRefusedWithItsReport) {
    auto palette = gfx::TestPalette();
    auto image = DarBuild({gfx::Holes(3, 3, 2)}, palette.data());
    image[5] = 2;
    Reports reports;
    EXPECT_EQ(gfx::Register(0, 1, image), 0);
    EXPECT_TRUE(reports.Has(kOrlixUnknownDarVersion, "PatEntryDAR..."));
    EXPECT_EQ(g_patternCount, 0);
}

TEST_F(DarTest, ReloadingOverNumbersFreesTheOldPatternsAndTheLastFreesTheImage) {
    ASSERT_EQ(gfx::RegisterPatterns(0, {gfx::Holes(3, 3, 2), gfx::Holes(3, 3, 2)}), 2);
    const int firstSource = g_patterns[0].source;
    ASSERT_EQ(gfx::RegisterPatterns(1, {gfx::Holes(5, 5, 2)}), 1);
    EXPECT_EQ(g_patterns[1].width, 5);
    EXPECT_EQ(g_patternSources[firstSource].count, 1);
    PatFree(0);
    EXPECT_EQ(g_patternSources[firstSource].count, 0);
    EXPECT_EQ(g_patternSources[firstSource].data, nullptr);
    EXPECT_EQ(g_patternCount, 2);
    PatFree(1);
    EXPECT_EQ(g_patternCount, 0);
    EXPECT_EQ(g_patternSourceCount, 1);
}

TEST_F(DarTest, AtMostThirtyOneSourcesLive) {
    for (int i = 0; i < 31; ++i) ASSERT_EQ(gfx::RegisterPatterns(i, {gfx::Holes(2, 2, 2)}), 1) << i;
    EXPECT_EQ(g_patternSourceCount, 32);
    EXPECT_EQ(gfx::RegisterPatterns(40, {gfx::Holes(2, 2, 2)}), 0);
    EXPECT_FALSE(g_patterns[40].header);
    // A freed source is taken again, lowest first.
    PatFree(4);
    EXPECT_EQ(FindFreeSource(), 5);
    EXPECT_EQ(gfx::RegisterPatterns(40, {gfx::Holes(2, 2, 2)}), 1);
    EXPECT_EQ(g_patterns[40].source, 5);
}

TEST_F(DarTest, FindByNameAndUnnamed) {
    std::vector<DarPattern> p(4, gfx::Holes(2, 2, 2));
    p[0].name = "Boss";
    p[1].name = "";
    p[2].name = "boss";
    p[3].name = "Other";
    ASSERT_EQ(gfx::RegisterPatterns(0, p), 4);
    // Own patterns have no name; an archive's empty name is still a name.
    ASSERT_EQ(PatCreate(1, 2, 2, 0, -1), 1);
    EXPECT_EQ(PatFind(0, 2047, "BOSS", 0), 0);
    EXPECT_EQ(PatFind(0, 2047, "BOSS", 1), 2);
    EXPECT_EQ(PatFind(0, 2047, "BOSS", 2), -1);
    EXPECT_EQ(PatFind(0, 2047, nullptr, 0), 1);
    EXPECT_EQ(PatFind(0, 2047, nullptr, 1), -1);
}

TEST_F(DarTest, RebuildLeavesTheArchiveAndKeepsTheName) {
    DarPattern d = gfx::Holes(6, 4, 3);
    d.name = "Kept";
    ASSERT_EQ(gfx::RegisterPatterns(0, {d}), 1);
    const int src = g_patterns[0].source;
    SurfaceInfo s;
    ASSERT_EQ(PatGetSurface(&s, 0), 1);
    *s.At(0, 0) = 99;
    ASSERT_EQ(PatReleaseSurface(&s, 0), 1);
    // The archive's last pattern left it, so its image is gone; the pattern lives on.
    EXPECT_EQ(g_patterns[0].source, 0);
    EXPECT_EQ(g_patternSources[src].count, 0);
    EXPECT_STREQ(g_patterns[0].name, "Kept");
    EXPECT_EQ(PixelsOf(0)[0], 99);
    EXPECT_EQ(PatFind(0, 0, "kept", 0), 0);
}

// Every truncation and a mutation of each header field: nothing is registered, nothing read
// outside the image (the sanitizers watch the reads).
// An archive file larger than any archive is a bad one, refused before it is read (or memory
// taken for it): a good archive at the front of a sparse file of that size.
TEST_F(DarTest, FilesLargerThanAnyArchiveRegisterNothing) {
    struct Case {
        const char* what;
        uint64_t size;
        int registered;
    };
    const Case cases[] = {
        {"as large as an archive may be", kLargestDarFile, 3},
        {"a byte larger", kLargestDarFile + 1, 0},
        {"2 GB", uint64_t{2} << 30, 0},
    };
    auto palette = gfx::TestPalette();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PatFreeFrom(0);
        const std::string path = TempPath("large.dar");
        ASSERT_TRUE(DarWriteFile(path, Sample(), palette.data(), {1, 16}));
        ASSERT_EQ(truncate(path.c_str(), static_cast<off_t>(c.size)), 0);
        Reports reports;
        EXPECT_EQ(PatEntryDARFile(0, 3, path.c_str()), c.registered);
        EXPECT_EQ(g_patternCount, c.registered);
        EXPECT_EQ(reports.Count(), 0u) << "a bad archive, reported by its reader";
        std::remove(path.c_str());
    }
}

TEST_F(DarTest, MalformedArchivesRegisterNothing) {
    auto palette = gfx::TestPalette();
    std::vector<DarPattern> patterns = {gfx::Holes(5, 3, 2), gfx::Holes(3, 2, 0)};
    patterns[0].name = "ab";
    const auto good = DarBuild(patterns, palette.data());
    ASSERT_EQ(gfx::Register(0, 2, good), 2);
    PatFreeFrom(0);

    for (size_t len = 0; len < good.size(); ++len) {
        std::vector<uint8_t> cut(good.begin(), good.begin() + static_cast<long>(len));
        EXPECT_EQ(gfx::Register(0, 2, cut), 0) << "truncated to " << len;
        ASSERT_EQ(g_patternCount, 0);
    }

    // Offsets inside the first pattern's version 1 header (after its 2-byte length).
    const size_t p0 = kDarHeaderSize, h0 = p0 + 2;
    struct Mutation {
        const char* what;
        size_t at;
        std::vector<uint8_t> bytes;
    };
    const Mutation mutations[] = {
        {"magic", 0, {'D', 'A', 'X'}},
        {"colour offset", 8, {5, 0, 0, 0}},
        {"header length short", p0, {6, 0}},
        {"header length long", p0, {0xF0, 0xFF}},
        {"width zero", h0 + 0, {0, 0}},
        {"width wide", h0 + 0, {6, 0}},
        {"width negative", h0 + 0, {0xFF, 0xFF}},
        {"rows zero", h0 + 2, {0, 0}},
        {"rows many", h0 + 2, {4, 0}},
        {"stride small", h0 + 4, {2, 0}},
        {"stride odd", h0 + 4, {13, 0}},
        {"stride large", h0 + 4, {0xFC, 0x7F}},
        {"transparent high", h0 + 6, {0x00, 0x01}},
        {"transparent low", h0 + 6, {0xFE, 0xFF}},
        {"height above rows", h0 + 12, {9, 0}},
        {"name unterminated", h0 + 14, {4, 'a', 'b', 'c', 8, 'x', 'y', 'z'}},
        {"bits per pixel", h0 + 14 + 4, {12}},
        {"first skip", h0 + 22, {9, 0}},
        {"first run", h0 + 24, {9, 0}},
    };
    for (const Mutation& m : mutations) {
        std::vector<uint8_t> bad = good;
        ASSERT_LE(m.at + m.bytes.size(), bad.size()) << m.what;
        std::copy(m.bytes.begin(), m.bytes.end(), bad.begin() + static_cast<long>(m.at));
        EXPECT_EQ(gfx::Register(0, 2, bad), 0) << m.what;
        ASSERT_EQ(g_patternCount, 0) << m.what;
    }

    // An opaque pattern whose rows are not in the plain form would be read in place wrongly.
    DarPattern opaque = gfx::Holes(4, 2, 0);
    auto image = DarBuild({opaque}, palette.data(), {0, 0});
    image[kDarHeaderSize + 6] = 0xFF;  // transparent -1 ...
    image[kDarHeaderSize + 7] = 0xFF;
    image[kDarHeaderSize + 8] = 1;  // ... but the first row skips a pixel
    EXPECT_EQ(gfx::Register(0, 1, image), 0);
    // A failed registration leaves the numbers that were in use alone.
    ASSERT_EQ(gfx::RegisterPatterns(0, {opaque}), 1);
    EXPECT_EQ(gfx::Register(0, 1, image), 0);
    EXPECT_TRUE(g_patterns[0].header);
}

}  // namespace

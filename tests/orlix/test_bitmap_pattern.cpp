// Patterns cut from 8-bit bitmap files.
#include <unistd.h>

#include <cstdio>
#include <filesystem>

#include "orlix/bitmap_pattern.h"
#include "orlix/pattern_internal.h"
#include "orlix/pattern_pixels.h"
#include "orlix/rotate.h"
#include "tests/orlix/graphics_fixtures.h"

namespace {

// An 8-bit bottom-up BMP whose pixel (x, y) (y from the top) is (x / 16) + 4 * (y / 16) + 1,
// except the bottom-right pixel of every cell, which is 200.
std::vector<uint8_t> MakeBmp(int w, int h) {
    // BMP rows are padded to a multiple of 4 bytes: w = 5 would give 8, while the widths used
    // here, 64 and 8, stay as they are.
    const int row = (w + 3) & ~3;
    // Headers of 14 and 40 bytes, then 256 palette entries of 4 bytes, put the pixels at offset
    // 1078; a 64x32 picture makes 3126 bytes in total.
    std::vector<uint8_t> f(14 + 40 + 1024 + static_cast<size_t>(row) * h, 0);
    auto put32 = [&](size_t at, uint32_t v) {
        for (int k = 0; k < 4; ++k) f[at + k] = static_cast<uint8_t>(v >> (8 * k));
    };
    f[0] = 'B';
    f[1] = 'M';
    put32(2, static_cast<uint32_t>(f.size()));
    put32(10, 14 + 40 + 1024);
    put32(14, 40);
    put32(18, static_cast<uint32_t>(w));
    // A positive height marks the rows as stored bottom first, which is why the pixel loop writes
    // row y at h - 1 - y.
    put32(22, static_cast<uint32_t>(h));
    f[26] = 1;
    f[28] = 8;
    auto pal = gfx::TestPalette();
    std::copy(pal.begin(), pal.end(), f.begin() + 54);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            uint8_t v = static_cast<uint8_t>(x / 16 + 4 * (y / 16) + 1);
            if (x % 16 == 15 && y % 16 == 15) v = 200;
            f[54 + 1024 + static_cast<size_t>(h - 1 - y) * row + x] = v;
        }
    return f;
}

// Each test starts with a 64x32 file on disk, which cuts into 4 by 2 cells of 16x16 valued 1 to 8.
// A test that needs other bytes overwrites the file through Write.
class BitmapTest : public gfx::StoreTest {
protected:
    void SetUp() override {
        StoreTest::SetUp();
        // One file per test process: the suite's cases run side by side.
        path = (std::filesystem::temp_directory_path() / ("vumi_cells_" + std::to_string(getpid()) + ".bmp"))
                   .string();
        Write(MakeBmp(64, 32));
    }
    void TearDown() override {
        std::remove(path.c_str());
        StoreTest::TearDown();
    }
    void Write(const std::vector<uint8_t>& bytes) {
        // Mode "wb" empties the file first, so a shorter image leaves no tail of the previous one.
        // An empty vector still produces a file of length 0, the first case of the truncation
        // loop.
        FILE* f = std::fopen(path.c_str(), "wb");
        if (!bytes.empty()) std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
    }
    uint8_t Pixel(int number, int x, int y) {
        SurfaceInfo s;
        EXPECT_EQ(PatGetSurface(&s, number), 1);
        return *s.At(x, y);
    }
    std::string path;
};

TEST_F(BitmapTest, CellsAreNumberedFromTheTopLeft) {
    ASSERT_EQ(PatEntryBitmap(10, 100, path.c_str(), 0, false, 16, 16, -1, nullptr), 8);
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(g_patterns[10 + i].width, 16);
        EXPECT_EQ(Pixel(10 + i, 0, 0), i + 1) << i;
    }
    // The count is one past the highest number in use, 10 + 8, not the eight cells registered.
    EXPECT_EQ(g_patternCount, 18);
    // Freeing the last cell frees the bitmap.
    const int src = g_patterns[10].source;
    PatFreeFrom(0);
    EXPECT_EQ(g_patternSources[src].data, nullptr);
}

TEST_F(BitmapTest, ACellHandsOutASurfaceOfItsOwnSize) {
    ASSERT_EQ(PatEntryBitmap(10, 100, path.c_str(), 0, false, 16, 16, -1, nullptr), 8);
    for (int i = 0; i < 8; ++i) {
        SCOPED_TRACE(i);
        SurfaceInfo s;
        ASSERT_EQ(PatGetSurface(&s, 10 + i), 1);
        EXPECT_EQ(s.width, 16);
        EXPECT_EQ(s.height, 16);
        EXPECT_EQ(*s.At(0, 0), i + 1);
        EXPECT_EQ(*s.At(15, 15), 200);  // the cell's own bottom-right corner
        // The neighbour still holds the cell's number, so the 200 above came from exactly column
        // 15 and not from a row step that is off by one.
        EXPECT_EQ(*s.At(14, 15), i + 1);
    }
    // A turned draw of the first cell reads only inside it (the sanitizers watch the walk).
    gfx::Canvas c(40, 40, 9);
    for (int angle : {0, 32, 64, 100, 192}) RotateDrawInfo(c.info, 20, 20, 10, 8, 8, angle, 256);
}

TEST_F(BitmapTest, WholeBitmapAndTransparentChoices) {
    // A cell size of 0 by 0 takes the whole bitmap as one pattern, so 1 comes back although 5 were
    // allowed.
    ASSERT_EQ(PatEntryBitmap(0, 5, path.c_str(), 0, false, 0, 0, -1, nullptr), 1);
    EXPECT_EQ(g_patterns[0].width, 64);
    EXPECT_EQ(g_patterns[0].rows, 32);
    ASSERT_EQ(PatEntryBitmap(1, 8, path.c_str(), 0, false, 16, 16, -2, nullptr), 8);
    for (int i = 1; i <= 8; ++i) EXPECT_EQ(g_patterns[i].transparent, 200);
    gfx::Canvas c(20, 20, 9);
    DrawPatternInfo(c.info, 0, 0, 1, 256, BlitCopy, nullptr);
    EXPECT_EQ(c.At(15, 15), 9);
    EXPECT_EQ(c.At(14, 15), 1);
    const uint8_t nowhere[3] = {1, 2, 3};  // no colour of the test palette
    // The colour decides here, not the index 5 passed beside it: no palette entry matches, so the
    // pattern ends up opaque.
    ASSERT_EQ(PatEntryBitmap(9, 1, path.c_str(), 0, false, 16, 16, 5, nowhere), 1);
    EXPECT_EQ(g_patterns[9].transparent, -1);
    // One 4-byte skip and run record plus 16 pixels makes 20 bytes a row.
    EXPECT_EQ(g_patterns[9].stride, 20);  // the plain form
}

TEST_F(BitmapTest, MissingAndDamagedFiles) {
    {
        gfx::Reports reports;
        EXPECT_EQ(PatEntryBitmap(0, 1, "/nonexistent/x.bmp", 0, false, 0, 0, -1, nullptr), 0);
        EXPECT_EQ(reports.Count(), 1u);
        EXPECT_TRUE(reports.Has(kOrlixOpenFailed, "PatEntryName('/nonexistent/x.bmp')"));
    }
    auto bytes = MakeBmp(64, 32);
    bytes[28] = 4;  // 4 bits per pixel
    Write(bytes);
    {
        gfx::Reports reports;
        EXPECT_EQ(PatEntryBitmap(0, 1, path.c_str(), 0, false, 0, 0, -1, nullptr), 0);
        EXPECT_EQ(reports.Count(), 2u);
        EXPECT_TRUE(reports.Has(kOrlixOpenFailed, path));
    }
    // Every truncation fails cleanly.
    auto good = MakeBmp(8, 4);
    // The whole file is 1078 + 32 = 1110 bytes, so steps of 7 end at 1106: even a file lacking
    // just the last 4 pixels must be refused.
    for (size_t len = 0; len < good.size(); len += 7) {
        Write(std::vector<uint8_t>(good.begin(), good.begin() + static_cast<long>(len)));
        EXPECT_EQ(ReadBmpFile(path.c_str()), nullptr) << len;
    }
    EXPECT_EQ(g_patternCount, 0);
}

}  // namespace

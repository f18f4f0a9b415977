/*
 * Checks the helpers around a drawing surface, from colour masks and conversion tables to bitmaps,
 * screen saves and clipped text. Expected values stand in small case tables or are recomputed from
 * the coordinates, so a failure points at one input. The pixel format masks and the text renderer
 * are process-wide, so the test that sets one puts it back to zero or null at its end.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "orlix/display_mode.h"
#include "orlix/orlix.h"
#include "orlix/orlix_internal.h"
#include "orlix/surface_util.h"
#include "tests/support/files.h"
#include "tests/support/temp_files.h"

namespace {

// The loss is how many low bits an eight-bit channel drops, and the shift is where the rest goes.
// 0x7E0 has six bits from bit 5, so shift 5 and loss 8 - 6 = 2. A mask wider than eight bits loses
// nothing and is filled from its top: 0x3FF00000 has ten bits from bit 20, giving 22.
TEST(SurfaceUtil, MaskShift) {
    struct Case {
        uint32_t mask;
        int shift, loss;
    };
    const Case cases[] = {{0xF800, 11, 3},     {0x7E0, 5, 2}, {0x1F, 0, 3},        {0xFF0000, 16, 0},
                          {0x3FF00000, 22, 0}, {0, 0, 0},     {0x80000000, 31, 7}, {0xFFFFFFFF, 24, 0}};
    for (const Case& c : cases) {
        MaskShiftResult r = MaskShift(c.mask);
        EXPECT_EQ(r.shift, c.shift) << std::hex << c.mask;
        EXPECT_EQ(r.loss, c.loss) << std::hex << c.mask;
    }
}

TEST(SurfaceUtil, ConversionTablesAreSharedAndInvalidated) {
    ConvTable* t = ConvTableCreate();
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->refCount, 1);
    EXPECT_EQ(t->valid, 0);
    ConvTableAddRef(t);
    ConvTableRelease(t);
    EXPECT_EQ(t->refCount, 1);
    ConvTableAddRef(nullptr);
    ConvTableRelease(nullptr);

    SetPixelFormatMasks(0xF800, 0x7E0, 0x1F);
    RgbQuad colours[256] = {};
    colours[3] = {0xFF, 0x80, 0x10, 0};  // blue, green, red
    // Both bounds lie outside the 256 colours and entry 3 must still come out right, so the range
    // has to be clipped.
    BuildConvTable(t, 1, colours, -5, 300);
    EXPECT_EQ(t->valid, 1);
    uint32_t v;
    std::memcpy(&v, t->colours + 4 * 3, 4);
    // With 5-6-5 masks, red 0x10 >> 3 = 2 goes to bit 11, green 0x80 >> 2 = 32 to bit 5 and blue
    // is 0xFF >> 3 = 31, together 0x141F.
    EXPECT_EQ(v, (0x10u >> 3 << 11) | (0x80u >> 2 << 5) | (0xFFu >> 3));
    BuildConvTable(t, 9, colours, 0, 256);
    EXPECT_EQ(t->valid, 0);
    BuildConvTable(t, 2, colours, 0, 256);
    EXPECT_EQ(t->valid, 2);

    Orlix::ORLIX s;
    OrlixInit(&s);
    s.convTable->valid = 1;
    SetPixelFormatMasks(0xF800, 0x7E0, 0x1F);  // unchanged: nothing invalidated
    EXPECT_EQ(s.convTable->valid, 1);
    // Going from 5-6-5 to 5-5-5 makes entries already built wrong, so the surface's table must
    // lose its valid mark.
    SetPixelFormatMasks(0x7C00, 0x3E0, 0x1F);
    EXPECT_EQ(s.convTable->valid, 0);
    OrlixEnd(&s);
    SetPixelFormatMasks(0, 0, 0);
    ConvTableRelease(t);
}

TEST(SurfaceUtil, VersionRecordFillsWhatItsSizeAllows) {
    struct Case {
        uint32_t size;
        int result;
        uint16_t version;
    };
    // The result is the number of bytes filled, at most 10. The version needs a size of 6 and the
    // back end a size of 10, so at size 8 the marker 77 must survive.
    for (const Case c : {Case{0, 0, 0}, Case{4, 0, 0}, Case{6, 6, 0x0C00}, Case{8, 8, 0x0C00},
                         Case{10, 10, 0x0C00}, Case{64, 10, 0x0C00}}) {
        OrlixVersion v;
        v.size = c.size;
        v.backEnd = 77;
        EXPECT_EQ(OrlixGetVersion(&v), c.result);
        EXPECT_EQ(v.version, c.version);
        uint16_t backEnd = c.size >= 10 ? g_backEnd : 77;
        EXPECT_EQ(v.backEnd, backEnd);
    }
    EXPECT_EQ(OrlixGetVersion(nullptr), 0);
}

TEST(SurfaceUtil, CreateDibRowsAndColours) {
    struct Case {
        int bits, width, height;
        uint32_t rowBytes, colours;
    };
    // Rows are rounded up to four bytes: 33 pixels of 1 bit need 5 bytes and take 8, and 3 pixels
    // of 24 bits need 9 and take 12.
    const Case cases[] = {{8, 3, 2, 4, 256}, {8, 240, 240, 240, 256}, {4, 5, 1, 4, 16}, {1, 33, 2, 8, 0},
                          {24, 3, 1, 12, 0}, {32, 7, 3, 28, 0},       {1, 32, 1, 4, 0}};
    for (const Case& c : cases) {
        PackedDib* dib = CreateDIB(c.bits, c.width, c.height);
        ASSERT_NE(dib, nullptr);
        DibHeader* h = dib->Header();
        EXPECT_EQ(h->size, 40u);
        EXPECT_EQ(h->sizeImage, c.rowBytes * c.height) << c.bits << " " << c.width;
        EXPECT_EQ(h->clrUsed, c.colours);
        // Room for 256 colours of 4 bytes is kept at every depth here, so the pixels begin at 40 +
        // 1024 even when clrUsed is 0 or 16.
        EXPECT_EQ(dib->bytes.size(), 40 + 1024 + c.rowBytes * c.height);
        for (uint32_t i = 0; i < c.colours; ++i) {
            EXPECT_EQ(std::memcmp(&dib->Colours()[i], &dib->Colours()[i % 16], 4), 0);
        }
        if (c.colours) {
            EXPECT_EQ(dib->Colours()[1].red, 128);
            EXPECT_EQ(dib->Colours()[9].red, 255);
            EXPECT_EQ(dib->Colours()[12].blue, 255);
        }
        FreeDIB(dib);
    }
    EXPECT_EQ(CreateDIB(8, -1, 2), nullptr);
}

TEST(SurfaceUtil, DibColourTablesAndRemapping) {
    PackedDib* dib = CreateDIB(8, 4, 1);
    ASSERT_NE(dib, nullptr);
    uint8_t* pixels = dib->bytes.data() + 40 + 1024;
    pixels[0] = 9;   // standard red
    pixels[1] = 15;  // white
    pixels[2] = 0;   // black
    plat::Rgb entries[256] = {};
    entries[0] = {255, 255, 255};
    entries[1] = {250, 5, 5};
    entries[2] = {1, 1, 1};
    // Grey in the remaining entries leaves one clear nearest match for each pixel: red at 1, white
    // at 0, black at 2.
    for (int i = 3; i < 256; ++i) entries[i] = {100, 100, 100};
    plat::Palette palette = plat::CreatePalette(entries);
    DibToPalette(dib, palette);
    pixels = dib->bytes.data() + 40 + 1024;
    EXPECT_EQ(pixels[0], 1);
    EXPECT_EQ(pixels[1], 0);
    EXPECT_EQ(pixels[2], 2);
    EXPECT_EQ(dib->Colours()[1].red, 250);
    // Mode 1 overwrites the colours with 16-bit palette indices, so the check on Colours() has to
    // come before it.
    EXPECT_EQ(DibFillColourTable(dib, palette, 1), 1);
    uint16_t index;
    std::memcpy(&index, dib->bytes.data() + 40 + 2 * 5, 2);
    EXPECT_EQ(index, 5);
    EXPECT_EQ(DibFillColourTable(nullptr, palette, 0), 0);
    plat::DeletePalette(palette);
    FreeDIB(dib);
}

uint32_t Le32(const std::vector<uint8_t>& b, size_t at) {
    return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (uint32_t(b[at + 3]) << 24);
}

TEST(SurfaceUtil, SaveScreenToFilePadsRowsAtEveryZoom) {
    Orlix::ORLIX s;
    OrlixInit(&s);
    OrlixSize(&s, 6, 4, -1, nullptr);
    SurfaceInfo info;
    GetSurfaceInfo(&info, &s);
    // A pixel's value names its origin: 23 is column 3 of row 2.
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 6; ++x) *info.At(x, y) = static_cast<uint8_t>(10 * y + x);
    g_screenOps.Unlock(&s);
    s.colours[3] = {1, 2, 3, 9};
    struct Case {
        int zoom;
        int width, height, rowSize;
    };
    for (const Case c : {Case{1, 6, 4, 8}, Case{2, 12, 8, 12}, Case{3, 18, 12, 20}, Case{0, 3, 2, 4}}) {
        SCOPED_TRACE(c.zoom);
        s.zoom = c.zoom;
        const vumi_test::TempFolder folder{"save-screen"};
        const std::string path = (folder / "save_screen.bmp").string();
        ASSERT_EQ(SaveScreenToFile(&s, nullptr, path.c_str()), 1);
        std::vector<uint8_t> b = vumi_test::ReadBytes(path);
        // 0x436 is the 14-byte file header, the 40-byte info header and 256 colours of 4 bytes.
        ASSERT_EQ(b.size(), 0x436u + size_t(c.rowSize) * c.height);
        EXPECT_EQ(b[0], 'B');
        EXPECT_EQ(Le32(b, 2), b.size());
        EXPECT_EQ(Le32(b, 10), 0x436u);
        EXPECT_EQ(int32_t(Le32(b, 18)), c.width);
        EXPECT_EQ(int32_t(Le32(b, 22)), c.height);
        EXPECT_EQ(b[54 + 12 + 2], 3);  // colour 3, red
        EXPECT_EQ(b[54 + 12 + 3], 0);  // reserved written as 0
        for (int row = 0; row < c.height; ++row) {
            const uint8_t* r = b.data() + 0x436 + size_t(row) * c.rowSize;
            int y = c.height - 1 - row;  // the file's first row is the picture's bottom
            for (int x = 0; x < c.width; ++x) {
                // Half size keeps the even columns and the odd rows: file row 0 is source row 3,
                // so its pixel 1 is 10 * 3 + 2 = 32. At zoom 3, column 7 comes from source column
                // 2.
                int sx = c.zoom == 0 ? 2 * x : x / c.zoom, sy = c.zoom == 0 ? 2 * y + 1 : y / c.zoom;
                if (c.zoom == 0) sy = 3 - 2 * row;
                ASSERT_EQ(r[x], 10 * sy + sx) << x << "," << row;
            }
            for (int x = c.width; x < c.rowSize; ++x) ASSERT_EQ(r[x], 0);
        }
    }
    EXPECT_EQ(SaveScreenToFile(&s, nullptr, "/nonexistent-folder/x.bmp"), 0);
    OrlixEnd(&s);
}

// Inks a solid box 4 pixels wide per character and 6 high, so the area to expect follows from the
// text length alone.
plat::TextBitmap InkEverywhere(const char* text) {
    plat::TextBitmap b;
    b.width = static_cast<int>(std::strlen(text)) * 4;
    b.height = 6;
    b.bits.assign(size_t(b.width) * b.height, 1);
    return b;
}

TEST(SurfaceUtil, TextDrawStaysInsideItsBoxAndTheClip) {
    plat::SetTextRenderer(InkEverywhere);
    std::vector<uint8_t> pixels(30 * 20, 0);
    SurfaceInfo info;
    info.width = 30;
    info.height = 20;
    info.bits = pixels.data();
    info.pitch = 30;
    info.bytesPerPixel = 1;
    struct Case {
        int x, y;
        const char* text;
        int clipLeft, clipTop, clipRight, clipBottom;
    };
    const Case cases[] = {{2, 3, "ab", 0, 0, 30, 20},     {-3, -2, "abc", 0, 0, 30, 20},
                          {25, 17, "abcd", 0, 0, 30, 20}, {5, 5, "abc", 7, 6, 10, 9},
                          {40, 40, "a", 0, 0, 30, 20},    {0, 0, "", 0, 0, 30, 20}};
    for (const Case& c : cases) {
        std::fill(pixels.begin(), pixels.end(), 0);
        info.clipLeft = c.clipLeft;
        info.clipTop = c.clipTop;
        info.clipRight = c.clipRight;
        info.clipBottom = c.clipBottom;
        TextDraw2(info, nullptr, c.x, c.y, c.text, 5);
        int w = static_cast<int>(std::strlen(c.text)) * 4;
        for (int y = 0; y < 20; ++y) {
            for (int x = 0; x < 30; ++x) {
                bool inBox = x >= c.x && x < c.x + w && y >= c.y && y < c.y + 6;
                bool inClip = x >= c.clipLeft && x < c.clipRight && y >= c.clipTop && y < c.clipBottom;
                ASSERT_EQ(pixels[y * 30 + x], inBox && inClip ? 5 : 0) << c.x << " " << x << "," << y;
            }
        }
    }
    plat::SetTextRenderer(nullptr);
}

}  // namespace

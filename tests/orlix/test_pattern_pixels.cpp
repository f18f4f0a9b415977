// Pixel access, own patterns and copies drawn through the flagged-draw hook.
#include "orlix/pattern_pixels.h"
#include "tests/orlix/graphics_fixtures.h"

namespace {

// The cases place patterns from number 0 up and one checks the total count, so they rely on the
// base fixture to hand over an empty store.
class PixelsTest : public gfx::StoreTest {};

TEST_F(PixelsTest, AllocationLimitsAndReports) {
    SurfaceInfo s;
    {
        gfx::Reports reports;
        // A width of 0 is refused with a report that names the size, while the pattern number 2048
        // below is refused silently.
        EXPECT_EQ(PatAlloc2(&s, 3, 0, 5, nullptr, 0, -1, 1), -1);
        EXPECT_TRUE(reports.Has(kOrlixOutOfMemory, "PatAlloc2 0x5"));
    }
    {
        gfx::Reports reports;
        EXPECT_EQ(PatAlloc2(&s, 2048, 4, 4, nullptr, 0, -1, 1), -1);
        EXPECT_EQ(reports.Count(), 0u);
    }
    // Pattern 0 is registered first so that the -1 below has to pick number 1, and so that there
    // is a newest pattern to take the colours from.
    ASSERT_EQ(gfx::RegisterPatterns(0, {gfx::Holes(3, 3, 2)}), 1);
    EXPECT_EQ(PatAlloc2(&s, -1, 4, 4, nullptr, 0, -1, 1), 1);  // the next free number
    EXPECT_EQ(g_patternCount, 2);
    // A null palette takes the newest pattern's colours.
    EXPECT_EQ(0, std::memcmp(PatColours(g_patterns[1]), gfx::TestPalette().data(), 1024));
}

TEST_F(PixelsTest, OpaquePatternsAreHandedOutInPlace) {
    SurfaceInfo s;
    // The last two arguments are the fill index and the transparent index, where -1 means opaque.
    // PatAlloc returns the pattern's number, whereas PatReleaseSurface returns 1 for success.
    ASSERT_EQ(PatAlloc(&s, 0, 5, 3, gfx::TestPalette().data(), 9, -1), 0);
    EXPECT_EQ(s.bits, g_patterns[0].runData);
    *s.At(4, 0) = 42;  // the top-right pixel, seen by the blitters at once
    gfx::Canvas c(8, 8, 0);
    DrawPatternInfo(c.info, 0, 0, 0, 256, BlitCopy, nullptr);
    EXPECT_EQ(c.At(4, 0), 42);
    EXPECT_EQ(c.At(0, 2), 9);
    EXPECT_EQ(PatReleaseSurface(&s, 0), 1);
}

TEST_F(PixelsTest, TransparentPatternsNeedTheRelease) {
    SurfaceInfo s;
    // Fill and transparent index are both 7, so the pattern starts out fully transparent. Its
    // surface is the plain pixel copy, which the blitters do not draw from: the release turns it
    // into the rows they use.
    ASSERT_EQ(PatAlloc(&s, 0, 4, 2, gfx::TestPalette().data(), 7, 7), 0);
    EXPECT_EQ(s.bits, g_patterns[0].pixels);
    *s.At(1, 1) = 30;
    gfx::Canvas c(8, 8, 0);
    DrawPatternInfo(c.info, 0, 0, 0, 256, BlitCopy, nullptr);
    EXPECT_EQ(c.At(1, 1), 0);  // no rows yet
    ASSERT_EQ(PatReleaseSurface(&s, 0), 1);
    DrawPatternInfo(c.info, 0, 0, 0, 256, BlitCopy, nullptr);
    EXPECT_EQ(c.At(1, 1), 30);
    EXPECT_EQ(c.At(0, 0), 0);  // the rest is transparent
    SurfaceInfo other;
    other.bits = c.pixels.data();
    // A surface whose bits do not belong to the pattern is refused.
    EXPECT_EQ(PatReleaseSurface(&other, 0), 0);
}

TEST_F(PixelsTest, CopiesHoldTheTransparentIndexAndFollowInPlaceChanges) {
    DarPattern p = gfx::Holes(6, 4, 3, 33);
    ASSERT_EQ(gfx::RegisterPatterns(0, {p}), 1);
    SurfaceInfo s;
    ASSERT_EQ(PatGetSurface(&s, 0), 1);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 6; ++x) EXPECT_EQ(*s.At(x, y), p.pixels[y * 6 + x]);

    // An opaque pattern with a stale copy gets a fresh one after an in-place change.
    SurfaceInfo a;
    ASSERT_EQ(PatAlloc(&a, 1, 3, 3, nullptr, 4, -1), 1);
    // Makes the copy before the pixel is changed. The surface of an opaque pattern points at
    // runData, so the write misses the copy and the release has to refresh it.
    ASSERT_EQ(PatPrepareScreenCopy(1), 1);
    *a.At(0, 0) = 50;
    ASSERT_EQ(PatReleaseSurface(&a, 1), 1);
    ASSERT_NE(g_patterns[1].pixels, nullptr);
    SurfaceInfo copy;
    ASSERT_EQ(SurfaceFromDib(&copy, g_patterns[1].header, g_patterns[1].pixels), 1);
    EXPECT_EQ(*copy.At(0, 0), 50);
}

// The colours of a pattern reallocated over itself are copied before it is freed.
TEST_F(PixelsTest, ReallocatingOverTheSourceOfTheColours) {
    SurfaceInfo s;
    auto pal = gfx::TestPalette();
    ASSERT_EQ(PatAlloc(&s, 0, 4, 4, pal.data(), 1, 1), 0);
    ASSERT_EQ(PatReleaseSurface(&s, 0), 1);
    // The palette pointer leads into the very pattern that is being replaced.
    EXPECT_EQ(PatAlloc(&s, 0, 6, 6, PatColours(g_patterns[0]), 2, -1), 0);
    EXPECT_EQ(0, std::memcmp(PatColours(g_patterns[0]), pal.data(), 1024));
    EXPECT_EQ(PatAlloc(&s, 0, 5, 5, nullptr, 2, -1), 0);  // null: the newest pattern is this one
    EXPECT_EQ(0, std::memcmp(PatColours(g_patterns[0]), pal.data(), 1024));
}

TEST_F(PixelsTest, RenderCopyScalesAndRefusesBlendingKinds) {
    DarPattern p = gfx::Holes(5, 3, 3, 0);
    p.hotX = 2;
    p.hotY = 1;
    ASSERT_EQ(gfx::RegisterPatterns(0, {p}), 1);
    PatDrawRecord r;
    r.pattern = 0;
    r.flags = kDrawScaleX;
    // Scales are in 256ths: 5 * 512 / 256 gives width 10, and hotX goes from 2 to 4. Only the x
    // flag is set, so height and hotY stay as they were.
    r.scaleX = 512;
    ASSERT_EQ(PatRenderCopy(1, r, 0), 1);
    const PatternEntry& e = g_patterns[1];
    EXPECT_EQ(e.width, 10);
    EXPECT_EQ(e.height, 3);
    EXPECT_EQ(e.hotX, 4);
    EXPECT_EQ(e.hotY, 1);
    // The copy shares the source's table by pointer.
    EXPECT_EQ(e.convTable, g_patterns[0].convTable);
    SurfaceInfo s;
    ASSERT_EQ(PatGetSurface(&s, 1), 1);
    // Each source column appears twice: columns 6 and 7 of the copy both come from column 3.
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 10; ++x) EXPECT_EQ(*s.At(x, y), p.pixels[y * 5 + x / 2]) << x << "," << y;
    r.flags = 1 << 2;
    EXPECT_EQ(PatRenderCopy(2, r, 0), -1);
    // Flags are cleared first, so this refusal can only come from source and target being the same
    // pattern.
    r.flags = 0;
    EXPECT_EQ(PatRenderCopy(0, r, 0), -1);  // a pattern cannot be copied over itself
}

TEST_F(PixelsTest, DrawingContextWritesIntoThePatternAndRebuildsIt) {
    ASSERT_EQ(PatCreate(0, 10, 10, 0, 0), 0);
    ASSERT_EQ(PatPrepareScreenCopy(0), 1);
    PatternDC dc;
    ASSERT_EQ(PatDCCreate(&dc), 1);
    // Returns the number selected before, -1 for none. Selecting -1 lets go of the pattern, and
    // only that rebuilds what the blitters draw.
    EXPECT_EQ(PatDCSelect(&dc, 0), -1);
    plat::SetPenColour(dc.dc, 9, 1);
    plat::MoveTo(dc.dc, 0, 5);
    // LineTo leaves out its end point, so x = 10 covers pixels 0 to 9, the full width.
    plat::LineTo(dc.dc, 10, 5);
    gfx::Canvas before(12, 12, 1);
    DrawPatternInfo(before.info, 0, 0, 0, 256, BlitCopy, nullptr);
    EXPECT_EQ(before.At(3, 5), 1);  // not rebuilt yet: still transparent
    EXPECT_EQ(PatDCSelect(&dc, -1), 0);
    gfx::Canvas after(12, 12, 1);
    DrawPatternInfo(after.info, 0, 0, 0, 256, BlitCopy, nullptr);
    for (int x = 0; x < 10; ++x) EXPECT_EQ(after.At(x, 5), 9) << x;
    EXPECT_EQ(after.At(3, 4), 1);
    EXPECT_EQ(PatDCSelect(&dc, 7), -1);  // no such pattern
    PatDCDelete(&dc);
}

TEST_F(PixelsTest, DibDescriptions) {
    // A bitmap info header in little-endian order: FE FF FF FF is a height of -2, and byte 14
    // holds the bits per pixel.
    uint8_t header[40] = {40};
    header[4] = 5;     // width
    header[8] = 0xFE;  // height -2: top-down
    header[9] = header[10] = header[11] = 0xFF;
    header[14] = 8;
    uint8_t bits[16];
    SurfaceInfo s;
    ASSERT_EQ(SurfaceFromDib(&s, header, bits), 1);
    EXPECT_EQ(s.height, 2);
    // Rows are padded to a multiple of 4 bytes, so a width of 5 takes 8.
    EXPECT_EQ(s.pitch, 8);
    EXPECT_EQ(s.offset, 0);
    header[8] = 2;
    header[9] = header[10] = header[11] = 0;
    ASSERT_EQ(SurfaceFromDib(&s, header, bits), 1);
    // With a positive height the bottom row comes first in memory. The top row then starts at (2 -
    // 1) * 8 = 8, and each step down goes back 8 bytes.
    EXPECT_EQ(s.pitch, -8);
    EXPECT_EQ(s.offset, 8);
    // Only the depth changes here, so the refusal is due to the 4 bits per pixel.
    header[14] = 4;
    EXPECT_EQ(SurfaceFromDib(&s, header, bits), 0);
}

}  // namespace

/*
 * Covers the life of an Orlix surface and the drawing done straight on its pixels: initialising,
 * sizing, clearing, filling, copying and ending. A surface is initialised, then sized, and only
 * then has pixels to paint or read, which the helpers do through a SurfaceInfo description
 * followed by an unlock. Initialising also raises a shared use count and picks the back end, so
 * each test has to leave both as it found them.
 */
#include <gtest/gtest.h>

#include <vector>

#include "orlix/display_mode.h"
#include "orlix/display_mode_internal.h"
#include "orlix/orlix.h"
#include "orlix/orlix_internal.h"
#include "platform/message_box.h"

namespace {

// Needs a surface that already has a size. The values wrap at 256, so pixel (30, 10) holds 340 -
// 256 = 84.
void Paint(Orlix::ORLIX& s) {
    SurfaceInfo info;
    ASSERT_TRUE(GetSurfaceInfo(&info, &s));
    for (int y = 0; y < s.height; ++y)
        for (int x = 0; x < s.width; ++x) *info.At(x, y) = static_cast<uint8_t>(x * 7 + y * 13);
    g_screenOps.Unlock(&s);
}

// Asks for the description anew on each read, so it stays right after a resize has changed the
// pitch and the place of the top row.
uint8_t PixelAt(Orlix::ORLIX& s, int x, int y) {
    SurfaceInfo info;
    GetSurfaceInfo(&info, &s);
    uint8_t v = *info.At(x, y);
    g_screenOps.Unlock(&s);
    return v;
}

TEST(Surface, RecordStartsZeroedAndEndsItself) {
    Orlix::ORLIX s;
    EXPECT_EQ(s.self, nullptr);
    EXPECT_EQ(s.bits, nullptr);
    EXPECT_EQ(s.width, 0);
    EXPECT_EQ(s.colours[255].blue, 0);
    {
        Orlix::ORLIX scoped;
        OrlixInit(&scoped);
        // The count is 1 only while the inner record lives, which also shows that no earlier test
        // left a surface open.
        EXPECT_EQ(g_orlixUseCount, 1);
    }
    // The destructor ended it: the library is unloaded again.
    EXPECT_EQ(g_orlixUseCount, 0);
    EXPECT_EQ(g_backEnd, kBackEndPlainDib);
}

TEST(Surface, GeometryOfTheBackEnds) {
    struct Case {
        bool dibSection;
        int width, height;
        uint8_t backEnd;
        int rowBytes;
    };
    // Rows are rounded up to a multiple of 4 bytes: 3 pixels take 4 and 241 take 244. They are
    // stored bottom row first, so the step down is negative and the top row comes last in memory,
    // at 4 * 244 = 976 for the 241 by 5 case.
    const Case cases[] = {
        {true, 240, 240, kBackEndDibSection, 240},
        {true, 3, 2, kBackEndDibSection, 4},
        {false, 240, 240, kBackEndPlainDib, 240},
        {false, 241, 5, kBackEndPlainDib, 244},
    };
    for (const Case& c : cases) {
        // Must be set before OrlixInit, which picks the back end.
        g_systemPieces.dibSection = c.dibSection;
        Orlix::ORLIX s;
        OrlixInit(&s);
        EXPECT_EQ(g_backEnd, c.backEnd);
        OrlixSize(&s, c.width, c.height, -1, nullptr);
        EXPECT_EQ(s.rowBytes, c.rowBytes);
        EXPECT_EQ(s.heightSign, 1);
        EXPECT_EQ(s.rowStep, -c.rowBytes);
        EXPECT_EQ(s.topOffset, (c.height - 1) * c.rowBytes);
        EXPECT_EQ(s.clip.right, c.width);
        EXPECT_EQ(s.clip.bottom, c.height);
        SurfaceInfo info;
        ASSERT_EQ(GetSurfaceInfo(&info, &s), 1);
        EXPECT_EQ(info.width, c.width);
        EXPECT_EQ(info.pitch, -c.rowBytes);
        EXPECT_EQ(info.offset, s.topOffset);
        EXPECT_EQ(info.bytesPerPixel, 1);
        g_screenOps.Unlock(&s);
        OrlixEnd(&s);
    }
    // There is no fixture here to restore the global, so the test does it for those that follow.
    g_systemPieces.dibSection = true;
}

TEST(Surface, InitTwiceOnlyFillsAMissingWindow) {
    Orlix::ORLIX s;
    OrlixInit(&s);
    OrlixSize(&s, 16, 16, -1, nullptr);
    s.zoom = 2;
    auto fake = reinterpret_cast<plat::Hwnd>(0x10);
    // A second initialisation fills in the missing window and keeps the rest: zoom and size
    // survive, and the use count isn't raised again. A further handle is then ignored, because one
    // is already set.
    OrlixInitEx(&s, fake);
    EXPECT_EQ(s.hwnd, fake);
    EXPECT_EQ(s.zoom, 2);
    EXPECT_EQ(s.width, 16);
    EXPECT_EQ(g_orlixUseCount, 1);
    OrlixInitEx(&s, reinterpret_cast<plat::Hwnd>(0x20));
    EXPECT_EQ(s.hwnd, fake);
    // The handle is invented, so it is taken out before OrlixEnd could use it.
    s.hwnd = nullptr;
    OrlixEnd(&s);
}

TEST(Surface, UninitialisedSurfacesAreReported) {
    plat::ClearMessageBoxLog();
    Orlix::ORLIX s;
    OrlixEnd(&s);
    OrlixSize(&s, 10, 10, -1, nullptr);
    // A null surface is reported as well, which makes the third message.
    OrlixEnd(nullptr);
    ASSERT_EQ(plat::MessageBoxLog().size(), 3u);
    // A search from the end limited to position 0 succeeds only if the text starts with these
    // words.
    EXPECT_EQ(plat::MessageBoxLog()[0].text.rfind("OrlixEnd: OrlixInit", 0), 0u);
    EXPECT_EQ(plat::MessageBoxLog()[1].text.rfind("OrlixSize: OrlixInit", 0), 0u);
    EXPECT_EQ(s.bits, nullptr);
}

TEST(Surface, ClearAndFillRespectTheClip) {
    Orlix::ORLIX s;
    OrlixInit(&s);
    OrlixSize(&s, 20, 10, -1, nullptr);
    OrlixClear(&s, 9);
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 20; ++x) ASSERT_EQ(PixelAt(s, x, y), 9);
    struct Case {
        plat::Rect rect;
        int result;
        plat::Rect filled;  // what really changed
    };
    // Right and bottom edges are exclusive. Rectangles partly outside are cut to the 20 by 10
    // surface; an empty one, or one wholly outside, returns 0 and changes nothing.
    const Case cases[] = {
        {{2, 3, 5, 6}, 1, {2, 3, 5, 6}},       {{-5, -5, 2, 2}, 1, {0, 0, 2, 2}},
        {{18, 8, 40, 40}, 1, {18, 8, 20, 10}}, {{5, 5, 5, 9}, 0, {0, 0, 0, 0}},
        {{30, 0, 40, 5}, 0, {0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        OrlixClear(&s, 0);
        EXPECT_EQ(OrlixFillRect(&s, &c.rect, 4), c.result);
        for (int y = 0; y < 10; ++y) {
            for (int x = 0; x < 20; ++x) {
                bool inside =
                    x >= c.filled.left && x < c.filled.right && y >= c.filled.top && y < c.filled.bottom;
                ASSERT_EQ(PixelAt(s, x, y), inside ? 4 : 0) << x << "," << y;
            }
        }
    }
    // The same on a described surface, clipped by its record's own clip.
    SurfaceInfo info;
    GetSurfaceInfo(&info, &s);
    // Narrows the clip in the description only. The rectangle covers columns 0 to 11, so just 10
    // and 11 are filled.
    info.clipLeft = 10;
    plat::Rect r{0, 0, 12, 1};
    OrlixClear(&s, 0);
    EXPECT_EQ(SurfaceFillRect(&info, &r, 6), 1);
    g_screenOps.Unlock(&s);
    EXPECT_EQ(PixelAt(s, 9, 0), 0);
    EXPECT_EQ(PixelAt(s, 10, 0), 6);
    EXPECT_EQ(PixelAt(s, 11, 0), 6);
    EXPECT_EQ(PixelAt(s, 12, 0), 0);
    OrlixEnd(&s);
}

TEST(Surface, ResizingTheSectionKeepsTheTopLeftPicture) {
    Orlix::ORLIX s;
    OrlixInit(&s);
    OrlixSize(&s, 240, 240, -1, nullptr);
    Paint(s);
    s.colours[20] = {1, 2, 3, 0};
    OrlixSize(&s, 0, 0, -1, nullptr);  // same size: the section is made again, the picture kept
    for (int y = 0; y < 240; y += 7)
        for (int x = 0; x < 240; x += 5) ASSERT_EQ(PixelAt(s, x, y), uint8_t(x * 7 + y * 13));
    // The top row is stored last, so it moves from offset 239 * 240 = 57360 to 255 * 320 = 81600.
    // The picture survives only if it is copied row by row, not as one block of memory.
    OrlixSize(&s, 320, 256, -1, nullptr);
    EXPECT_EQ(s.width, 320);
    EXPECT_EQ(s.clip.bottom, 256);
    for (int y = 0; y < 240; y += 3)
        for (int x = 0; x < 240; x += 3) ASSERT_EQ(PixelAt(s, x, y), uint8_t(x * 7 + y * 13));
    // Shrinking cuts the right side and the bottom and keeps the top left corner.
    OrlixSize(&s, 100, 50, -1, nullptr);
    for (int y = 0; y < 50; ++y)
        for (int x = 0; x < 100; ++x) ASSERT_EQ(PixelAt(s, x, y), uint8_t(x * 7 + y * 13));
    OrlixEnd(&s);
}

TEST(Surface, CopyBetweenDescribedSurfaces) {
    Orlix::ORLIX a, b;
    OrlixInit(&a);
    OrlixInit(&b);
    OrlixSize(&a, 16, 16, -1, nullptr);
    OrlixSize(&b, 16, 16, -1, nullptr);
    Paint(a);
    OrlixClear(&b, 0);
    SurfaceInfo ia, ib;
    GetSurfaceInfo(&ia, &a);
    GetSurfaceInfo(&ib, &b);
    // Copies 4 by 5 pixels from (6, 7) to (2, 3), so inside the block each source pixel is 4
    // further right and 4 further down.
    SurfaceCopy(ib, 2, 3, 4, 5, ia, 6, 7);
    for (int y = 0; y < 16; ++y) {
        for (int x = 0; x < 16; ++x) {
            bool in = x >= 2 && x < 6 && y >= 3 && y < 8;
            ASSERT_EQ(*ib.At(x, y), in ? *ia.At(x + 4, y + 4) : 0);
        }
    }
    OrlixBlt(&b, 0, 0, 2, 2, &a, 10, 11);
    // The copied block starts at (10, 11) in the source, so target pixel (1, 1) must match source
    // pixel (11, 12).
    EXPECT_EQ(*ib.At(1, 1), *ia.At(11, 12));
    OrlixEnd(&a);
    OrlixEnd(&b);
}

}  // namespace

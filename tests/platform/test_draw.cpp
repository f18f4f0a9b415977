/*
 * Draws into small 8-bit memory bitmaps and into real windows, then checks exact pixels, palettes,
 * display modes and change tracking. The pixel tests draw through a Canvas, whose DC writes into a
 * vector that the test reads straight back. The window tests each register a class of their own,
 * create a window and put it in an exclusive mode at some point. They restore the mode before they
 * destroy the window, and unregister the class last.
 */
#include <gtest/gtest.h>

#include <set>
#include <utility>
#include <vector>

#include "platform/display.h"
#include "platform/window.h"
#include "platform/window_internal.h"

namespace {

// The DC draws through the pointer taken in the constructor, so pixels has to keep its first size
// for as long as the DC lives.
struct Canvas {
    Canvas(int w, int h) : pixels(size_t(w) * h, 0), width(w), height(h) {
        // The pitch is the width, with no padding between rows, which is what lets At index by y *
        // width + x.
        dc = plat::CreateMemoryDC({pixels.data(), w, h, w}, nullptr);
    }
    ~Canvas() { plat::DeleteDC(dc); }
    uint8_t At(int x, int y) const { return pixels[size_t(y) * width + x]; }
    // Index 0 counts as blank, so a test has to draw with a nonzero colour for its pixels to show
    // up here.
    std::set<std::pair<int, int>> Inked() const {
        std::set<std::pair<int, int>> s;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                if (At(x, y)) s.insert({x, y});
        return s;
    }
    std::vector<uint8_t> pixels;
    int width, height;
    plat::Dc dc;
};

TEST(Draw, LinesLeaveOutTheirEndPoint) {
    struct Case {
        int x0, y0, x1, y1;
        size_t count;
    };
    // The count is the longer of the two distances: {1, 1, 12, 5} spans 11 by 4 and inks 11
    // pixels, one a column. The direction makes no difference, and a line to its own start inks
    // nothing.
    const Case cases[] = {{2, 2, 10, 2, 8}, {10, 2, 2, 2, 8}, {3, 3, 3, 12, 9}, {0, 0, 7, 7, 7},
                          {7, 0, 0, 7, 7},  {5, 5, 5, 5, 0},  {1, 1, 12, 5, 11}};
    for (const Case& c : cases) {
        Canvas cv(16, 16);
        plat::SetPenColour(cv.dc, 9, 1);
        plat::MoveTo(cv.dc, c.x0, c.y0);
        plat::LineTo(cv.dc, c.x1, c.y1);
        auto inked = cv.Inked();
        EXPECT_EQ(inked.size(), c.count) << c.x0 << "," << c.y0 << " -> " << c.x1 << "," << c.y1;
        EXPECT_FALSE(inked.count({c.x1, c.y1}));
        if (c.count) {
            EXPECT_TRUE(inked.count({c.x0, c.y0}));
            EXPECT_EQ(cv.At(c.x0, c.y0), 9);
        }
    }
    // Joined segments draw every corner exactly once, and lines off the canvas are cut.
    Canvas cv(16, 16);
    plat::SetPenColour(cv.dc, 1, 1);
    plat::MoveTo(cv.dc, 2, 2);
    plat::LineTo(cv.dc, 8, 2);
    plat::LineTo(cv.dc, 8, 8);
    plat::LineTo(cv.dc, 2, 8);
    plat::LineTo(cv.dc, 2, 2);
    // Each side inks 6 pixels, its start but not its end, and LineTo leaves the position at the
    // end for the next side: 4 * 6 = 24. A corner missed would give fewer.
    EXPECT_EQ(cv.Inked().size(), 24u);
    plat::MoveTo(cv.dc, -50, 4);
    plat::LineTo(cv.dc, 60, 4);
    EXPECT_EQ(cv.At(15, 4), 1);
}

TEST(Draw, BoxAndEllipseOutlinesStayInTheirBox) {
    Canvas box(20, 20);
    plat::SetPenColour(box.dc, 3, 1);
    plat::FrameBox(box.dc, 2, 3, 8, 7);
    auto inked = box.Inked();
    // Right and bottom are exclusive: the box covers x 2 to 7 and y 3 to 6. Two rows of 6 and the
    // 2 remaining pixels of each side make 16.
    EXPECT_EQ(inked.size(), 2u * 6 + 2u * 2);
    EXPECT_TRUE(inked.count({7, 6}));
    EXPECT_FALSE(inked.count({8, 7}));

    struct Case {
        int l, t, r, b;
    };
    // The shapes cover an odd size, a flat one, a narrow one and a single pixel.
    for (const Case c : {Case{0, 0, 11, 11}, Case{2, 3, 18, 9}, Case{4, 4, 8, 20}, Case{5, 5, 6, 6}}) {
        Canvas cv(24, 24);
        plat::SetPenColour(cv.dc, 2, 1);
        plat::EllipseOutline(cv.dc, c.l, c.t, c.r, c.b);
        auto pts = cv.Inked();
        ASSERT_FALSE(pts.empty());
        // Start values beyond the 24 by 24 canvas, so the first inked pixel replaces all four.
        int minX = 99, maxX = -1, minY = 99, maxY = -1;
        for (auto [x, y] : pts) {
            minX = std::min(minX, x), maxX = std::max(maxX, x), minY = std::min(minY, y),
            maxY = std::max(maxY, y);
            // Symmetric about the box centre.
            EXPECT_TRUE(pts.count({c.l + c.r - 1 - x, y})) << x << "," << y;
            // Both mirrors use exclusive edges: in {2, 3, 18, 9} column x pairs with 19 - x, so 2
            // pairs with 17, and row y with 11 - y.
            EXPECT_TRUE(pts.count({x, c.t + c.b - 1 - y})) << x << "," << y;
        }
        EXPECT_EQ(minX, c.l);
        EXPECT_EQ(maxX, c.r - 1);
        EXPECT_EQ(minY, c.t);
        EXPECT_EQ(maxY, c.b - 1);
        // An outline: the centre is left empty for anything wider than a few pixels.
        if (c.r - c.l > 4 && c.b - c.t > 4) {
            EXPECT_EQ(cv.At((c.l + c.r) / 2, (c.t + c.b) / 2), 0);
        }
    }
}

TEST(Draw, StretchCopiesByNearestPixel) {
    std::vector<uint8_t> src(4 * 2);
    for (int i = 0; i < 8; ++i) src[i] = uint8_t(i + 1);
    plat::PixelArea area{src.data(), 4, 2, 4};
    Canvas cv(8, 4);
    plat::StretchArea(cv.dc, 0, 0, 8, 4, area, nullptr, 0, 0, 4, 2);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 8; ++x) ASSERT_EQ(cv.At(x, y), src[(y / 2) * 4 + x / 2]);
    Canvas half(2, 1);
    plat::StretchArea(half.dc, 0, 0, 2, 1, area, nullptr, 0, 0, 4, 2);
    // Halving takes one source pixel for each target pixel and blends nothing: columns 0 and 2 of
    // the top row, 1 and 3.
    EXPECT_EQ(half.At(0, 0), 1);
    EXPECT_EQ(half.At(1, 0), 3);
    // Bottom-up sources (negative pitch) and parts outside either side.
    plat::PixelArea flipped{src.data() + 4, 4, 2, -4};
    Canvas cut(3, 3);
    // The flipped source reads 5 6 7 8 and then 1 2 3 4. Target column -1 is cut off without
    // shifting the rest, so canvas column 0 shows source column 1: 6 above 2. Row 0 lies above the
    // copy and stays blank.
    plat::StretchArea(cut.dc, -1, 1, 4, 2, flipped, nullptr, 0, 0, 4, 2);
    EXPECT_EQ(cut.At(0, 1), 6);
    EXPECT_EQ(cut.At(0, 2), 2);
    EXPECT_EQ(cut.At(0, 0), 0);
}

TEST(Draw, PalettesAndNearestColour) {
    plat::Rgb colours[4] = {{0, 0, 0}, {250, 0, 0}, {0, 250, 0}, {255, 255, 255}};
    // In each query the expected entry is at least as close as any other in every channel, so the
    // answers don't hang on how the channels are weighted.
    EXPECT_EQ(plat::NearestPaletteIndex(colours, 4, {200, 30, 20}), 1);
    EXPECT_EQ(plat::NearestPaletteIndex(colours, 4, {10, 10, 10}), 0);
    EXPECT_EQ(plat::NearestPaletteIndex(colours, 4, {255, 255, 255}), 3);
    const plat::Rgb* st = plat::StaticColours();
    EXPECT_EQ(st[0].r + st[0].g + st[0].b, 0);
    // The bitwise and is 255 only when all three channels are 255, so this entry is full white.
    EXPECT_EQ(st[19].r & st[19].g & st[19].b, 255);
    plat::Rgb sys[256];
    plat::GetSystemPaletteEntries(0, 256, sys);
    // Entry 249 is the fourth of the last ten, which is static colour 10 + 3 = 13.
    EXPECT_EQ(sys[249].r, st[13].r);  // 246-255 are the last ten

    ASSERT_TRUE(plat::RegisterClass("PaletteTest", plat::DefWindowProc, 4));
    plat::Hwnd h = plat::CreateWindow("PaletteTest", "", 0, 0, 0, 8, 8, nullptr);
    plat::Rgb entries[256] = {};
    entries[5] = {1, 2, 3};
    entries[6] = {4, 5, 6};
    plat::Palette p = plat::CreatePalette(entries);
    plat::Dc dc = plat::GetDC(h);
    plat::SelectPalette(dc, p, false);
    // The result counts changed entries: two for the two colours filled in above, then none when
    // the same palette is realised again.
    EXPECT_EQ(plat::RealizePalette(dc), 2);
    EXPECT_EQ(plat::RealizePalette(dc), 0);
    plat::Rgb shown[256];
    plat::GetScreenPalette(h, shown);
    EXPECT_EQ(shown[6].g, 5);
    // In an exclusive mode only the mode's own palette reaches the display.
    ASSERT_TRUE(plat::SetDisplayMode(h, 640, 480, 8));
    plat::Rgb mode[256] = {};
    mode[6] = {7, 8, 9};
    plat::SetScreenPalette(h, mode);
    // The DC still has its palette selected, yet realising it changes nothing: entry 6 keeps the
    // mode's green of 8, not the 5 from before.
    EXPECT_EQ(plat::RealizePalette(dc), 0);
    plat::GetScreenPalette(h, shown);
    EXPECT_EQ(shown[6].g, 8);
    plat::RestoreDisplayMode(h);
    plat::ReleaseDC(h, dc);
    plat::DeletePalette(p);
    plat::DestroyWindow(h);
    plat::UnregisterClass("PaletteTest");
}

TEST(Display, ModeListAndModeChanges) {
    auto modes = plat::EnumDisplayModes();
    std::set<std::pair<int, int>> sizes;
    for (const auto& m : modes) {
        EXPECT_EQ(m.bitsPerPixel, 8);
        sizes.insert({m.width, m.height});
    }
    // These sizes must be among the modes; the list may hold others too.
    for (auto s : {std::pair{320, 240}, {640, 400}, {640, 480}, {800, 600}, {1024, 768}})
        EXPECT_TRUE(sizes.count(s));
    ASSERT_TRUE(plat::RegisterClass("ModeTest", plat::DefWindowProc, 4));
    plat::Hwnd h = plat::CreateWindow("ModeTest", "", 0, 0, 0, 240, 240, nullptr);
    // A mode has to match exactly: 641 is not rounded to 640, and another colour depth is refused
    // even at a known size.
    EXPECT_FALSE(plat::SetDisplayMode(h, 641, 480, 8));
    EXPECT_FALSE(plat::SetDisplayMode(h, 640, 480, 16));
    ASSERT_TRUE(plat::SetDisplayMode(h, 640, 480, 8));
    EXPECT_EQ(plat::LockScreen(h).width, 640);
    plat::RestoreDisplayMode(h);
    // Leaving the mode gives the window a screen of its own size again.
    EXPECT_EQ(plat::LockScreen(h).width, 240);
    plat::DestroyWindow(h);
    plat::UnregisterClass("ModeTest");
}

TEST(Display, ScreenKnowsWholeNumberEnlargementsOfWhatItShows) {
    // What a back end with its own copy of the screen needs: whether only an enlarged picture
    // changed (it can take that from one pixel a block), or anything else too.
    ASSERT_TRUE(plat::RegisterClass("ZoomTest", plat::DefWindowProc, 4));
    plat::Hwnd h = plat::CreateWindow("ZoomTest", "", 0, 0, 0, 240, 240, nullptr);
    ASSERT_TRUE(plat::SetDisplayMode(h, 640, 480, 8));
    // A reference, not a copy: the changedAll cleared below is the same flag that the drawing
    // calls set.
    plat::Screen& screen = plat::LookUp(h)->screen;
    std::vector<uint8_t> source(240 * 240, 7);
    const plat::PixelArea area{source.data(), 240, 240, 240};
    plat::Dc dc = plat::GetDC(h);
    // Position, source size and the factor for each axis: 240 doubled is 480, placed at x 80 to
    // 559 of the 640 columns.
    const plat::ZoomedPicture doubled{80, 0, 240, 240, 2, 2};

    plat::StretchArea(dc, 80, 0, 480, 480, area, nullptr, 0, 0, 240, 240);
    EXPECT_TRUE(screen.zoomed == doubled);
    EXPECT_TRUE(screen.changedAll) << "a new picture";
    // The bottom right pixel of the enlarged picture, (559, 479), so the copy reached its far
    // corner.
    EXPECT_EQ(screen.pixels[479 * 640 + 559], 7);
    screen.changedAll = false;  // as a back end does once it has taken everything
    plat::StretchArea(dc, 80, 0, 480, 480, area, nullptr, 0, 0, 240, 240);
    EXPECT_TRUE(screen.zoomed == doubled);
    EXPECT_FALSE(screen.changedAll) << "only the picture changed";

    plat::Rgb colours[256] = {};
    plat::GetScreenPalette(h, colours);
    plat::SetScreenPalette(h, colours);
    EXPECT_FALSE(screen.changedAll) << "the same palette again";
    // A single new colour can alter pixels anywhere on the screen, so everything counts as
    // changed, while the record of the enlarged picture still holds.
    colours[7] = {1, 2, 3};
    plat::SetScreenPalette(h, colours);
    EXPECT_TRUE(screen.changedAll);
    EXPECT_TRUE(screen.zoomed == doubled);

    struct Copy {
        int dx, dy, dw, dh, sx, sy, sw, sh;
        const char* what;
    };
    // Each copy breaks one condition for tracking: 360 / 240 is no whole number, the width is
    // negative, 300 + 480 passes column 640, and 10 + 240 passes the source's 240 columns.
    const Copy untracked[] = {
        {80, 0, 360, 360, 0, 0, 240, 240, "by one and a half"},
        {560, 0, -480, 480, 0, 0, 240, 240, "mirrored"},
        {300, 0, 480, 480, 0, 0, 240, 240, "partly off the screen"},
        {80, 0, 480, 480, 10, 0, 240, 240, "partly off the source"},
    };
    for (const Copy& c : untracked) {
        // Every round starts from a tracked picture with the flag cleared, so both results below
        // come from the copy under test.
        plat::StretchArea(dc, 80, 0, 480, 480, area, nullptr, 0, 0, 240, 240);
        screen.changedAll = false;
        plat::StretchArea(dc, c.dx, c.dy, c.dw, c.dh, area, nullptr, c.sx, c.sy, c.sw, c.sh);
        // A width of 0 means that no enlarged picture is on record.
        EXPECT_EQ(screen.zoomed.width, 0) << c.what;
        EXPECT_TRUE(screen.changedAll) << c.what;
    }
    // Tracked once more, otherwise the width of 0 checked below could be left over from the last
    // copy above.
    plat::StretchArea(dc, 80, 0, 480, 480, area, nullptr, 0, 0, 240, 240);
    plat::LockScreen(h);  // its holder may write anywhere
    EXPECT_EQ(screen.zoomed.width, 0);
    EXPECT_TRUE(screen.changedAll);
    plat::RestoreDisplayMode(h);
    plat::DestroyWindow(h);
    plat::UnregisterClass("ZoomTest");
}

}  // namespace

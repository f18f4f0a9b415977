/*
 * Checks that an Orlix buffer reaches a headless window, and the clipboard, with the right pixels
 * and colours. The fixture makes a 480 by 480 window and a 240 by 240 surface filled with a
 * computed pattern, so a test can work out the value expected at a position without a stored
 * picture. A test changes origin, view, zoom or back end, presents through a window context, then
 * reads the captured frame or the context's own pixels. The choice of back end is global state, so
 * the teardown puts it back for later tests.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <vector>

#include "orlix/app.h"
#include "orlix/display_mode.h"
#include "orlix/display_mode_internal.h"
#include "orlix/orlix.h"
#include "orlix/orlix_internal.h"
#include "platform/headless/headless.h"
#include "platform/system.h"
#include "platform/window.h"
#include "tests/support/temp_files.h"

namespace {

plat::LResult Proc(plat::Hwnd h, uint32_t m, plat::WParam w, plat::LParam l) {
    return plat::DefWindowProc(h, m, w, l);
}

class PresentTest : public ::testing::Test {
protected:
    void SetUp() override {
        plat::RegisterClass("PresentTest", Proc, 8);
        hwnd = plat::CreateWindow("PresentTest", "", plat::kWsVisible, 0, 0, 480, 480, nullptr);
        OrlixInitEx(&s, hwnd);
        for (int i = 0; i < 256; ++i) s.colours[i] = {uint8_t(i), uint8_t(255 - i), uint8_t(i / 2), 0};
        s.colours[255].blue = 1;  // keep these colours: no identity palette
        OrlixSize(&s, 240, 240, -1, nullptr);
        SurfaceInfo info;
        GetSurfaceInfo(&info, &s);
        for (int y = 0; y < 240; ++y)
            for (int x = 0; x < 240; ++x) *info.At(x, y) = Pattern(x, y);
        // Pairs with the GetSurfaceInfo call above, which gave access to the pixels; it comes
        // after the last write through info.
        g_screenOps.Unlock(&s);
    }
    void TearDown() override {
        OrlixEnd(&s);
        // One test destroys the window itself, so the handle may already be dead here.
        if (plat::IsWindow(hwnd)) plat::DestroyWindow(hwnd);
        plat::UnregisterClass("PresentTest");
        // The plain DIB test switches a system piece off in this global. Without the reset, later
        // tests would start on the wrong back end.
        g_systemPieces = OrlixSystemPieces{};
    }
    // Within one row the 240 values all differ, because 3 is odd and 240 is below 256, so a
    // sideways shift of the picture is caught. Pattern(1, 0) is 3, and Pattern(0, 8) is 40 ^ 2 =
    // 42.
    static uint8_t Pattern(int x, int y) { return static_cast<uint8_t>((x * 3 + y * 5) ^ (y >> 2)); }
    // Presents through the window's context and returns the captured frame.
    const plat::headless::Frame& PresentFrame(int x = 0, int y = 0) {
        plat::Dc dc = plat::GetDC(hwnd);
        OrlixPresent(&s, dc, x, y);
        // The context is released before the frame is fetched, so the frame returned includes this
        // present. The result is a reference to the back end's last frame, so take what you need
        // from it before presenting again.
        plat::ReleaseDC(hwnd, dc);
        return plat::headless::LastFrame();
    }
    plat::Hwnd hwnd = nullptr;
    Orlix::ORLIX s;
};

TEST_F(PresentTest, WindowedPresentCopiesPixelsAndColours) {
    uint64_t before = plat::headless::FrameCount();
    const auto& f = PresentFrame();
    // One present must give exactly one frame, neither none nor one for each piece drawn.
    EXPECT_EQ(plat::headless::FrameCount(), before + 1);
    ASSERT_EQ(f.width, 480);
    for (int y = 0; y < 240; y += 3)
        for (int x = 0; x < 240; x += 3) ASSERT_EQ(f.At(x, y), Pattern(x, y));
    EXPECT_EQ(f.palette[10].r, s.colours[10].red);
    EXPECT_EQ(f.palette[10].g, s.colours[10].green);
    EXPECT_EQ(f.palette[10].b, s.colours[10].blue);
}

TEST_F(PresentTest, ViewWrapsAroundTheBufferInFourPieces) {
    struct Case {
        int ox, oy, vw, vh;
    };
    // The origins cover a negative value, none at all, values many buffers away, the last pixel,
    // and whole multiples of the size. The 300 by 260 view is larger than the buffer and so has to
    // repeat it.
    const Case cases[] = {{100, -20, 240, 240}, {0, 0, 240, 240}, {-1000, 5000, 240, 240},
                          {239, 239, 100, 50},  {0, 0, 300, 260}, {-240, 480, 240, 240}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.ox << "," << c.oy);
        s.originX = c.ox;
        s.originY = c.oy;
        s.viewWidth = c.vw;
        s.viewHeight = c.vh;
        plat::Dc dc = plat::GetDC(hwnd);
        plat::PixelArea screen = plat::DCArea(dc);
        // Clears the window so that pixels left by the previous case can't satisfy this one.
        for (int i = 0; i < screen.width * screen.height; ++i) screen.top[i] = 0;
        plat::ReleaseDC(hwnd, dc);
        const auto& f = PresentFrame();
        // The remainder in C++ keeps the sign of the dividend, so 240 is added and the remainder
        // taken again. For -1000 this gives -40, then 200; 5000 also gives 200, and -20 gives 220.
        int ox = ((c.ox % 240) + 240) % 240, oy = ((c.oy % 240) + 240) % 240;
        for (int y = 0; y < c.vh; y += 2) {
            for (int x = 0; x < c.vw; x += 2) {
                // A view larger than the buffer repeats it at most once in each direction.
                int bx = (x + ox) % 240, by = (y + oy) % 240;
                if (x + ox >= 480 || y + oy >= 480) continue;
                ASSERT_EQ(f.At(x, y), Pattern(bx, by)) << x << "," << y;
            }
        }
    }
}

TEST_F(PresentTest, ZoomScalesThePresent) {
    struct Case {
        int zoom;
        int shownW;
    };
    // Zoom 0 means half size, so 240 pixels show as 120. Zooms 1 and 2 show 240 and 480.
    for (const Case c : {Case{0, 120}, Case{1, 240}, Case{2, 480}}) {
        s.zoom = c.zoom;
        plat::Dc dc = plat::GetDC(hwnd);
        plat::PixelArea screen = plat::DCArea(dc);
        // A marker value, so that pixels outside the scaled picture can be told from drawn ones.
        for (int i = 0; i < screen.width * screen.height; ++i) screen.top[i] = 0xEE;
        plat::ReleaseDC(hwnd, dc);
        const auto& f = PresentFrame();
        for (int y = 0; y < c.shownW; y += 5) {
            for (int x = 0; x < c.shownW; x += 5) {
                // Maps a window pixel back to the buffer. Window column 5 shows buffer column 10
                // at zoom 0, column 5 at zoom 1 and column 2 at zoom 2.
                int sx = c.zoom == 0 ? x * 2 : x / c.zoom, sy = c.zoom == 0 ? y * 2 : y / c.zoom;
                ASSERT_EQ(f.At(x, y), Pattern(sx, sy)) << c.zoom;
            }
        }
        // At zoom 2 the picture fills the whole window, so there is no column beyond it to look
        // at.
        if (c.shownW < 480) {
            EXPECT_EQ(f.At(c.shownW + 1, 0), 0xEE);
        }
    }
}

TEST_F(PresentTest, PlainDibPresentTakesTheRightRows) {
    // The back end is picked during initialisation, so the surface has to be ended, the piece
    // switched off and the surface initialised again. The buffer must then be sized and painted
    // anew.
    OrlixEnd(&s);
    g_systemPieces.dibSection = false;
    OrlixInitEx(&s, hwnd);
    ASSERT_EQ(g_backEnd, kBackEndPlainDib);
    OrlixSize(&s, 240, 240, -1, nullptr);
    SurfaceInfo info;
    GetSurfaceInfo(&info, &s);
    for (int y = 0; y < 240; ++y)
        for (int x = 0; x < 240; ++x) *info.At(x, y) = Pattern(x, y);
    plat::Dc dc = plat::GetDC(hwnd);
    struct Case {
        int x, y, w, h, sx, sy;
    };
    // A small block from inside the buffer, the buffer's last row alone, and one column over the
    // full height. Counting rows from the wrong end would show in each of them.
    for (const Case c : {Case{0, 0, 10, 5, 3, 7}, Case{20, 30, 240, 1, 0, 239}, Case{0, 0, 1, 240, 0, 0}}) {
        OrlixPresentRect(dc, c.x, c.y, c.w, c.h, &s, c.sx, c.sy);
        plat::PixelArea screen = plat::DCArea(dc);
        for (int y = 0; y < c.h; ++y) {
            for (int x = 0; x < c.w; ++x) {
                // Reads the context's pixels directly while it is still held, so no captured frame
                // is involved.
                ASSERT_EQ(screen.top[(c.y + y) * screen.pitch + c.x + x], Pattern(c.sx + x, c.sy + y));
            }
        }
    }
    plat::ReleaseDC(hwnd, dc);
}

TEST_F(PresentTest, NothingIsPresentedWithoutABufferOrAfterTheWindowIsGone) {
    Orlix::ORLIX empty;
    OrlixInitEx(&empty, hwnd);
    empty.originX = 5;  // would divide by the zero size
    plat::Dc dc = plat::GetDC(hwnd);
    plat::ReleaseDC(hwnd, dc);  // shows what creation left
    // Taken after the release above, so a frame caused by creating the window isn't counted. Both
    // halves of the test compare with this number.
    uint64_t before = plat::headless::FrameCount();
    dc = plat::GetDC(hwnd);
    OrlixPresent(&empty, dc, 0, 0);
    plat::ReleaseDC(hwnd, dc);
    EXPECT_EQ(plat::headless::FrameCount(), before);
    OrlixEnd(&empty);

    dc = plat::GetDC(hwnd);
    plat::DestroyWindow(hwnd);
    OrlixPresent(&s, dc, 0, 0);  // the frame still holds the context of a destroyed window
    OrlixPresentRect(dc, 0, 0, 10, 10, &s, 0, 0);
    EXPECT_EQ(plat::headless::FrameCount(), before);
    plat::ReleaseDC(hwnd, dc);  // the last holder frees the context
}

TEST_F(PresentTest, ClipboardCopyIsABottomUpDib) {
    ASSERT_TRUE(plat::OpenClipboard());
    ASSERT_EQ(CopyScreenToClipboard(&s), 1);
    plat::CloseClipboard();
    const std::vector<uint8_t>& dib = plat::ClipboardDib();
    // A 40 byte header, 256 colours of 4 bytes, and 240 * 240 pixels. The width is a multiple of
    // 4, so the rows need no padding.
    ASSERT_EQ(dib.size(), 40u + 1024u + 57600u);
    DibHeader h;
    std::memcpy(&h, dib.data(), 40);
    EXPECT_EQ(h.width, 240);
    EXPECT_EQ(h.height, 240);
    EXPECT_EQ(h.bitCount, 8);
    // Colour entries hold blue, green, red and a zero byte, so the red of entry 7 is at 40 + 28 +
    // 2 = 70.
    EXPECT_EQ(dib[40 + 4 * 7 + 2], s.colours[7].red);
    EXPECT_EQ(dib[40 + 4 * 7 + 3], 0);
    // The buffer's top row is the DIB's last row.
    for (int x = 0; x < 240; ++x) {
        // Pixels start at 40 + 1024 = 1064, and the last stored row at 1064 + 239 * 240 = 58424.
        ASSERT_EQ(dib[1064 + 239 * 240 + x], Pattern(x, 0));
        ASSERT_EQ(dib[1064 + x], Pattern(x, 239));
    }
}

TEST_F(PresentTest, FramesCanBeHashedAndWritten) {
    const auto& f = PresentFrame();
    // Kept as a value, because f refers to the last frame and the next present may replace what it
    // shows.
    uint64_t first = f.Hash();
    EXPECT_EQ(PresentFrame().Hash(), first);
    OrlixClear(&s, 3);
    EXPECT_NE(PresentFrame().Hash(), first);
    const vumi_test::TempFolder folder{"present"};
    const std::string path = (folder / "present_frame.png").string();
    EXPECT_TRUE(plat::headless::LastFrame().WritePng(path));
    FILE* file = std::fopen(path.c_str(), "rb");
    ASSERT_NE(file, nullptr);
    unsigned char magic[4] = {};
    EXPECT_EQ(std::fread(magic, 1, 4, file), 4u);
    std::fclose(file);
    // A PNG file starts with one non-text byte followed by the letters PNG, so the P is at index
    // 1.
    EXPECT_EQ(magic[1], 'P');
}

}  // namespace

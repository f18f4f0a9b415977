/*
 * Checks how a full-screen display mode is listed, chosen, entered and left, and how the palette
 * that goes with it is built. The first tests fill the global mode list by hand and call the
 * chooser and the enumeration callback directly. The fixture then creates a window and a painted
 * 240 × 240 surface, switches modes with OrlixScreenMode and compares what the headless platform
 * last presented. The mode list, the primary surface pointer and the system pieces are globals
 * shared by the tests, so code that changes them has to put them back or refill them.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "orlix/app.h"
#include "orlix/display_mode.h"
#include "orlix/identity_palette.h"
#include "orlix/orlix.h"
#include "orlix/surface_registry.h"
#include "platform/debug.h"
#include "platform/headless/headless.h"
#include "platform/keys.h"
#include "platform/message_box.h"
#include "platform/system.h"
#include "platform/window.h"

namespace {

// Replaces the whole list, so an index returned by ChooseMode is a position in the vector passed
// here. Nothing checks the length against the table; keep the lists short, as enumeration itself
// stops at 64 entries.
void SetModes(std::vector<DisplayMode> modes) {
    g_displayModeCount = 0;
    for (const DisplayMode& m : modes) g_displayModes[g_displayModeCount++] = m;
}

TEST(DisplayMode, ChooseModeTable) {
    struct Case {
        std::vector<DisplayMode> modes;
        int width, height, zoomIn, exact, allow320;
        // expected is an index into modes, or -1 when no mode fits; zoomOut is what ChooseMode
        // leaves in the zoom it was given by pointer.
        int expected, zoomOut;
    };
    const DisplayMode m320{320, 240, 8, 60}, m640_400{640, 400, 8, 60}, m640{640, 480, 8, 60},
        m800{800, 600, 8, 60}, m1024{1024, 768, 8, 60}, m640x16{640, 480, 16, 60}, m480{480, 480, 8, 0};
    // In the first row 640 × 400 is too low for 480 lines and 640 × 480 fits with 307,200 pixels.
    // 800 × 600 has 480,000 pixels, above the limit of 460,800 (twice 480 × 480), which is why the
    // second row finds nothing. The third row fails on colour depth: its 640 × 480 mode has 16
    // bits and 8 are asked for.
    const Case cases[] = {
        // The game: 240 × 240 at zoom 2 wants 480 × 480 below 460,800 pixels.
        {{m320, m640_400, m640, m800, m1024}, 240, 240, 2, 0, 0, 2, 2},
        {{m800, m1024}, 240, 240, 2, 0, 0, -1, 2},
        {{m640x16, m800}, 240, 240, 2, 0, 0, -1, 2},
        {{m800, m480, m640}, 240, 240, 2, 0, 0, 1, 2},  // exact wanted size wins
        {{m640, m480}, 240, 240, 2, 1, 0, 1, 2},        // exact only
        {{m640}, 240, 240, 2, 1, 0, -1, 2},
        // Zoom 1: the smallest that holds the picture; an exact size sets zoom 1.
        {{m800, m640, m1024}, 240, 240, 1, 0, 0, 1, 1},
        {{m800, m320, m640}, 240, 240, 1, 0, 1, 1, 1},  // 320 is larger than 240 but smallest
        {{m800, m320, m640}, 320, 240, 2, 0, 0, 2, 2},  // 320 wide skipped in the first pass
        {{m800, m320, m640}, 320, 240, 2, 0, 1, 1, 1},  // allowed: exact, zoom becomes 1
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(i);
        SetModes(c.modes);
        // A copy, because ChooseMode writes the resulting zoom through the pointer and the case is
        // const.
        int zoom = c.zoomIn;
        EXPECT_EQ(ChooseMode(c.width, c.height, 8, &zoom, c.exact, c.allow320), c.expected);
        EXPECT_EQ(zoom, c.zoomOut);
    }
    // Zoom 0: the first pass finds the smallest holding the whole buffer; the second wants half size.
    SetModes({m640, m800});
    int zoom = 0;
    EXPECT_EQ(ChooseMode(240, 240, 8, &zoom, 0, 0), -1);  // 640 × 480 is more than twice 120 × 120
    // 320 × 240 has 76,800 pixels, also more than the 28,800 that twice 120 × 120 comes to.
    SetModes({m320, m640});
    zoom = 0;
    EXPECT_EQ(ChooseMode(240, 240, 8, &zoom, 0, 0), -1);
    // Exactly half the buffer each way is accepted, although this mode could not hold 240 × 240
    // unscaled.
    SetModes({{120, 120, 8, 0}});
    zoom = 0;
    EXPECT_EQ(ChooseMode(240, 240, 8, &zoom, 0, 0), 0);
    g_displayModeCount = 0;
}

// Entries are matched on width, height and depth. A repeat is logged as "ignore" even when it
// improves the stored refresh: 75 replaces 60, then 70 leaves 75 alone. The 16-bit mode has the
// same size but gets an entry of its own.
TEST(DisplayMode, EnumerationKeepsOneEntryPerSizeWithTheBestRefresh) {
    g_displayModeCount = 0;
    plat::ClearDebugOutput();
    EnumModeCallback({640, 480, 8, 60});
    EnumModeCallback({640, 480, 8, 75});
    EnumModeCallback({640, 480, 8, 70});
    EnumModeCallback({640, 480, 16, 60});
    ASSERT_EQ(g_displayModeCount, 2);
    EXPECT_EQ(g_displayModes[0].refresh, 75);
    EXPECT_EQ(plat::DebugOutput(),
              "640 x 480 x 8 60Hz -> append\n640 x 480 x 8 75Hz -> ignore\n640 x 480 x 8 70Hz -> ignore\n"
              "640 x 480 x 16 60Hz -> append\n");
    // The widths 100 + i all differ, so every call appends and the loop ends after filling the 62
    // entries still free.
    for (int i = 0; g_displayModeCount < 64; ++i) EnumModeCallback({uint16_t(100 + i), 100, 8, 0});
    plat::ClearDebugOutput();
    // A new size arriving at a full table is dropped and logged, and the count stays at 64.
    EnumModeCallback({2000, 2000, 8, 0});
    EXPECT_EQ(g_displayModeCount, 64);
    EXPECT_EQ(plat::DebugOutput(), "2000 x 2000 x 8 0Hz -> over\n");
    g_displayModeCount = 0;
}

plat::LResult Proc(plat::Hwnd h, uint32_t m, plat::WParam w, plat::LParam l) {
    return plat::DefWindowProc(h, m, w, l);
}

// Gives each test an initialised surface attached to a real window, with known colours and a known
// picture, still in windowed mode.
class FullScreenTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Emptied before OrlixInitEx, so that entries left by another test cannot mix with the
        // enumerated ones.
        g_displayModeCount = 0;
        plat::RegisterClass("FullScreenTest", Proc, 8);
        hwnd = plat::CreateWindow("FullScreenTest", "", plat::kWsVisible | plat::kWsCaption, 0, 0, 246, 265,
                                  nullptr);
        OrlixInitEx(&s, hwnd);  // enumerates the modes
        // The quad's order is blue, green, red: blue and green rise with the index while red
        // falls. Entry 100 has blue 100 and red 155, and no two entries are alike.
        for (int i = 0; i < 256; ++i) s.colours[i] = {uint8_t(i), uint8_t(i), uint8_t(255 - i), 0};
        OrlixSize(&s, 240, 240, -1, nullptr);
        Paint();
    }
    void TearDown() override {
        OrlixEnd(&s);
        plat::DestroyWindow(hwnd);
        plat::UnregisterClass("FullScreenTest");
        // One test switches directDraw off; going back to the defaults keeps that from reaching
        // the next test.
        g_systemPieces = OrlixSystemPieces{};
    }
    // Writes through whatever surface the current back end supplies, so it works both windowed and
    // in full screen. Unlock has to follow each successful GetSurfaceInfo.
    void Paint() {
        SurfaceInfo info;
        ASSERT_TRUE(GetSurfaceInfo(&info, &s));
        for (int y = 0; y < 240; ++y)
            for (int x = 0; x < 240; ++x) *info.At(x, y) = Pattern(x, y);
        g_screenOps.Unlock(&s);
    }
    // Within 240 × 240 the values run from 20 to 158 (20 + 59 + 79), clear of the static colours
    // at both ends of the palette and of the values 0, 1 and 7 used for clearing. Pattern(17, 33)
    // is 20 + 4 + 11 = 35.
    static uint8_t Pattern(int x, int y) { return static_cast<uint8_t>(20 + (x / 4 + y / 3) % 200); }
    const plat::headless::Frame& Present() {
        plat::Dc dc = plat::GetDC(hwnd);
        OrlixPresent(&s, dc, 0, 0);
        plat::ReleaseDC(hwnd, dc);
        return plat::headless::LastFrame();
    }
    plat::Hwnd hwnd = nullptr;
    Orlix::ORLIX s;
};

TEST_F(FullScreenTest, ModeListComesFromTheDisplay) {
    ASSERT_EQ(g_displayModeCount, 5);
    // 640 appears twice because enumeration keeps one entry per size: the two modes differ in
    // height.
    const int widths[] = {320, 640, 640, 800, 1024};
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(g_displayModes[i].width, widths[i]);
        EXPECT_EQ(g_displayModes[i].bitsPerPixel, 8);
    }
    EXPECT_EQ(g_directDraw, nullptr);  // the test released the object it made
}

TEST_F(FullScreenTest, TheGamesRequestDoublesAndCentresIn640x480) {
    // The zoom has to be set before the request, as it decides the size wanted: 240 × 2 = 480 each
    // way.
    s.zoom = 2;
    ASSERT_EQ(OrlixScreenMode(&s, 0x45), 1);
    EXPECT_EQ(GetFullScreenOrlix(), &s);
    EXPECT_EQ(g_backEnd, kBackEndDirectDraw);
    // The picture is centred: (640 - 480) / 2 = 80 across and (480 - 480) / 2 = 0 down. The cursor
    // is confined to the same area, 80 to 80 + 480 = 560.
    EXPECT_EQ(g_screenOffsetX, 80);
    EXPECT_EQ(g_screenOffsetY, 0);
    EXPECT_EQ(g_skipPaletteSelect, 1);
    EXPECT_TRUE(plat::InDisplayMode(hwnd));
    plat::Rect clip;
    ASSERT_TRUE(plat::GetCursorClip(&clip));
    EXPECT_EQ(clip.left, 80);
    EXPECT_EQ(clip.right, 560);
    EXPECT_EQ(clip.bottom, 480);
    // The picture survived the switch into the back surface.
    const auto& f = Present();
    ASSERT_EQ(f.width, 640);
    ASSERT_EQ(f.height, 480);
    // Steps of 3 reach both even and odd positions, so both halves of doubled pixels are sampled.
    for (int y = 0; y < 480; y += 3) {
        for (int x = 0; x < 640; x += 3) {
            // Screen point (99, 60) shows picture point (9, 30), which is 20 + 2 + 10 = 32. The
            // side bars are only required to match the corner, whatever colour that is.
            uint8_t expected = (x >= 80 && x < 560) ? Pattern((x - 80) / 2, y / 2) : f.At(0, 0);
            ASSERT_EQ(f.At(x, y), expected) << x << "," << y;
        }
    }
    // The static colours are kept in full screen; the rest come from the surface.
    EXPECT_EQ(f.palette[0].r, 0);
    EXPECT_EQ(f.palette[255].r, 255);
    EXPECT_EQ(f.palette[100].b, s.colours[100].blue);
    // Drawing goes on in the back surface.
    OrlixClear(&s, 7);
    EXPECT_EQ(Present().At(100, 100), 7);
    // The picture is painted again before leaving full screen, because the windowed check below
    // expects it to be carried back.
    OrlixClear(&s, 0);
    Paint();
    ASSERT_EQ(OrlixScreenMode(&s, 4), 1);
    EXPECT_EQ(GetFullScreenOrlix(), nullptr);
    EXPECT_EQ(g_backEnd, kBackEndDibSection);
    EXPECT_FALSE(plat::GetCursorClip(&clip));
    EXPECT_FALSE(plat::InDisplayMode(hwnd));
    // At zoom 1 the windowed frame is 240 wide and its pixels compare one to one with Pattern.
    s.zoom = 1;
    const auto& back = Present();
    EXPECT_EQ(back.width, 240);
    EXPECT_EQ(back.At(17, 33), Pattern(17, 33));
}

TEST_F(FullScreenTest, RequestsThatCannotBeMet) {
    s.zoom = 2;
    // 800 × 600 is over the pixel limit for a 480 × 480 picture. The refusal must leave no owner,
    // no palette flag and no DirectDraw object behind.
    SetModes({{800, 600, 8, 60}});
    EXPECT_EQ(OrlixScreenMode(&s, 0x45), 0);
    EXPECT_EQ(GetFullScreenOrlix(), nullptr);
    EXPECT_EQ(g_skipPaletteSelect, 0);
    EXPECT_EQ(g_directDraw, nullptr);
    g_displayModeCount = 0;
    g_systemPieces.directDraw = false;
    EXPECT_EQ(OrlixScreenMode(&s, 0x45), 0);
    EXPECT_EQ(OrlixScreenMode(&s, 0x8001), 0);
    // Windowed requests on a surface that is not full screen change nothing.
    EXPECT_EQ(OrlixScreenMode(&s, 0), 1);
    EXPECT_EQ(g_backEnd, kBackEndDibSection);

    plat::ClearMessageBoxLog();
    Orlix::ORLIX noWindow;
    OrlixInit(&noWindow);
    EXPECT_EQ(OrlixScreenMode(&noWindow, 0x45), 0);
    EXPECT_EQ(OrlixScreenMode(&noWindow, 0), 0);
    Orlix::ORLIX never;
    EXPECT_EQ(OrlixScreenMode(&never, 0x10045), 0);
    // Three refused calls leave two messages, so not every refusal reports. Only the beginnings
    // are compared, rfind at position 0 being a starts-with test; 69 is 0x45 in decimal.
    ASSERT_EQ(plat::MessageBoxLog().size(), 2u);
    EXPECT_EQ(plat::MessageBoxLog()[0].text.rfind("OrlixInitExでhwndが指定されていません: ", 0), 0u);
    EXPECT_EQ(plat::MessageBoxLog()[1].text.rfind("OrlixScreenMode(69): ", 0), 0u);
    // The other structure was never initialised, and OrlixEnd treats such a structure as an error.
    OrlixEnd(&noWindow);
}

// The two requests differ in the bits 4 and 8, and only 0x49 makes deactivation save the picture
// in memory. For 0x45 nothing is claimed about the contents afterwards.
TEST_F(FullScreenTest, VideoMemoryPicturesAreSavedWhileInactive) {
    struct Case {
        uint32_t flags;
        bool saved;
    };
    for (const Case c : {Case{0x45, false}, Case{0x49, true}}) {
        s.zoom = 2;
        ASSERT_EQ(OrlixScreenMode(&s, c.flags), 1);
        OrlixActivate(0);
        bool saved = false;
        // The whole registry is searched, so the test does not depend on which entry the surface
        // received.
        for (int i = 0; i < OrlixRegistryCount(); ++i) saved |= g_surfaceRegistry[i].save.buffer != nullptr;
        EXPECT_EQ(saved, c.saved) << c.flags;
        OrlixClear(&s, 1);  // lost while inactive
        OrlixActivate(1);
        if (c.saved) {
            SurfaceInfo info;
            GetSurfaceInfo(&info, &s);
            // Pattern(5, 6) is 20 + 1 + 2 = 23; a 1 here would mean that the clear made while
            // inactive had survived.
            EXPECT_EQ(*info.At(5, 6), Pattern(5, 6));
            g_screenOps.Unlock(&s);
        }
        // Back to windowed mode with a fresh picture, so that the second case starts like the
        // first.
        OrlixScreenMode(&s, 4);
        Paint();
    }
}

TEST_F(FullScreenTest, PrintScreenCopiesTheFullScreenPicture) {
    struct Window : Orlix::GWindow {
        using GWindow::GWindow;
    };
    s.zoom = 2;
    ASSERT_EQ(OrlixScreenMode(&s, 0x45), 1);
    plat::OpenClipboard();
    // Empties the clipboard, so that a picture found later must come from the key.
    plat::SetClipboardDib({});
    plat::CloseClipboard();
    // The window object only needs its handle to match the full-screen owner's.
    plat::RegisterClass("PrintScreenTest", &Orlix::GWindow::StaticWindowProc, 8);
    Window w("PrintScreenTest", "", 0, 0, 0, 10, 10, nullptr);
    w.OnKeyUp(plat::vk::Snapshot, 0);
    // With its own handle the window does not own the full screen, and the key copies nothing.
    EXPECT_TRUE(plat::ClipboardDib().empty());
    plat::Hwnd own = w.hwnd;
    w.hwnd = hwnd;
    w.OnKeyUp(plat::vk::Snapshot, 0);
    // 40 bytes of header, 256 colours of 4 bytes and 240 × 240 pixels of one byte: the unscaled
    // picture, not the 640 × 480 screen.
    EXPECT_EQ(plat::ClipboardDib().size(), 40u + 1024u + 57600u);
    // The borrowed handle belongs to the fixture, whose TearDown destroys it, so the object gets
    // its own back first.
    w.hwnd = own;
    plat::DestroyWindow(own);
    OrlixScreenMode(&s, 4);
}

TEST(IdentityPalette, StaticColoursAndDuplicates) {
    RgbQuad colours[256];
    for (int i = 0; i < 256; ++i) colours[i] = {uint8_t(i), uint8_t(i), uint8_t(i), 0};
    // Windowed on a deep desktop: every entry is the surface's own, none reserved.
    EXPECT_FALSE(StaticColoursKept());
    BuildIdentityPalette(colours, 1, StaticColoursKept());
    EXPECT_EQ(g_identityPalette.version, 0x300);
    EXPECT_EQ(g_identityPalette.count, 256);
    for (int i : {0, 5, 128, 250, 255}) {
        EXPECT_EQ(g_identityPalette.entries[i].red, i);
        EXPECT_EQ(g_identityPalette.entries[i].flags, kPcNoCollapse);
    }
    // With a primary (full screen) the 20 static colours stay, and copies of 8, 9, 246 and 247 move.
    Orlix::BackSurface primary;
    // A non-null primary is what makes StaticColoursKept answer true. It points to a local object
    // and must be cleared before the test ends.
    g_primarySurface = &primary;
    const plat::Rgb* st = plat::StaticColours();
    for (int i : {20, 30, 40}) colours[i] = {st[8].b, st[8].g, st[8].r, 0};  // three copies of colour 8
    colours[50] = {st[19].b, st[19].g, st[19].r, 0};                         // white, not watched
    EXPECT_TRUE(StaticColoursKept());
    BuildIdentityPalette(colours, 1, StaticColoursKept());
    g_primarySurface = nullptr;
    EXPECT_EQ(g_identityPalette.entries[9].red, st[9].r);
    EXPECT_EQ(g_identityPalette.entries[9].flags, 0);
    // The upper ten static colours fill entries 246 to 255, so entry 250 takes number 250 - 236 =
    // 14.
    EXPECT_EQ(g_identityPalette.entries[250].green, st[14].g);
    EXPECT_EQ(colours[250].green, st[14].g);  // written back
    // Each copy moves one step further in blue, by 1, 2 and 3, which keeps the copies distinct
    // from each other as well as from colour 8.
    EXPECT_EQ(g_identityPalette.entries[20].blue, st[8].b - 1);
    EXPECT_EQ(g_identityPalette.entries[30].blue, st[8].b - 2);
    EXPECT_EQ(g_identityPalette.entries[40].blue, st[8].b - 3);
    EXPECT_EQ(colours[40].blue, st[8].b - 3);
    EXPECT_EQ(g_identityPalette.entries[50].blue, 255);
}

}  // namespace

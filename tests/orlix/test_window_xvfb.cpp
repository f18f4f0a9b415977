// Opens a real window on a private X server and reads back what it shows.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "orlix/display_mode.h"
#include "orlix/frame_clock.h"
#include "orlix/orlix.h"
#include "orlix/orlix_internal.h"
#include "platform/backend.h"
#include "platform/clock.h"
#include "platform/display.h"
#include "platform/window.h"
#include "tests/support/wait.h"
#include "tests/support/x_server.h"

namespace {

struct TestWindow : Orlix::GGameWindow {
    TestWindow()
        : GGameWindow("XvfbTest", "", plat::kWsVisible, 50, 50, 240, 240, nullptr, "ZORVEK/MALTHEN") {}
};

// Lets the system deliver the events it has.
void Pump() {
    plat::Msg m;
    while (plat::PeekMessage(&m, true)) plat::DispatchMessage(m);
}

uint32_t Argb(const RgbQuad& c) {
    return 0xFF000000u | (c.red << 16) | (c.green << 8) | c.blue;
}

TEST(WindowXvfb, PresentsWindowedAndFullScreen) {
    vumi_test::XServer server;
    ASSERT_TRUE(server.Start()) << "Xvfb could not be started: " << server.Error();
    setenv("DISPLAY", server.Name().c_str(), 1);
    setenv("SDL_VIDEODRIVER", "x11", 1);
    // The renderer the game chooses for itself: on Xvfb, with OpenGL only on the processor, SDL's
    // software renderer handing its pixels to X.
    unsetenv("SDL_RENDER_DRIVER");
    plat::SelectBackend(plat::BackendKind::Sdl);
    ASSERT_TRUE(plat::RegisterClass("XvfbTest", &Orlix::GWindow::StaticWindowProc, 8));
    Orlix::GApp app(nullptr, nullptr);
    TestWindow w;
    ASSERT_NE(w.hwnd, nullptr);
    Orlix::ORLIX s;
    OrlixInitEx(&s, w.hwnd);
    EXPECT_EQ(g_backEnd, kBackEndDibSection);
    // Indices clear of the 20 static colours, which full screen keeps for the system.
    s.colours[21] = {0, 0, 255, 0};     // red
    s.colours[22] = {0, 255, 0, 0};     // green
    s.colours[23] = {255, 0, 0, 0};     // blue
    s.colours[24] = {40, 200, 220, 0};  // yellowish
    s.colours[255] = {1, 1, 1, 0};      // not the fresh-surface mark: these colours are kept
    OrlixSize(&s, 240, 240, -1, nullptr);
    SurfaceInfo info;
    ASSERT_TRUE(GetSurfaceInfo(&info, &s));
    for (int y = 0; y < 240; ++y)
        for (int x = 0; x < 240; ++x) *info.At(x, y) = static_cast<uint8_t>(21 + (x >= 120) + 2 * (y >= 120));
    g_screenOps.Unlock(&s);

    auto present = [&] {
        plat::Dc dc = plat::GetDC(w.hwnd);
        OrlixPresent(&s, dc, 0, 0);
        plat::ReleaseDC(w.hwnd, dc);
    };
    auto expected = [&](int x, int y) { return Argb(s.colours[21 + (x >= 120) + 2 * (y >= 120)]); };
    // Every pixel of the surface shows as a block x block square at (left, top) of what is read.
    auto showsSquares = [&](const std::vector<uint32_t>& pixels, int width, int left, int top, int block) {
        int wrong = 0;
        for (int y = 0; y < 240 * block; ++y)
            for (int x = 0; x < 240 * block; ++x)
                wrong += pixels[size_t(top + y) * width + left + x] != expected(x / block, y / block);
        return wrong;
    };

    std::vector<uint32_t> pixels;
    int width = 0, height = 0;
    // The window's mapping, size and mode change in the server's own time: the picture is presented
    // and read back until it shows what is checked below (or the hang guard is reached).
    const auto showsWithin = [&](int wantWidth, int wantHeight, int left, int top, int block) {
        return vumi_test::WaitUntil([&] {
            Pump();
            present();
            return plat::ReadWindowPixels(w.hwnd, &pixels, &width, &height) && width == wantWidth &&
                   height == wantHeight && showsSquares(pixels, width, left, top, block) == 0;
        });
    };

    // Windowed: on this 1024 × 768 desktop the window is twice the client area, centred on it.
    showsWithin(480, 480, 0, 0, 2);
    ASSERT_TRUE(plat::ReadWindowPixels(w.hwnd, &pixels, &width, &height));
    ASSERT_EQ(width, 480);
    ASSERT_EQ(height, 480);
    EXPECT_EQ(showsSquares(pixels, width, 0, 0, 2), 0) << "windowed";
    plat::Rect client{};
    plat::GetClientRect(w.hwnd, &client);
    EXPECT_EQ(client.right, 240) << "the client area keeps its size for the program";

    // Full screen: 640 × 480 with the picture doubled and centred; the surface's pixels 3 × 3 on
    // the desktop (the mode's are 1.5), the picture centred, black around.
    s.zoom = 2;
    ASSERT_EQ(OrlixScreenMode(&s, 0x45), 1);
    showsWithin(1024, 768, (1024 - 720) / 2, (768 - 720) / 2, 3);
    ASSERT_TRUE(plat::ReadWindowPixels(w.hwnd, &pixels, &width, &height));
    ASSERT_EQ(width, 1024);
    ASSERT_EQ(height, 768);
    EXPECT_EQ(showsSquares(pixels, width, (1024 - 720) / 2, (768 - 720) / 2, 3), 0) << "full screen";
    for (int x : {0, 100, 151, 872, 1023})
        EXPECT_EQ(pixels[size_t(height / 2) * width + x], 0xFF000000u) << "black beside the picture at " << x;
    EXPECT_EQ(pixels[size_t(10) * width + 512], 0xFF000000u) << "black above it";
    // Something drawn into the mode's picture outside the enlargement shows too.
    plat::PixelArea mode = plat::LockScreen(w.hwnd);
    ASSERT_EQ(mode.width, 640);
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 10; ++x) mode.top[y * mode.pitch + x] = 22;
    plat::FlushScreen(w.hwnd);
    ASSERT_TRUE(plat::ReadWindowPixels(w.hwnd, &pixels, &width, &height));
    EXPECT_EQ(pixels[size_t(24 + 7) * width + 32 + 7], Argb(s.colours[22]));
    EXPECT_EQ(showsSquares(pixels, width, (1024 - 720) / 2, (768 - 720) / 2, 3), 0) << "full screen again";

    ASSERT_EQ(OrlixScreenMode(&s, 4), 1);
    s.zoom = 1;
    showsWithin(480, 480, 0, 0, 2);
    ASSERT_TRUE(plat::ReadWindowPixels(w.hwnd, &pixels, &width, &height));
    EXPECT_EQ(width, 480);
    if (width == 480 && height == 480) {
        EXPECT_EQ(showsSquares(pixels, width, 0, 0, 2), 0) << "back in the window";
    }
    OrlixEnd(&s);
    plat::DestroyWindow(w.hwnd);
}

}  // namespace

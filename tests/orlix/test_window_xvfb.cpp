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
#include "platform/backend.h"
#include "platform/clock.h"
#include "platform/display.h"
#include "platform/window.h"

namespace {

class XServer {
public:
    bool Start() {
        for (int display = 90 + getpid() % 100; display < 400; display += 7) {
            std::string socket = "/tmp/.X11-unix/X" + std::to_string(display);
            std::string lock = "/tmp/.X" + std::to_string(display) + "-lock";
            struct stat st;
            if (stat(socket.c_str(), &st) == 0 || stat(lock.c_str(), &st) == 0) continue;
            pid_ = fork();
            if (pid_ == 0) {
                std::string name = ":" + std::to_string(display);
                execlp("Xvfb", "Xvfb", name.c_str(), "-screen", "0", "1024x768x24", "-nolisten", "tcp",
                       static_cast<char*>(nullptr));
                _exit(127);
            }
            if (pid_ < 0) return false;
            for (int i = 0; i < 100; ++i) {
                if (stat(socket.c_str(), &st) == 0) {
                    setenv("DISPLAY", (":" + std::to_string(display)).c_str(), 1);
                    return true;
                }
                int status;
                if (waitpid(pid_, &status, WNOHANG) == pid_) break;  // it could not start on this number
                usleep(50 * 1000);
            }
            pid_ = -1;
        }
        return false;
    }
    ~XServer() {
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            waitpid(pid_, nullptr, 0);
        }
    }

private:
    pid_t pid_ = -1;
};

struct TestWindow : Orlix::GGameWindow {
    TestWindow()
        : GGameWindow("XvfbTest", "", plat::kWsVisible, 50, 50, 240, 240, nullptr, "ZORVEK/MALTHEN") {}
};

// Lets the system deliver its events for a while.
void Pump(int ms) {
    for (int waited = 0; waited < ms; waited += 10) {
        plat::Msg m;
        while (plat::PeekMessage(&m, true)) plat::DispatchMessage(m);
        plat::Sleep(10);
    }
}

uint32_t Argb(const RgbQuad& c) {
    return 0xFF000000u | (c.red << 16) | (c.green << 8) | c.blue;
}

TEST(WindowXvfb, PresentsWindowedAndFullScreen) {
    XServer server;
    if (!server.Start()) GTEST_SKIP() << "Xvfb could not be started";
    setenv("SDL_VIDEODRIVER", "x11", 1);
    // Xvfb's software GL reads a full-screen window back as empty; SDL's own renderer reads it truly.
    setenv("SDL_RENDER_DRIVER", "software", 1);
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
    Pump(300);

    auto present = [&] {
        plat::Dc dc = plat::GetDC(w.hwnd);
        OrlixPresent(&s, dc, 0, 0);
        plat::ReleaseDC(w.hwnd, dc);
    };
    struct Probe {
        int x, y;  // buffer pixel
        int index;
    };
    const Probe probes[] = {{60, 60, 21},   {180, 60, 22},  {60, 180, 23},
                            {180, 180, 24}, {119, 119, 21}, {120, 120, 24}};

    present();
    std::vector<uint32_t> pixels;
    int width = 0, height = 0;
    ASSERT_TRUE(plat::ReadWindowPixels(w.hwnd, &pixels, &width, &height));
    ASSERT_EQ(width, 240);
    ASSERT_EQ(height, 240);
    for (const Probe& p : probes) {
        EXPECT_EQ(pixels[p.y * width + p.x], Argb(s.colours[p.index])) << "windowed " << p.x << "," << p.y;
    }

    // Full screen: 640 × 480 with the picture doubled and centred, that mode scaled onto the desktop.
    s.zoom = 2;
    ASSERT_EQ(OrlixScreenMode(&s, 0x45), 1);
    Pump(500);
    present();
    ASSERT_TRUE(plat::ReadWindowPixels(w.hwnd, &pixels, &width, &height));
    ASSERT_GT(width, 0);
    double scale = std::min(width / 640.0, height / 480.0);
    double offX = (width - 640 * scale) / 2, offY = (height - 480 * scale) / 2;
    for (const Probe& p : probes) {
        // Centre of the desktop pixel block that shows buffer pixel (x, y).
        double mx = 80 + 2 * p.x + 1, my = 2 * p.y + 1;
        int dx = static_cast<int>(offX + mx * scale), dy = static_cast<int>(offY + my * scale);
        ASSERT_LT(dx, width);
        ASSERT_LT(dy, height);
        uint32_t expected = Argb(s.colours[p.index]);
        EXPECT_EQ(pixels[dy * width + dx], expected) << "full screen " << p.x << "," << p.y;
    }
    // Left of the picture the mode is cleared to black.
    EXPECT_EQ(pixels[(height / 2) * width + static_cast<int>(offX + 40 * scale)], 0xFF000000u);

    ASSERT_EQ(OrlixScreenMode(&s, 4), 1);
    s.zoom = 1;
    Pump(300);
    present();
    ASSERT_TRUE(plat::ReadWindowPixels(w.hwnd, &pixels, &width, &height));
    EXPECT_EQ(width, 240);
    if (width == 240) {
        EXPECT_EQ(pixels[180 * width + 180], Argb(s.colours[24]));
    }
    OrlixEnd(&s);
    plat::DestroyWindow(w.hwnd);
}

}  // namespace

// The headless back end's captured frames: kept copies for tests, views for a runner's hook.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "platform/display.h"
#include "platform/headless/headless.h"
#include "platform/window.h"
#include "tests/support/files.h"
#include "tests/support/temp_files.h"

namespace {

TEST(HeadlessFrames, AHookViewHashesAndSavesWhatAKeptFrameDoes) {
    ASSERT_TRUE(plat::RegisterClass("FrameTest", plat::DefWindowProc, 4));
    plat::Hwnd h = plat::CreateWindow("FrameTest", "", 0, 0, 0, 240, 240, nullptr);
    ASSERT_TRUE(plat::SetDisplayMode(h, 640, 480, 8));
    plat::Rgb colours[256] = {};
    // Every index gets a different colour, so a pixel whose index changes also changes in colour.
    for (int i = 0; i < 256; ++i) colours[i] = {uint8_t(i), uint8_t(255 - i), uint8_t(i * 7)};
    plat::SetScreenPalette(h, colours);
    plat::PixelArea screen = plat::LockScreen(h);
    ASSERT_EQ(screen.width, 640);
    for (int y = 0; y < screen.height; ++y)
        for (int x = 0; x < screen.width; ++x) screen.top[y * screen.pitch + x] = uint8_t(x * 3 + y * 5);
    const vumi_test::TempFolder folder("headless-frames");
    ASSERT_FALSE(folder.Path().empty());
    const std::string keptPng = folder / "kept.png", viewPng = folder / "view.png";

    // The hook copies plain values out of the frame, so the checks after a flush don't depend on
    // the frame still being there.
    struct Seen {
        bool view = false;
        uint64_t hash = 0;
        uint8_t corner = 0;
        int width = 0;
    };
    Seen seen;
    std::string png;
    // The captures are by reference: setting png between flushes decides where the next frame is
    // saved, and an empty name saves nothing.
    auto hook = [&](const plat::headless::Frame& f) {
        seen = {f.view != nullptr, f.Hash(), f.At(639, 479), f.width};
        if (!png.empty()) {
            EXPECT_TRUE(f.WritePng(png));
        }
    };

    png = keptPng;
    plat::headless::SetFrameHook(hook);
    plat::FlushScreen(h);
    EXPECT_FALSE(seen.view) << "kept: the hook sees the copy";
    const uint64_t kept = plat::headless::LastFrame().Hash();
    EXPECT_EQ(seen.hash, kept);

    png = viewPng;
    plat::headless::SetFrameHook(hook, false);
    const uint64_t count = plat::headless::FrameCount();
    plat::FlushScreen(h);
    // A frame shown only as a view still counts.
    EXPECT_EQ(plat::headless::FrameCount(), count + 1);
    EXPECT_TRUE(seen.view);
    EXPECT_EQ(seen.width, 640);
    EXPECT_EQ(seen.hash, kept) << "the same picture, the same hash";
    // 639 * 3 + 479 * 5 = 4312, which wraps to 216 in a byte.
    EXPECT_EQ(seen.corner, uint8_t(639 * 3 + 479 * 5));
    const std::string keptBytes = vumi_test::ReadFile(keptPng);
    EXPECT_FALSE(keptBytes.empty());
    EXPECT_EQ(vumi_test::ReadFile(viewPng), keptBytes);

    // A changed picture: the view shows it, the kept frame stays the one taken before.
    png.clear();
    // Written through the area locked at the start, which still reaches the screen after two
    // flushes. Index 0 becomes 1, another colour.
    screen.top[0] ^= 1;
    plat::FlushScreen(h);
    EXPECT_NE(seen.hash, kept);
    EXPECT_EQ(plat::headless::LastFrame().Hash(), kept);

    // Without a hook every frame is kept again.
    plat::headless::SetFrameHook(nullptr, false);
    plat::FlushScreen(h);
    // No hook ran this time, so seen.hash is still that of the changed picture, and the match
    // shows that the kept frame was replaced.
    EXPECT_EQ(plat::headless::LastFrame().Hash(), seen.hash);

    plat::RestoreDisplayMode(h);
    plat::DestroyWindow(h);
    plat::UnregisterClass("FrameTest");
}

}  // namespace

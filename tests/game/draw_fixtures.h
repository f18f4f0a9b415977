#pragma once
// Fixtures for the drawing suites: a headless 240 x 240 screen and patterns made in code.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "orlix/orlix.h"
#include "orlix/pattern.h"
#include "orlix/pattern_pixels.h"
#include "platform/backend.h"

namespace drawfx {

// Makes pattern n of w x h whose pixel (x, y) (row 0 at the top) is px(x, y).
inline int MakePattern(int n, int w, int h, int transparent, const std::function<uint8_t(int, int)>& px) {
    std::vector<uint8_t> palette(1024);
    for (int i = 0; i < 256; ++i)
        palette[i * 4] = palette[i * 4 + 1] = palette[i * 4 + 2] = static_cast<uint8_t>(i);
    SurfaceInfo info;
    const int got = PatAlloc(&info, n, w, h, palette.data(), transparent >= 0 ? transparent : 0, transparent);
    if (got < 0) return got;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) *info.At(x, y) = px(x, y);
    PatReleaseSurface(&info, got);
    return got;
}

// The game's screen surface on the silent back end, grey palette (index i is i, i, i).
class Screen {
public:
    Screen() {
        OrlixInit(&surface);
        OrlixSize(&surface, 240, 240, -1, nullptr);
        for (int i = 0; i < 256; ++i) {
            surface.colours[i].red = surface.colours[i].green = surface.colours[i].blue =
                static_cast<uint8_t>(i);
        }
        Fill(0);
    }
    ~Screen() { OrlixEnd(&surface); }

    void Fill(uint8_t v) {
        ForEach([v](uint8_t& p, int, int) { p = v; });
    }
    uint8_t At(int x, int y) {
        uint8_t out = 0;
        ForEach([&](uint8_t& p, int px, int py) {
            if (px == x && py == y) out = p;
        });
        return out;
    }
    std::vector<uint8_t> Pixels() {
        std::vector<uint8_t> out;
        ForEach([&](uint8_t& p, int, int) { out.push_back(p); });
        return out;
    }
    void ForEach(const std::function<void(uint8_t&, int, int)>& f) {
        SurfaceInfo info;
        if (!GetSurfaceInfo(&info, &surface)) return;
        for (int y = 0; y < info.height; ++y)
            for (int x = 0; x < info.width; ++x) f(*info.At(x, y), x, y);
        g_screenOps.Unlock(&surface);
    }

    Orlix::ORLIX surface;
};

class DrawTest : public ::testing::Test {
protected:
    void SetUp() override {
        plat::SelectBackend(plat::BackendKind::Headless);
        PatFreeFrom(0);
    }
    void TearDown() override { PatFreeFrom(0); }
};

}  // namespace drawfx

#pragma once
// Small fixtures shared by the graphics suites: archives built in memory, 8-bit canvases,
// and the error reports the library made.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "assets/lib/dar_writer.h"
#include "orlix/error.h"
#include "orlix/pattern.h"
#include "platform/backend.h"
#include "platform/message_box.h"

namespace gfx {

// 256 distinct colours: index i is (blue i, green 255 - i, red (i * 7) & 255).
inline std::vector<uint8_t> TestPalette() {
    std::vector<uint8_t> p(1024);
    for (int i = 0; i < 256; ++i) {
        p[i * 4 + 0] = static_cast<uint8_t>(i);
        p[i * 4 + 1] = static_cast<uint8_t>(255 - i);
        p[i * 4 + 2] = static_cast<uint8_t>((i * 7) & 255);
        p[i * 4 + 3] = 0;
    }
    return p;
}

// A picture with transparent holes: value 0 (the transparent index) where (x + 2y) % period == 0.
inline DarPattern Holes(int w, int h, int period, int transparent = 0, uint32_t seed = 1) {
    DarPattern p;
    p.width = w;
    p.height = h;
    p.transparent = transparent;
    std::mt19937 rng(seed);
    p.pixels.resize(static_cast<size_t>(w) * h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            int v = 1 + static_cast<int>(rng() % 250);
            if (v == transparent) v = 251;
            p.pixels[y * w + x] = period > 0 && (x + 2 * y) % period == 0 ? static_cast<uint8_t>(transparent)
                                                                          : static_cast<uint8_t>(v);
        }
    return p;
}

// Registers an archive image held in memory, the way a loaded file is (the store frees it).
inline int Register(int first, int count, const std::vector<uint8_t>& image) {
    auto* copy = static_cast<uint8_t*>(std::malloc(image.size() ? image.size() : 1));
    if (!image.empty()) std::memcpy(copy, image.data(), image.size());
    int n = RegisterDarImage(first, count, kSourceArchiveFile, copy, image.size());
    if (n < 1) std::free(copy);
    return n;
}

inline int RegisterPatterns(int first, const std::vector<DarPattern>& patterns,
                            const DarWriteOptions& o = {}) {
    auto palette = TestPalette();
    return Register(first, static_cast<int>(patterns.size()), DarBuild(patterns, palette.data(), o));
}

// The reports made since the last Clear, as the texts the library shows.
struct Reports {
    Reports() { plat::ClearMessageBoxLog(); }
    size_t Count() const { return plat::MessageBoxLog().size(); }
    bool Has(int code, const std::string& context) const {
        const std::string want = OrlixErrorText(code, context.c_str());
        for (const auto& r : plat::MessageBoxLog())
            if (r.text == want) return true;
        return false;
    }
};

// An 8-bit canvas, top row first, with a clip rectangle.
struct Canvas {
    int width, height;
    std::vector<uint8_t> pixels;
    SurfaceInfo info;
    Canvas(int w, int h, uint8_t fill = 0) : width(w), height(h), pixels(static_cast<size_t>(w) * h, fill) {
        info.width = w;
        info.height = h;
        info.bits = pixels.data();
        info.offset = 0;
        info.pitch = w;
        info.clipRight = w;
        info.clipBottom = h;
        info.bytesPerPixel = 1;
    }
    uint8_t At(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
};

// Every test starts from an empty store, on the silent back end.
class StoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        plat::SelectBackend(plat::BackendKind::Headless);
        PatFreeFrom(0);
        plat::ClearMessageBoxLog();
    }
    void TearDown() override { PatFreeFrom(0); }
};

}  // namespace gfx

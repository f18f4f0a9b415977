// Rotated and zoomed draws, and the two raster waves.
#include <algorithm>
#include <cstdint>
#include <vector>

#include "orlix/pattern_pixels.h"
#include "orlix/rop.h"
#include "orlix/rotate.h"
#include "orlix/tables.h"
#include "orlix/tables_internal.h"
#include "tests/orlix/graphics_fixtures.h"

namespace {

constexpr int kW = 12, kH = 8;

// Registers one 12 by 8 pattern in slot 0 whose pixels hold 1 to 96. None of them is 0, so on a
// canvas cleared to 0 a pixel that isn't 0 was drawn, and its value tells which pattern pixel it
// came from. The base setup must run first, because the pattern is registered in the store it
// prepares.
class RotateTest : public gfx::StoreTest {
protected:
    void SetUp() override {
        StoreTest::SetUp();
        DarPattern p;
        p.width = kW;
        p.height = kH;
        for (int i = 0; i < kW * kH; ++i) p.pixels.push_back(static_cast<uint8_t>(i + 1));  // all distinct
        ASSERT_EQ(gfx::RegisterPatterns(0, {p}), 1);
        // A copy to compare with, independent of what the store does with the registered pattern.
        pic = p;
    }
    DarPattern pic;
    // Pixel (u, v) of the pattern, from its value.
    static std::pair<int, int> Where(uint8_t value) { return {(value - 1) % kW, (value - 1) / kW}; }
    // Counts the pixels that aren't 0, so it is only right for canvases that start at 0.
    static int Drawn(const gfx::Canvas& c) {
        int n = 0;
        for (uint8_t v : c.pixels) n += v != 0;
        return n;
    }
};

TEST_F(RotateTest, QuarterTurnsLandWhereTheyShould) {
    // The pivot (cx, cy) of the pattern lands on (x, y) of the canvas. These must stay constants
    // with fixed values: the lambdas below use them without capturing, and only a lambda that
    // captures nothing converts to the function pointers in Turn.
    const int x = 30, y = 25, cx = 5, cy = 3;
    struct Turn {
        int angle;
        int (*tx)(int u, int v);
        int (*ty)(int u, int v);
    };
    // Forward maps of the four exact angles (angle 64 turns clockwise on the screen).
    const Turn turns[] = {
        {0, [](int u, int) { return x - cx + u; }, [](int, int v) { return y - cy + v; }},
        {64, [](int, int v) { return x - (v - cy); }, [](int u, int) { return y + (u - cx); }},
        {128, [](int u, int) { return x - (u - cx); }, [](int, int v) { return y - (v - cy); }},
        {192, [](int, int v) { return x + (v - cy); }, [](int u, int) { return y - (u - cx); }},
    };
    for (const Turn& t : turns) {
        SCOPED_TRACE(t.angle);
        gfx::Canvas c(64, 64, 0);
        RotateDrawInfo(c.info, x, y, 0, cx, cy, t.angle, 256);
        int drawn = 0;
        for (int ty = 0; ty < 64; ++ty)
            for (int tx = 0; tx < 64; ++tx) {
                uint8_t v = c.At(tx, ty);
                if (!v) continue;
                ++drawn;
                // Each pixel is the one the turn sends there, or its neighbour across the
                // half-pixel the sampling rounds over.
                auto [u, w] = Where(v);
                // Allows one step sideways or down, not both. At angle 64, pattern pixel (11, 3)
                // belongs at (30, 31), so (30, 32) would pass too and (31, 32) would not.
                EXPECT_LE(std::abs(t.tx(u, w) - tx) + std::abs(t.ty(u, w) - ty), 1) << tx << "," << ty;
            }
        // At most one row and one column may be lost at the edges, so between 11 * 7 = 77 and 96
        // pixels are drawn.
        EXPECT_GE(drawn, (kW - 1) * (kH - 1));
        EXPECT_LE(drawn, kW * kH);
    }
    // At angle 0 the mapping is exact, and column 0 of the pattern is left out.
    gfx::Canvas c(64, 64, 0);
    RotateDrawInfo(c.info, x, y, 0, cx, cy, 0, 256);
    for (int v = 0; v < kH; ++v)
        for (int u = 0; u < kW; ++u)
            EXPECT_EQ(c.At(x - cx + u, y - cy + v), u == 0 ? 0 : pic.pixels[v * kW + u]) << u << "," << v;
}

TEST_F(RotateTest, ZoomScalesTheArea) {
    for (int zoom : {128, 512}) {
        gfx::Canvas c(80, 80, 0);
        RotateDrawInfo(c.info, 40, 40, 0, kW / 2, kH / 2, 0, zoom);
        // Zoom is the source step, with 256 for full size, so smaller values enlarge. At 128 the
        // 96 pixels become 384, and at 512 they become 24. The 30 percent margin allows for what
        // is lost or gained along the edges.
        const double want = kW * kH * (256.0 / zoom) * (256.0 / zoom);
        EXPECT_NEAR(Drawn(c), want, want * 0.3) << zoom;
    }
    gfx::Canvas c(80, 80, 0);
    // A zoom of zero or below draws nothing. Both calls share one canvas, so a pixel from either
    // would be counted.
    RotateDrawInfo(c.info, 40, 40, 0, 6, 4, 10, 0);
    RotateDrawInfo(c.info, 40, 40, 0, 6, 4, 10, -3);
    EXPECT_EQ(Drawn(c), 0);
}

TEST_F(RotateTest, IdentityRopMatchesThePlainRotationAtExactAngles) {
    // A new table gives back the source colour for any target, so drawing through it should look
    // the same as drawing without it.
    uint8_t* rop = CreateRop();
    for (int angle : {0, 64, 128, 192}) {
        gfx::Canvas a(64, 64, 0), b(64, 64, 0);
        RotateDrawInfo(a.info, 30, 30, 0, 4, 4, angle, 256);
        RotateDrawRopInfo(b.info, 30, 30, 0, 4, 4, angle, 256, rop);
        EXPECT_EQ(a.pixels, b.pixels) << angle;
    }
    gfx::Canvas c(64, 64, 0);
    // Without a table nothing is drawn; the call doesn't fall back to a plain copy.
    RotateDrawRopInfo(c.info, 30, 30, 0, 4, 4, 0, 256, nullptr);
    EXPECT_EQ(Drawn(c), 0);
    DeleteRop(rop);
}

// Every angle, small and large zooms, near and across the edges: the sanitizers watch every read.
TEST_F(RotateTest, EveryAngleStaysInsideThePatternAndTheTarget) {
    // 256 angles, three zooms and three positions make 2304 draws. Position -5 is off the top
    // left, and 44 is below the last row but still within the width.
    for (int angle = 0; angle < 256; ++angle)
        for (int zoom : {37, 256, 900})
            for (int pos : {-5, 20, 44}) {
                gfx::Canvas c(48, 40, 0);
                // Rows 0 and 39 lie outside the clip, so a pixel found there has got past it.
                c.info.clipTop = 3;
                c.info.clipBottom = 35;
                // The pivot's row of -2 is above the pattern: a pivot doesn't have to lie inside
                // it.
                RotateDrawInfo(c.info, pos, pos, 0, 11, -2, angle, zoom);
                for (int x = 0; x < 48; ++x) {
                    ASSERT_EQ(c.At(x, 0), 0);
                    ASSERT_EQ(c.At(x, 39), 0);
                }
            }
}

// The row walk written out with a product per pixel: what the stepped walk must reproduce.
void RowsReference(const RotateRowArgs& r, const uint8_t* rop) {
    // Rounds down for negative values too, where plain division rounds toward zero: floorDiv(-1,
    // 1024) is -1, not 0. The divisor must be positive.
    auto floorDiv = [](int64_t a, int64_t b) { return a >= 0 ? a / b : -((-a + b - 1) / b); };
    // Two spans, a and b, limit each row, measured in 1/1024 of a target pixel. Only columns
    // inside both are drawn, and both starts move by their own step from row to row.
    int64_t as = r.aStart, bs = r.bStart;
    for (int row = 0; row < r.rows; ++row, as += r.aStep, bs += r.bStep) {
        uint8_t* dst = r.dst + static_cast<intptr_t>(row) * r.dstPitch;
        const int64_t u0 = static_cast<int64_t>(r.u0) + static_cast<int64_t>(r.sz) * row;
        const int64_t v0 = static_cast<int64_t>(r.v0) + static_cast<int64_t>(r.cz) * row;
        // Rounds the later start up and then adds one more column, so a start of 0 gives column 1
        // and a start of 1024 gives column 2. This is the first column left out in the angle 0
        // test. Starts at or left of -1024 are held at column 0.
        int64_t first = floorDiv(std::max(as, bs) + 2047, 1024);
        if (first < 1) first = 0;
        // The end is exclusive: the earlier of the two span ends, rounded down, or the target
        // width if that is less.
        const int64_t end =
            std::min<int64_t>(floorDiv(std::min(as + r.aWidth, bs + r.bWidth), 1024), r.dstWidth);
        for (int64_t c = first; c < end; ++c) {
            // Source positions carry 18 fraction bits, so 262144 is one pixel. The shift rounds
            // down, which keeps a position just left of the pattern at -1 for the check below to
            // refuse instead of letting it become 0.
            const int64_t u = (u0 + static_cast<int64_t>(r.cz) * c) >> 18;
            const int64_t v = (v0 - static_cast<int64_t>(r.sz) * c) >> 18;
            if (u < 0 || v < 0 || u >= r.srcWidth || v >= r.srcHeight) continue;
            const uint8_t s = r.src[u + v * r.srcPitch];
            // A negative transparent value means there is no such colour, and every source pixel
            // goes through the table.
            if (r.transparent >= 0 && s == r.transparent) continue;
            dst[c] = rop[s * 256 + dst[c]];
        }
    }
}

TEST_F(RotateTest, RopRowWalkMatchesTheProductForm) {
    std::vector<uint8_t> src(kW * kH), table(65536);
    // 11 is odd, so all 96 values differ, and a transparent colour picked from them hides exactly
    // one source pixel.
    for (size_t i = 0; i < src.size(); ++i) src[i] = static_cast<uint8_t>(i * 11 + 2);
    // The result depends on both source and target, so reading either from the wrong place changes
    // the output.
    for (int i = 0; i < 65536; ++i) table[i] = static_cast<uint8_t>((i >> 8) * 3 + (i & 255));
    uint32_t seed = 7;
    auto next = [&seed](int lo, int hi) {
        // A small generator with a fixed start, so a failing round can be repeated. The low 8 bits
        // are dropped because they vary least in this kind of generator. Both lo and hi can be
        // returned.
        seed = seed * 1103515245u + 12345u;
        return lo + static_cast<int>((seed >> 8) % static_cast<uint32_t>(hi - lo + 1));
    };
    // Rows stored top down and bottom up (as bitmaps are), with steps of up to about one source
    // pixel (enlarged) and of several (shrunk).
    struct Shape {
        bool bottomUp;
        int maxStep;
    };
    // One source pixel is 262144, so steps reach about 1.1 pixels in the first two shapes and 3.8
    // in the last.
    for (const Shape shape : {Shape{false, 300000}, Shape{true, 300000}, Shape{true, 1000000}}) {
        SCOPED_TRACE(shape.maxStep);
        SCOPED_TRACE(shape.bottomUp);
        for (int round = 0; round < 200; ++round) {
            constexpr int kTw = 37, kTh = 23;
            std::vector<uint8_t> got(kTw * kTh), want;
            for (size_t i = 0; i < got.size(); ++i) got[i] = static_cast<uint8_t>(i);
            want = got;
            RotateRowArgs r;
            // For a picture stored bottom up, src points at its last stored row, 84 bytes in, and
            // the negative pitch walks back toward the start.
            r.src = shape.bottomUp ? src.data() + (kH - 1) * kW : src.data();
            r.srcPitch = shape.bottomUp ? -kW : kW;
            r.srcWidth = kW;
            r.srcHeight = kH;
            r.rows = next(1, kTh);
            r.dstPitch = kTw;
            r.dstWidth = kTw;
            r.sz = next(-shape.maxStep, shape.maxStep);
            r.cz = next(-shape.maxStep, shape.maxStep);
            // Starts up to four pixels outside the pattern on either side, so rows enter it, leave
            // it or miss it altogether.
            r.u0 = next(-4 << 18, (kW + 4) << 18);
            r.v0 = next(-4 << 18, (kH + 4) << 18);
            // In 1/1024 pixels these starts run from about -7.8 to 39, which is past both sides of
            // the 37 wide target. A width of 0 makes an empty row.
            r.aStart = next(-8000, 40000), r.aWidth = next(0, 40000), r.aStep = next(-3000, 3000);
            r.bStart = next(-8000, 40000), r.bWidth = next(0, 40000), r.bStep = next(-3000, 3000);
            // Every third round draws with no transparent colour; the others use one that does
            // occur in the source.
            r.transparent = round % 3 == 0 ? -1 : src[next(0, kW * kH - 1)];
            r.dst = got.data();
            RotateRowsRop(r, table.data());
            // Only the target changes between the two calls. Both buffers began with the same
            // bytes, so any difference comes from the walk.
            r.dst = want.data();
            RowsReference(r, table.data());
            ASSERT_EQ(got, want) << "round " << round;
        }
    }
}

TEST_F(RotateTest, TransparentPixelsAreSkipped) {
    DarPattern holes = gfx::Holes(10, 10, 2, 0);
    ASSERT_EQ(gfx::RegisterPatterns(1, {holes}), 1);
    // A background of 77 separates a skipped pixel from one drawn as 0.
    gfx::Canvas c(40, 40, 77);
    RotateDrawInfo(c.info, 10, 10, 1, 0, 0, 0, 256);
    for (int v = 0; v < 10; ++v)
        for (int u = 1; u < 10; ++u) {
            uint8_t s = holes.pixels[v * 10 + u];
            EXPECT_EQ(c.At(10 + u, 10 + v), s == 0 ? 77 : s);
        }
}

TEST_F(RotateTest, HorizontalWave) {
    gfx::Canvas plain(40, 20, 0), flat(40, 20, 0), alt(40, 20, 0);
    DrawPatternInfo(plain.info, 10, 5, 0, 256, BlitCopy, nullptr);
    // With no amplitude the wave shifts nothing and must equal the plain draw.
    WaveRasterDraw2Info(flat.info, 10, 5, 0, 256, 16, 0, 0, BlitCopy, nullptr);
    EXPECT_EQ(plain.pixels, flat.pixels);
    // A negative period shifts alternate rows the other way.
    WaveRasterDraw2Info(alt.info, 10, 5, 0, 256, -16, 8, 64, BlitCopy, nullptr);
    // First column drawn in a row, or -1 if the row is empty. It marks the pattern's own left
    // edge, because no pattern pixel is 0.
    auto leftEdge = [&](int row) {
        for (int x = 0; x < 40; ++x)
            if (alt.At(x, row)) return x;
        return -1;
    };
    const int bottom = 5 + kH - 1;
    EXPECT_EQ(leftEdge(bottom), 10 + ((g_orlixSin8[64] * 8) >> 7));
    // The wave is counted from the bottom row up. One row higher, the angle has moved on by 512 /
    // 16 = 32, from 64 to 96, and the amplitude has changed sign.
    EXPECT_EQ(leftEdge(bottom - 1), 10 + ((g_orlixSin8[(512 / 16 + 64) & 255] * -8) >> 7));
    gfx::Canvas none(40, 20, 0);
    // A period of 0 in this call, and the two zeros after the 256 in the next, must both leave the
    // canvas untouched.
    WaveRasterDraw2Info(none.info, 10, 5, 0, 256, 0, 8, 0, BlitCopy, nullptr);
    WaveRasterDrawInfo(none.info, 10, 5, 0, 256, 0, 0, BlitCopy, nullptr);
    EXPECT_EQ(none.pixels, std::vector<uint8_t>(40 * 20, 0));
}

TEST_F(RotateTest, VerticalWaveMovesRowsWithinThePattern) {
    gfx::Canvas c(40, 30, 0);
    WaveRasterDrawInfo(c.info, 10, 10, 0, 256, 5, 40, BlitCopy, nullptr);
    // Every drawn row is some row of the pattern, drawn in its own target row.
    for (int row = 0; row < 30; ++row) {
        if (!c.At(10, row)) continue;
        auto [u, v] = Where(c.At(10, row));
        // Canvas column 10 shows pattern column 0, so this wave moves nothing sideways. Rows
        // outside 10 to 17 must stay empty.
        EXPECT_EQ(u, 0);
        EXPECT_GE(v, 0);
        EXPECT_LT(v, kH);
        EXPECT_GE(row, 10);
        EXPECT_LT(row, 10 + kH);
    }
}

}  // namespace

// Rotated and zoomed draws between two edge strips, and the raster waves on the line blitters.
#include "orlix/rotate.h"

#include <cstdint>
#include <initializer_list>

#include "orlix/orlix.h"
#include "orlix/pattern.h"
#include "orlix/pattern_pixels.h"
#include "orlix/tables.h"
#include "orlix/tables_internal.h"

namespace {

RotateRowsFn g_orlixRotateRows[4] = {RotateRows8, RotateRows16, RotateRows8, RotateRows8};

bool g_rotateBuilt = false;

// product / d rounded to nearest, halves away from zero, in an integer type wide enough for both.
template <class Signed, class Unsigned>
int64_t RoundedQuotient(Signed product, int64_t d) {
    const Unsigned num = product < 0 ? static_cast<Unsigned>(-product) : static_cast<Unsigned>(product);
    const Unsigned den = d < 0 ? static_cast<Unsigned>(-static_cast<Signed>(d)) : static_cast<Unsigned>(d);
    const Unsigned q = (num + den / 2) / den;
    return (product < 0) != (d < 0) ? -static_cast<int64_t>(q) : static_cast<int64_t>(q);
}

// m * n / d rounded to nearest, halves away from zero, so that large zooms and positions never
// wrap. The usual sizes fit 32 bits: their product in 64 bits spares a 128-bit division.
int64_t MulDiv64(int64_t m, int64_t n, int64_t d) {
    if (d == 0) return -1;
    auto small = [](int64_t v) { return v > -(int64_t{1} << 31) && v < (int64_t{1} << 31); };
    if (small(m) && small(n) && small(d)) return RoundedQuotient<int64_t, uint64_t>(m * n, d);
    return RoundedQuotient<__int128, unsigned __int128>(static_cast<__int128>(m) * n, d);
}

int32_t QuarterSin(int a) {
    int i = a & 63;
    int32_t v = (a & 64) ? g_orlixQuarterSin[64 - i] : g_orlixQuarterSin[i];
    return (a & 128) ? -v : v;
}

int64_t FloorDiv(int64_t a, int64_t b) {
    return a >= 0 ? a / b : -((-a + b - 1) / b);
}

struct Strip {
    int64_t start = 0, width = 0, step = 0;
};

// The rows and strips shared by both routines, in 64 bits.
struct RotatePlan {
    int firstRow = 0, lastRow = -1;
    Strip a, b;
    int64_t sz = 0, cz = 0, u0 = 0, v0 = 0;
};

RotatePlan Plan(int x, int y, int cx, int cy, int64_t S, int64_t C, int zoom, int W, int H, int clipTop,
                int clipBottom) {
    RotatePlan p;
    const int64_t X0 = 1024LL * x - (C * cx - S * cy) / zoom;
    const int64_t Y0 = 1024LL * y - (C * cy + S * cx) / zoom;
    const int64_t Y1 = Y0 + S * W / zoom, Y2 = Y0 + C * H / zoom, Y3 = Y2 + S * W / zoom;
    auto min3 = [](int64_t a, int64_t b, int64_t c) { return a < b ? (a < c ? a : c) : (b < c ? b : c); };
    auto max3 = [](int64_t a, int64_t b, int64_t c) { return a > b ? (a > c ? a : c) : (b > c ? b : c); };
    int64_t top = min3(Y1, Y2, Y3) + 1;
    if (Y0 < top) top = Y0;
    if (top < 1024LL * clipTop) top = 1024LL * clipTop;
    top = FloorDiv(top + 1023, 1024) * 1024;
    int64_t bottom = max3(Y1, Y2, Y3) - 1;
    if (Y0 > bottom) bottom = Y0;
    int64_t last = FloorDiv(bottom, 1024);
    if (last > clipBottom - 1) last = clipBottom - 1;
    const int64_t first = top / 1024;
    if (first > last) return p;
    p.firstRow = static_cast<int>(first);
    p.lastRow = static_cast<int>(last);
    const int64_t a = S * W / zoom, b = C * H / zoom;
    if (a == 0) {
        p.a = p.b = Strip{X0, C * W / zoom, 0};
    } else if (b == 0) {
        p.a = p.b = Strip{X0, -S * H / zoom, 0};
    } else {
        const int64_t D = top - Y0;
        p.a = Strip{X0 + MulDiv64(C, D, S), -S * H / zoom + MulDiv64(C, -b, S), MulDiv64(C, 1024, S)};
        p.b = Strip{X0 + MulDiv64(-S, D, C), C * W / zoom + MulDiv64(-S, -a, C), MulDiv64(-S, 1024, C)};
    }
    for (Strip* s : {&p.a, &p.b})
        if (s->width < 0) {
            s->start += s->width;
            s->width = -s->width;
        }
    p.cz = MulDiv64(C, zoom, 256);
    p.sz = MulDiv64(S, zoom, 256);
    const int64_t R = 1024LL * p.firstRow - 1024LL * y;
    p.u0 = MulDiv64(p.sz, R, 1024) + (static_cast<int64_t>(cx) << 18) - x * p.cz;
    p.v0 = MulDiv64(p.cz, R, 1024) + (static_cast<int64_t>(cy) << 18) + x * p.sz;
    return p;
}

// One target row's columns [first, end) that read inside the pattern.
struct RowRun {
    int64_t first, end;
};

// The walk's state, row by row. Everything the pixels read lives in locals: a target byte store
// may alias anything in memory, so fields read through the arguments would be reloaded after
// each pixel.
struct RowWalk {
    uint8_t* dst;
    const uint8_t* src;
    intptr_t srcPitch, dstPitch;
    int64_t srcWidth, srcHeight, dstWidth;
    int64_t cz, sz, u0, v0;                    // 14.18 source steps, and column 0's position
    int64_t aLo, aHi, aStep, bLo, bHi, bStep;  // the edge strips in 22.10

    explicit RowWalk(const RotateRowArgs& r)
        : dst(r.dst),
          src(r.src),
          srcPitch(r.srcPitch),
          dstPitch(r.dstPitch),
          srcWidth(r.srcWidth),
          srcHeight(r.srcHeight),
          dstWidth(r.dstWidth),
          cz(r.cz),
          sz(r.sz),
          u0(r.u0),
          v0(r.v0),
          aLo(r.aStart),
          aHi(int64_t{r.aStart} + r.aWidth),
          aStep(r.aStep),
          bLo(r.bStart),
          bHi(int64_t{r.bStart} + r.bWidth),
          bStep(r.bStep) {}

    RowRun Run() const {
        // An arithmetic shift is the floor division by 1024.
        int64_t first = ((aLo > bLo ? aLo : bLo) + 2047) >> 10;
        if (first < 1) first = 0;
        int64_t end = (aHi < bHi ? aHi : bHi) >> 10;
        if (end > dstWidth) end = dstWidth;
        // A rounding step at the rectangle's edge must not read beside the pattern. The source
        // column and row each move one way along the row, so the columns that read inside the
        // pattern are one run: the outside ones are trimmed off both ends, and the run needs
        // no test per pixel.
        auto outside = [&](int64_t c) {
            const uint64_t u = static_cast<uint64_t>((u0 + cz * c) >> 18);
            const uint64_t v = static_cast<uint64_t>((v0 - sz * c) >> 18);
            return (u >= static_cast<uint64_t>(srcWidth)) | (v >= static_cast<uint64_t>(srcHeight));
        };
        while (first < end && outside(first)) ++first;
        while (end > first && outside(end - 1)) --end;
        return {first, end};
    }
    void NextRow() {
        dst += dstPitch;
        u0 += sz;
        v0 += cz;
        aLo += aStep;
        aHi += aStep;
        bLo += bStep;
        bHi += bStep;
    }
};

template <int Bytes>
void Rows(const RotateRowArgs& r) {
    RowWalk w(r);
    const bool testClear = (r.transparent & (Bytes == 1 ? 0xFF00 : 0xFFFF0000)) == 0;
    const uint32_t clear = static_cast<uint32_t>(r.transparent) & (Bytes == 1 ? 0xFF : 0xFFFF);
    for (int rows = r.rows; rows > 0; --rows, w.NextRow()) {
        const RowRun run = w.Run();
        // The source position steps by (cz, -sz) a column: sums, not a product per pixel.
        int64_t uc = w.u0 + w.cz * run.first, vc = w.v0 - w.sz * run.first;
        for (int64_t c = run.first; c < run.end; ++c, uc += w.cz, vc -= w.sz) {
            const uint8_t* s = w.src + (uc >> 18) * Bytes + (vc >> 18) * w.srcPitch;
            if constexpr (Bytes == 1) {
                if (testClear && *s == clear) continue;
                w.dst[c] = *s;
            } else {
                uint32_t pix = s[0] | (s[1] << 8);
                if (testClear && pix == clear) continue;
                w.dst[2 * c] = s[0];
                w.dst[2 * c + 1] = s[1];
            }
        }
    }
}

// Through a ROP table, without a branch per pixel: clear pixels come and go along a row where no
// branch can guess them, so every pixel is looked up and the clear ones store the target's own
// byte back (measured: a third faster than skipping them where the source is shrunk, and no
// slower where it is enlarged and clear pixels come in runs).
void RopRows(const RotateRowArgs& r, const uint8_t* rop) {
    RowWalk w(r);
    // No stored byte equals 256: a pattern without a clear colour draws every pixel.
    const uint32_t clear = r.transparent >= 0 ? static_cast<uint32_t>(r.transparent) & 0xFF : 256;
    const uint8_t* const src = w.src;
    const intptr_t srcPitch = w.srcPitch;
    auto pixel = [&](uint8_t* d, int64_t uc, int64_t vc) {
        const uint32_t pix = src[(uc >> 18) + (vc >> 18) * srcPitch], old = *d;
        const uint32_t put = rop[pix * 256 + old];
        // A mask rather than a choice: the compiler turns this into a conditional move, never
        // into a branch around the store.
        const uint32_t drawn = -static_cast<uint32_t>(pix != clear);
        *d = static_cast<uint8_t>(old ^ ((old ^ put) & drawn));
    };
    for (int rows = r.rows; rows > 0; --rows, w.NextRow()) {
        const RowRun run = w.Run();
        if (run.first >= run.end) continue;
        const int64_t cz = w.cz, sz = w.sz;
        int64_t uc = w.u0 + cz * run.first, vc = w.v0 - sz * run.first;
        uint8_t* d = w.dst + run.first;
        uint8_t* const end = w.dst + run.end;
        // Two pixels a step (an odd one first): rows are short, and the loop's own counting
        // is a fair share of the work.
        if ((run.end - run.first) & 1) {
            pixel(d++, uc, vc);
            uc += cz;
            vc -= sz;
        }
        // The position steps once a pixel: steps of two would hold two more registers.
        for (; d < end; d += 2) {
            pixel(d, uc, vc);
            uc += cz;
            vc -= sz;
            pixel(d + 1, uc, vc);
            uc += cz;
            vc -= sz;
        }
    }
}

void Rotate(const SurfaceInfo& info, int x, int y, int pattern, int cx, int cy, int angle, int zoom,
            const uint8_t* rop, bool useRop) {
    if (zoom <= 0 || !info.bits) return;
    if (useRop && !rop) return;
    SurfaceInfo src;
    if (!PatGetSurface(&src, pattern)) return;
    if (src.bytesPerPixel != info.bytesPerPixel || (useRop && src.bytesPerPixel != 1)) return;
    int64_t S, C;
    if (!useRop) {
        RotateInit();
        S = QuarterSin(angle);
        C = QuarterSin(angle + 64);
    } else {
        S = 1024LL * g_sinTable[angle & 255];
        C = 1024LL * g_sinTable[(angle & 255) + 64];
    }
    const int clipTop = info.clipTop < 0 ? 0 : info.clipTop;
    const int clipBottom = info.clipBottom > info.height ? info.height : info.clipBottom;
    RotatePlan plan = Plan(x, y, cx, cy, S, C, zoom, src.width, src.height, clipTop, clipBottom);
    if (plan.firstRow > plan.lastRow) return;
    // Strips and steps beyond 32 bits cannot describe a visible row: nothing to draw.
    auto fits = [](int64_t v) { return v >= INT32_MIN && v <= INT32_MAX; };
    for (int64_t v : {plan.a.start, plan.a.width, plan.a.step, plan.b.start, plan.b.width, plan.b.step,
                      plan.sz, plan.cz, plan.u0, plan.v0})
        if (!fits(v)) return;
    RotateRowArgs r;
    r.dst = info.At(0, plan.firstRow);
    r.src = src.bits + src.offset;
    r.rows = plan.lastRow - plan.firstRow + 1;
    r.dstPitch = info.pitch;
    r.dstWidth = info.width;
    r.srcPitch = src.pitch;
    r.sz = static_cast<int32_t>(plan.sz);
    r.cz = static_cast<int32_t>(plan.cz);
    r.u0 = static_cast<int32_t>(plan.u0);
    r.v0 = static_cast<int32_t>(plan.v0);
    r.aStart = static_cast<int32_t>(plan.a.start);
    r.aWidth = static_cast<int32_t>(plan.a.width);
    r.aStep = static_cast<int32_t>(plan.a.step);
    r.bStart = static_cast<int32_t>(plan.b.start);
    r.bWidth = static_cast<int32_t>(plan.b.width);
    r.bStep = static_cast<int32_t>(plan.b.step);
    r.transparent = g_patterns[pattern].transparent;
    r.srcWidth = src.width;
    r.srcHeight = src.height;
    if (useRop)
        RotateRowsRop(r, rop);
    else
        g_orlixRotateRows[(src.bytesPerPixel - 1) & 3](r);
}

}  // namespace

void RotateInit() {
    if (g_rotateBuilt) return;
    g_rotateBuilt = true;
    if (CpuHasMmx()) {
        g_orlixRotateRows[0] = RotateRows8Mmx;
        g_orlixRotateRows[1] = RotateRows16Mmx;
    }
}

void RotateRows8(const RotateRowArgs& args) {
    Rows<1>(args);
}
void RotateRows16(const RotateRowArgs& args) {
    Rows<2>(args);
}
// The packed forms give the same pixels; the portable loop serves for both.
void RotateRows8Mmx(const RotateRowArgs& args) {
    Rows<1>(args);
}
void RotateRows16Mmx(const RotateRowArgs& args) {
    Rows<2>(args);
}
void RotateRowsRop(const RotateRowArgs& args, const uint8_t* rop) {
    if (rop) RopRows(args, rop);
}

void RotateDrawInfo(const SurfaceInfo& info, int x, int y, int pattern, int cx, int cy, int angle, int zoom) {
    Rotate(info, x, y, pattern, cx, cy, angle, zoom, nullptr, false);
}

void RotateDrawRopInfo(const SurfaceInfo& info, int x, int y, int pattern, int cx, int cy, int angle,
                       int zoom, const uint8_t* rop) {
    Rotate(info, x, y, pattern, cx, cy, angle, zoom, rop, true);
}

void WaveRasterDrawInfo(const SurfaceInfo& info, int x, int y, int pattern, int scale, int period, int phase,
                        Blitter blitter, const uint8_t* table) {
    if (period == 0 || !blitter) return;
    BlitParams p = BlitParamsFor(x, y, pattern, scale, 256, table);
    if (!ClipPatternInfo(info, &p)) return;
    const PatternEntry& e = g_patterns[pattern];
    const int64_t h = e.height, c = p.bottomCut;
    const uint8_t* src = p.src;
    uint8_t* const dst0 = p.dst;
    const int64_t firstRow = (src - e.runData) / e.stride;
    const int rows = p.rows;
    p.srcStride = 0;
    for (int k = 0; k < rows; ++k) {
        const int64_t j = h - c - 2 - k;
        const int64_t w = static_cast<int64_t>(g_orlixSin8[(128 * j / h) & 255]) *
                          g_orlixSin8[(256 * j / period + phase) & 255] * h / 65536;
        // Displaced rows that fall outside the pattern's visible rows leave the target as it is.
        const int64_t stored = firstRow + k - w;
        if (stored < e.rows - e.height || stored >= e.rows) continue;
        p.src = e.runData + stored * e.stride;
        p.dst = dst0 + static_cast<int64_t>(k) * p.dstStep;
        p.rows = 1;
        blitter(&p);
    }
}

void WaveRasterDraw2Info(const SurfaceInfo& info, int x, int y, int pattern, int scale, int period,
                         int amplitude, int phase, Blitter blitter, const uint8_t* table) {
    if (period == 0 || !blitter) return;
    BlitParams p = BlitParamsFor(x, y, pattern, scale, 256, table);
    if (!ClipPatternInfo(info, &p)) return;
    const PatternEntry& e = g_patterns[pattern];
    const int64_t P = period < 0 ? -static_cast<int64_t>(period) : period;
    int a = static_cast<int8_t>(amplitude & 0xFF);
    const int clipLeft = info.clipLeft < 0 ? 0 : info.clipLeft;
    const int clipRight = info.clipRight > info.width ? info.width : info.clipRight;
    const int clipWidth = clipRight - clipLeft;
    // The rows hang from the pattern's left edge (x less its hotspot).
    const int64_t x0 = static_cast<int64_t>(x) - e.hotX - clipLeft;
    const int64_t left = static_cast<int64_t>(x) - e.hotX;
    uint8_t* const rowStart = p.dst - (left + p.leftCut);  // column 0 of the first target row
    const int32_t step = p.dstStep;
    const uint8_t* src = p.src;
    const int rows = p.rows;
    p.dstStep = 0;
    p.srcStride = 0;
    for (int k = 0; k < rows; ++k) {
        const int off = (g_orlixSin8[(512 * k / P + phase) & 255] * a) >> 7;
        if (period < 0) a = -a;
        int64_t column = x0 + off;
        int64_t width = e.width < clipWidth - column ? e.width : clipWidth - column;
        int64_t cut = 0;
        if (column < 0) {
            width += column;
            cut = -column;
            column = 0;
        }
        if (width <= 0) continue;
        p.width = static_cast<int32_t>(width);
        p.leftCut = static_cast<int32_t>(cut);
        p.rightCut = static_cast<int32_t>(e.width - cut - width > 0 ? e.width - cut - width : 0);
        p.src = src + static_cast<int64_t>(k) * e.stride;
        p.dst = rowStart + static_cast<int64_t>(k) * step + clipLeft + column;
        p.rows = 1;
        blitter(&p);
    }
}

namespace {
template <class Fn>
void OnScreen(Orlix::ORLIX* surface, Fn fn) {
    if (!surface) return;
    SurfaceInfo info;
    if (!GetSurfaceInfo(&info, surface)) return;
    fn(info);
    g_screenOps.Unlock(surface);
}
}  // namespace

void RotateDraw(Orlix::ORLIX* surface, int x, int y, int pattern, int cx, int cy, int angle, int zoom) {
    if (zoom <= 0) return;
    OnScreen(surface, [&](const SurfaceInfo& i) { RotateDrawInfo(i, x, y, pattern, cx, cy, angle, zoom); });
}

void RotateDrawRop(Orlix::ORLIX* surface, int x, int y, int pattern, int cx, int cy, int angle, int zoom,
                   const uint8_t* rop) {
    if (zoom <= 0 || !rop) return;
    OnScreen(surface,
             [&](const SurfaceInfo& i) { RotateDrawRopInfo(i, x, y, pattern, cx, cy, angle, zoom, rop); });
}

void WaveRasterDraw(Orlix::ORLIX* surface, int x, int y, int pattern, int scale, int period, int phase,
                    Blitter blitter, const uint8_t* table) {
    if (period == 0 || !blitter) return;
    OnScreen(surface, [&](const SurfaceInfo& i) {
        WaveRasterDrawInfo(i, x, y, pattern, scale, period, phase, blitter, table);
    });
}

void WaveRasterDraw2(Orlix::ORLIX* surface, int x, int y, int pattern, int scale, int period, int amplitude,
                     int phase, Blitter blitter, const uint8_t* table) {
    if (period == 0 || !blitter) return;
    OnScreen(surface, [&](const SurfaceInfo& i) {
        WaveRasterDraw2Info(i, x, y, pattern, scale, period, amplitude, phase, blitter, table);
    });
}

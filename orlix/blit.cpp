// The 30 run-length blitters, pattern clipping and the byte-rectangle helpers.
#include "orlix/blit.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <type_traits>

#include "orlix/orlix.h"
#include "orlix/pattern.h"

namespace {

inline uint32_t Load32(const uint8_t* p) {
    uint32_t v;
    std::memcpy(&v, p, 4);
    return v;  // little-endian host
}

// Opaque runs are short: two overlapping word moves beat a call to memcpy.
template <class T>
inline void Move(uint8_t* d, const uint8_t* s) {
    T v;
    std::memcpy(&v, s, sizeof v);
    std::memcpy(d, &v, sizeof v);
}

// Copies n bytes to row + at (nothing when n <= 0). Every length is at most two overlapping moves
// of one size, so a run costs one or two length tests; only runs past 16 bytes loop.
inline void CopyRun(uint8_t* row, int at, const uint8_t* s, int n) {
    if (n > 16) {
        uint8_t* d = row + at;
        do {
            Move<uint64_t>(d, s);
            Move<uint64_t>(d + 8, s + 8);
            d += 16;
            s += 16;
            n -= 16;
        } while (n > 16);
        Move<uint64_t>(d + n - 16, s + n - 16);
        Move<uint64_t>(d + n - 8, s + n - 8);
    } else if (n >= 8) {
        Move<uint64_t>(row + at, s);
        Move<uint64_t>(row + at + n - 8, s + n - 8);
    } else if (n >= 4) {
        Move<uint32_t>(row + at, s);
        Move<uint32_t>(row + at + n - 4, s + n - 4);
    } else if (n > 0) {
        uint8_t* d = row + at;
        d[0] = s[0];
        d[n >> 1] = s[n >> 1];
        d[n - 1] = s[n - 1];
    }
}

struct CopyOp {
    explicit CopyOp(const BlitParams*) {}
    bool Row(uint32_t) { return true; }
    void Pix(uint8_t* d, uint8_t s, int) const { *d = s; }
    static constexpr bool kBulk = true;
};
struct RopOp {
    const uint8_t* t;
    explicit RopOp(const BlitParams* p) : t(p->table) {}
    bool Row(uint32_t) { return true; }
    void Pix(uint8_t* d, uint8_t s, int) const { *d = t[static_cast<uint32_t>(s) << 8 | *d]; }
    static constexpr bool kBulk = false;
};
struct SrcMapOp {
    const uint8_t* t;
    explicit SrcMapOp(const BlitParams* p) : t(p->table) {}
    bool Row(uint32_t) { return true; }
    void Pix(uint8_t* d, uint8_t s, int) const { *d = t[s]; }
    static constexpr bool kBulk = false;
};
struct DstMapOp {
    const uint8_t* t;
    explicit DstMapOp(const BlitParams* p) : t(p->table) {}
    bool Row(uint32_t) { return true; }
    void Pix(uint8_t* d, uint8_t, int) const { *d = t[*d]; }
    static constexpr bool kBulk = false;
};
// Column phase p draws when bit 7 - (p mod 8) of the row's mask byte is set.
struct StippleOp {
    uint8_t mask = 0;
    explicit StippleOp(const BlitParams*) {}
    bool Row(uint32_t stipple) {
        mask = static_cast<uint8_t>(stipple);
        return mask != 0;
    }
    void Pix(uint8_t* d, uint8_t s, int phase) const {
        if ((mask << (phase & 7)) & 0x80) *d = s;
    }
    static constexpr bool kBulk = false;
};

template <class Op>
constexpr bool kNeedsTable = !std::is_same_v<Op, CopyOp> && !std::is_same_v<Op, StippleOp>;

// What every row of one draw shares, held in registers: a target byte store may alias anything in
// memory, so fields read through the parameter block would be reloaded after each pixel.
struct RowShape {
    int width;      // visible target pixels
    int cut;        // pixels cut off where the walk begins (left, or right when mirrored)
    int phaseBase;  // stipple phase of the first visible pixel
};

// Reads the record at pos into (k, n, data), its run kept inside the stride, and where the next
// record starts; false past the stride. The next place comes from the stored length: a run cut
// at the stride puts it past the stride all the same, and the walk's chain of loads stays short.
inline bool ReadRecord(const uint8_t* row, uint32_t stride, uint32_t pos, int& k, int& n, uint32_t& data,
                       uint32_t& next) {
    if (pos + 4 > stride) return false;
    const uint32_t word = Load32(row + pos);
    k = static_cast<int>(word & 0xFFFF);
    data = pos + 4;
    const uint32_t run = word >> 16;
    next = (data + run + 3) & ~3u;
    const uint32_t room = stride - data;
    n = static_cast<int>(run < room ? run : room);
    return true;
}

// Reads a row's records up to the cut: the one that reaches it is entered there. False when
// the row ends first.
inline bool EnterRow(const uint8_t* row, uint32_t stride, int cut, int& k, int& n, uint32_t& data,
                     uint32_t& next) {
    if (!ReadRecord(row, stride, 0, k, n, data, next)) return false;
    while (cut > 0) {
        if (k + n < cut) {
            cut -= k + n;
            if (!ReadRecord(row, stride, next, k, n, data, next)) return false;
            continue;
        }
        if (k >= cut) {
            k -= cut;
        } else {
            const int off = cut - k;
            data += static_cast<uint32_t>(off);
            n -= off;
            k = 0;
        }
        break;
    }
    return true;
}

// Plain and mirror: one stored pixel per target pixel.
template <class Op, bool Mirror>
void WalkRow(Op& op, const RowShape& shape, const uint8_t* row, uint32_t stride, uint8_t* dst) {
    const int w = shape.width;
    const int cut = shape.cut;
    uint32_t data, next;
    int k, n;
    if (!EnterRow(row, stride, cut, k, n, data, next)) return;
    int left = w;  // visible pixels still ahead
    uint8_t* d = Mirror ? dst + w - 1 : dst;
    for (int done = 0;;) {  // done: visible pixels passed, for the stipple phase
        if (k >= left) return;
        d += Mirror ? -k : k;
        left -= k;
        done += k;
        const uint8_t* s = row + data;
        const int m = n < left ? n : left;
        if constexpr (Op::kBulk && !Mirror) {
            CopyRun(d, 0, s, m);
            d += m;
        } else {
            const int phase = shape.phaseBase + done;
            for (int i = 0; i < m; ++i) op.Pix(Mirror ? d - i : d + i, s[i], phase + i);
            d += Mirror ? -m : m;
        }
        if (n >= left) return;
        left -= n;
        done += n;
        if (!ReadRecord(row, stride, next, k, n, data, next)) return;
    }
}

// The plain copy walks two rows at once. Each row's walk is a chain of dependent loads (a
// record's length gives the next record's place); two independent chains keep the processor
// busy while either waits.
constexpr int kPairedWidth = 48;

struct CopyWalk {
    const uint8_t* row;
    uint8_t* dst;
    int x;  // target column the next skip starts at; at or past the width once the row is done
    int k, n;
    uint32_t data, next;

    bool Enter(const uint8_t* r, uint8_t* d, uint32_t stride, int cut, int w) {
        row = r;
        dst = d;
        x = 0;
        if (EnterRow(r, stride, cut, k, n, data, next)) return true;
        return Finish(w);
    }
    // A finished walk stays finished: further steps copy nothing (no room is left).
    bool Finish(int w) {
        x = w;
        k = n = 0;
        return false;
    }
    // Copies the current record's run; false once the row is done.
    bool Step(int w, uint32_t stride) {
        x += k;
        const int room = w - x;
        CopyRun(dst, x, row + data, n < room ? n : room);
        x += n;
        if (x >= w) return Finish(w);
        if (!ReadRecord(row, stride, next, k, n, data, next)) return Finish(w);
        return true;
    }
};

void CopyRows(const RowShape& shape, const uint8_t*& src, uint8_t*& dst, int& rows, intptr_t srcStride,
              intptr_t dstStep, uint32_t stride) {
    const int w = shape.width;
    for (; rows >= 2; rows -= 2) {
        CopyWalk a, b;
        bool liveA = a.Enter(src, dst, stride, shape.cut, w);
        bool liveB = b.Enter(src + srcStride, dst + dstStep, stride, shape.cut, w);
        // One test for both rows: the shorter one idles on its finished state meanwhile.
        while (liveA | liveB) {
            liveA = a.Step(w, stride);
            liveB = b.Step(w, stride);
        }
        src += 2 * srcStride;
        dst += 2 * dstStep;
    }
    if (rows == 1) {
        CopyWalk a;
        for (bool live = a.Enter(src, dst, stride, shape.cut, w); live;) live = a.Step(w, stride);
        src += srcStride;
        dst += dstStep;
        rows = 0;
    }
}

// The scaled walk at a scale of 256 (as the vertically scaled draws use it), without the
// accumulator: one stored pixel a column, in runs. It keeps the scaled walk's left edge: a record
// that reaches one pixel into the cut puts that pixel on column 0 and leaves out its next one.
template <class Op, bool Mirror>
void WalkRowUnit(Op& op, const BlitParams* p, const uint8_t* row, uint32_t stride, uint8_t* dst) {
    const int width = p->width;
    const int phaseBase = p->x + 2 * p->leftCut;
    uint8_t* const last = dst + width - 1;
    int64_t col = -static_cast<int64_t>(Mirror ? p->rightCut : p->leftCut);
    auto put = [&](int64_t c, uint8_t v, int phase) { op.Pix(Mirror ? last - c : dst + c, v, phase); };
    for (uint32_t pos = 0; pos + 4 <= stride;) {
        const uint32_t word = Load32(row + pos);
        const uint32_t data = pos + 4;
        int64_t n = word >> 16;
        if (n > stride - data) n = stride - data;
        col += word & 0xFFFF;
        if (col >= width) return;
        const uint8_t* src = row + data;
        int64_t i = 0;
        int written = 0;  // target pixels this record wrote, for the stipple phase
        if (col < -1) {
            const int64_t skip = std::min(n, -1 - col);
            i = skip;
            col += skip;
        }
        if (i < n && col == -1) {
            put(0, src[i], phaseBase + written++);
            i += 2;  // the next pixel would land on column 0 again
            col += 2;
        }
        if (i < n) {
            const int64_t m = std::min(n - i, width - col);
            if constexpr (Op::kBulk && !Mirror) {
                CopyRun(dst, static_cast<int>(col), src + i, static_cast<int>(m));
            } else {
                for (int64_t j = 0; j < m; ++j) put(col + j, src[i + j], phaseBase + written++);
            }
            if (n - i >= width - col) return;
            col += n - i;
        } else {
            col += n - i;  // past the record's end by the pixel left out, or exactly at it
        }
        pos = (data + static_cast<uint32_t>(n) + 3) & ~3u;
    }
}

// Scaled and spread: a position accumulator in 8.8 maps stored pixels to target columns.
template <class Op, bool Mirror, bool Spread>
void WalkRowScaled(Op& op, const BlitParams* p, const uint8_t* row, uint32_t stride, uint8_t* dst) {
    const int64_t s = p->scaleX;
    const int width = p->width;
    const int cut = Mirror ? p->rightCut : p->leftCut;
    const int phaseBase = p->x + 2 * p->leftCut;
    int64_t a = -static_cast<int64_t>(cut) * 256;
    auto put = [&](int col, uint8_t v, int phase) {
        op.Pix(Mirror ? dst + width - 1 - col : dst + col, v, phase);
    };
    uint32_t pos = 0;
    for (;;) {
        if (pos + 4 > stride) return;
        uint32_t word = Load32(row + pos);
        int k = static_cast<int>(word & 0xFFFF);
        int n = static_cast<int>(word >> 16);
        uint32_t data = pos + 4;
        if (static_cast<uint32_t>(n) > stride - data) n = static_cast<int>(stride - data);
        a += k * s;
        if ((a >> 8) >= width) return;
        const uint8_t* src = row + data;
        int i = 0;
        while (i < n && a < -s) a += s, ++i;
        int written = 0;  // target pixels this run wrote, for the stipple phase
        int last = -1;
        for (; i < n; ++i, a += s) {
            int col = a < 0 ? 0 : static_cast<int>(a >> 8);
            if (col >= width) return;
            if (s <= 256) {
                if (col <= last) continue;
                put(col, src[i], phaseBase + written++);
                last = col;
            } else if (Spread) {
                put(col, src[i], phaseBase + written++);
            } else {
                int64_t endCol = (a + s) >> 8;
                int e = endCol >= width ? width : static_cast<int>(endCol);
                for (int c = col; c < e; ++c) put(c, src[i], phaseBase + written++);
                if (e >= width) return;
            }
        }
        pos = (data + static_cast<uint32_t>(n) + 3) & ~3u;
    }
}

template <class Op, int Variant>  // 0 plain, 1 scaled, 2 spread
void Blit(BlitParams* p, bool mirror) {
    if constexpr (kNeedsTable<Op>) {
        if (!p->table) return;  // nothing to look colours up in
    }
    if (p->pattern < 0 || p->pattern >= kPatternLimit || !p->src || !p->dst) return;
    const uint32_t stride = static_cast<uint32_t>(g_patterns[p->pattern].stride);
    Op op(p);
    // The block's moving fields live in locals and are written back once, as if stepped row by row.
    uint8_t* dst = p->dst;
    const uint8_t* src = p->src;
    uint32_t stipple = p->stipple;
    int rows = p->rows;
    const intptr_t dstStep = p->dstStep, srcStride = p->srcStride;
    const RowShape shape{p->width, mirror ? p->rightCut : p->leftCut,
                         p->x + (mirror ? p->rightCut : p->leftCut)};
    if constexpr (std::is_same_v<Op, CopyOp> && Variant == 0) {
        // Rows far enough apart never share a target byte, so their order does not matter. Narrow
        // rows hold too few records for the pairing to pay (measured: it loses at 32 pixels and
        // gains about a tenth at 64).
        const intptr_t apart = dstStep < 0 ? -dstStep : dstStep;
        if (!mirror && rows > 1 && shape.width >= kPairedWidth && apart >= shape.width) {
            const int turn = 8 * (rows & 3);  // the stipple turns a byte a row
            CopyRows(shape, src, dst, rows, srcStride, dstStep, stride);
            if (turn) stipple = (stipple >> turn) | (stipple << (32 - turn));
        }
    }
    const bool unit = Variant != 0 && p->scaleX == 256;
    for (; rows > 0; --rows) {
        if (op.Row(stipple)) {
            if constexpr (Variant == 0) {
                mirror ? WalkRow<Op, true>(op, shape, src, stride, dst)
                       : WalkRow<Op, false>(op, shape, src, stride, dst);
            } else if (unit) {
                mirror ? WalkRowUnit<Op, true>(op, p, src, stride, dst)
                       : WalkRowUnit<Op, false>(op, p, src, stride, dst);
            } else {
                mirror ? WalkRowScaled<Op, true, Variant == 2>(op, p, src, stride, dst)
                       : WalkRowScaled<Op, false, Variant == 2>(op, p, src, stride, dst);
            }
        }
        dst += dstStep;
        src += srcStride;
        stipple = (stipple >> 8) | (stipple << 24);
    }
    if (p->rows > 0) {
        p->dst = dst;
        p->src = src;
        p->stipple = stipple;
        p->rows = rows;
    }
}

}  // namespace

#define VUMI_BLITTERS(Kind, Op)                    \
    void Blit##Kind(BlitParams* p) {               \
        Blit<Op, 0>(p, false);                     \
    }                                              \
    void Blit##Kind##Mirror(BlitParams* p) {       \
        Blit<Op, 0>(p, true);                      \
    }                                              \
    void Blit##Kind##Scaled(BlitParams* p) {       \
        Blit<Op, 1>(p, false);                     \
    }                                              \
    void Blit##Kind##ScaledMirror(BlitParams* p) { \
        Blit<Op, 1>(p, true);                      \
    }                                              \
    void Blit##Kind##Spread(BlitParams* p) {       \
        Blit<Op, 2>(p, false);                     \
    }                                              \
    void Blit##Kind##SpreadMirror(BlitParams* p) { \
        Blit<Op, 2>(p, true);                      \
    }

VUMI_BLITTERS(Copy, CopyOp)
VUMI_BLITTERS(Rop, RopOp)
VUMI_BLITTERS(SrcMap, SrcMapOp)
VUMI_BLITTERS(Stipple, StippleOp)
VUMI_BLITTERS(DstMap, DstMapOp)
#undef VUMI_BLITTERS

int ClipPatternInfo(const SurfaceInfo& info, BlitParams* p) {
    if (p->pattern < 0 || p->pattern >= kPatternLimit) return 0;
    const PatternEntry& e = g_patterns[p->pattern];
    if (!e.header || !e.runData || e.bytesPerPixel != 1 || info.bytesPerPixel != 1 || !info.bits) return 0;
    const int64_t left = static_cast<int64_t>(p->x) - e.hotX;
    const int64_t right = left + static_cast<int64_t>(e.width) * p->scaleX / 256;
    const int64_t top = static_cast<int64_t>(p->y) - e.hotY;
    const int64_t bottom = top + static_cast<int64_t>(e.height) * p->scaleY / 256;
    // The clip rectangle, kept inside the surface so that no draw can leave it.
    const int64_t cl = info.clipLeft < 0 ? 0 : info.clipLeft;
    const int64_t ct = info.clipTop < 0 ? 0 : info.clipTop;
    const int64_t cr = info.clipRight > info.width ? info.width : info.clipRight;
    const int64_t cb = info.clipBottom > info.height ? info.height : info.clipBottom;
    const int64_t L = left > cl ? left : cl, R = right < cr ? right : cr;
    const int64_t T = top > ct ? top : ct, B = bottom < cb ? bottom : cb;
    if (L >= R || T >= B) return 0;
    p->width = static_cast<int32_t>(R - L);
    p->rows = static_cast<int32_t>(B - T);
    p->leftCut = static_cast<int32_t>(L - left);
    p->rightCut = static_cast<int32_t>(right - R);
    p->bottomCut = static_cast<int32_t>(bottom - B);
    p->srcStride = e.stride;
    int64_t c = p->scaleY == 256 ? p->bottomCut : static_cast<int64_t>(p->bottomCut) * 256 / p->scaleY;
    int64_t firstRow = e.rows - e.height + c;
    if (firstRow < 0 || firstRow >= e.rows) return 0;
    p->src = e.runData + firstRow * e.stride;
    p->dst = info.At(static_cast<int>(L), static_cast<int>(B - 1));
    p->dstStep = -info.pitch;
    return 1;
}

void DrawPatternInfo(const SurfaceInfo& info, int x, int y, int pattern, int scale, Blitter blitter,
                     const uint8_t* table) {
    BlitParams p = BlitParamsFor(x, y, pattern, scale, 256, table);
    if (!blitter || !ClipPatternInfo(info, &p)) return;
    blitter(&p);
}

void RasterBlitInfo(const SurfaceInfo& info, int x, int y, int pattern, int scaleX, int scaleY,
                    Blitter blitter, const uint8_t* table) {
    if (scaleY <= 0 || !blitter) return;
    BlitParams p = BlitParamsFor(x, y, pattern, scaleX, scaleY, table);
    if (!ClipPatternInfo(info, &p)) return;
    if (scaleY == 256) {
        blitter(&p);
        return;
    }
    const PatternEntry& e = g_patterns[pattern];
    const uint8_t* src = p.src;
    // Stored rows left above the first one drawn; no row past the visible ones is read.
    const int64_t available = (e.runData + static_cast<int64_t>(e.rows) * e.stride - src) / e.stride;
    const int total = p.rows;
    p.srcStride = 0;
    if (scaleY < 256) {
        for (int k = 0; k < total; ++k) {
            int64_t i = static_cast<int64_t>(k) * 256 / scaleY;
            if (i >= available) break;
            p.src = src + i * e.stride;
            p.rows = 1;
            blitter(&p);
        }
        return;
    }
    int remaining = total;
    for (int64_t i = 0; remaining > 0 && i < available; ++i) {
        int n = static_cast<int>((i + 1) * scaleY / 256 - i * scaleY / 256);
        if (n > remaining || i == available - 1) n = remaining;
        if (n <= 0) continue;
        p.src = src + i * e.stride;
        p.rows = n;
        blitter(&p);
        remaining -= n;
    }
}

void RectCopy8(uint8_t* dst, int dstPitch, const uint8_t* src, int srcPitch, int widthBytes, int rows) {
    if (!dst || !src || widthBytes <= 0) return;
    for (int r = 0; r < rows; ++r) {
        std::memmove(dst, src, static_cast<size_t>(widthBytes));
        dst += dstPitch;
        src += srcPitch;
    }
}

void RectFill8(uint8_t* dst, int pitch, int widthBytes, int rows, uint8_t value) {
    if (!dst || widthBytes <= 0) return;
    for (int r = 0; r < rows; ++r) {
        std::memset(dst, value, static_cast<size_t>(widthBytes));
        dst += pitch;
    }
}

int ClipPattern(Orlix::ORLIX* surface, BlitParams* params) {
    if (!surface || !params) return 0;
    SurfaceInfo info;
    if (!GetSurfaceInfo(&info, surface)) return 0;
    if (!ClipPatternInfo(info, params)) {
        g_screenOps.Unlock(surface);
        return 0;
    }
    return 1;
}

void DrawPattern(Orlix::ORLIX* surface, int x, int y, int pattern, int scale, Blitter blitter,
                 const uint8_t* table) {
    if (!surface || !blitter) return;
    SurfaceInfo info;
    if (!GetSurfaceInfo(&info, surface)) return;
    DrawPatternInfo(info, x, y, pattern, scale, blitter, table);
    g_screenOps.Unlock(surface);
}

void RasterBlit(Orlix::ORLIX* surface, int x, int y, int pattern, int scaleX, int scaleY, Blitter blitter,
                const uint8_t* table) {
    if (!surface || !blitter || scaleY <= 0) return;
    SurfaceInfo info;
    if (!GetSurfaceInfo(&info, surface)) return;
    RasterBlitInfo(info, x, y, pattern, scaleX, scaleY, blitter, table);
    g_screenOps.Unlock(surface);
}

int SaveScreenRect(Orlix::ORLIX* surface, const BlitRect* rect, ScreenSave* save) {
    if (!surface || !save) return 0;
    BlitRect r{0, 0, surface->width, surface->height};
    if (rect) {
        r.left = rect->left > surface->clip.left ? rect->left : surface->clip.left;
        r.top = rect->top > surface->clip.top ? rect->top : surface->clip.top;
        r.right = rect->right < surface->clip.right ? rect->right : surface->clip.right;
        r.bottom = rect->bottom < surface->clip.bottom ? rect->bottom : surface->clip.bottom;
        if (r.left >= r.right || r.top >= r.bottom) return 0;
    }
    SurfaceInfo info;
    if (!GetSurfaceInfo(&info, surface)) return 0;
    // The clip rectangle may reach past the buffer; never copy beyond it.
    if (r.left < 0) r.left = 0;
    if (r.top < 0) r.top = 0;
    if (r.right > info.width) r.right = info.width;
    if (r.bottom > info.height) r.bottom = info.height;
    if (r.left >= r.right || r.top >= r.bottom) {
        g_screenOps.Unlock(surface);
        return 0;
    }
    const int b = info.bytesPerPixel;
    const int rowBytes = ((r.right - r.left) * b + 3) & ~3;
    auto* buffer = static_cast<uint8_t*>(std::malloc(static_cast<size_t>(rowBytes) * (r.bottom - r.top)));
    if (!buffer) {
        g_screenOps.Unlock(surface);
        return 0;
    }
    RectCopy8(buffer, rowBytes, info.At(r.left, r.top), info.pitch, (r.right - r.left) * b, r.bottom - r.top);
    g_screenOps.Unlock(surface);
    save->rect = r;
    save->rowBytes = rowBytes;
    save->bytesPerPixel = b;
    save->buffer = buffer;
    return 1;
}

int RestoreScreenRect(Orlix::ORLIX* surface, ScreenSave* save, int flags) {
    if (!save || !save->buffer) return 0;
    if ((flags & 2) && surface) {
        SurfaceInfo info;
        if (!GetSurfaceInfo(&info, surface)) return 0;
        if (save->bytesPerPixel == info.bytesPerPixel) {
            BlitRect r = save->rect;
            if (r.left < 0) r.left = 0;
            if (r.top < 0) r.top = 0;
            if (r.right > info.width) r.right = info.width;
            if (r.bottom > info.height) r.bottom = info.height;
            // Never more than the saved rows hold.
            if (r.right - r.left > save->rect.right - save->rect.left)
                r.right = r.left + save->rect.right - save->rect.left;
            if (r.bottom - r.top > save->rect.bottom - save->rect.top)
                r.bottom = r.top + save->rect.bottom - save->rect.top;
            if (r.left < r.right && r.top < r.bottom)
                RectCopy8(info.At(r.left, r.top), info.pitch, save->buffer, save->rowBytes,
                          (r.right - r.left) * info.bytesPerPixel, r.bottom - r.top);
        }
        g_screenOps.Unlock(surface);
    }
    if (flags & 1) {
        std::free(save->buffer);
        save->buffer = nullptr;
    }
    return 1;
}

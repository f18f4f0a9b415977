// Flagged pattern draws: one record describes the whole draw; the default hook clips and calls
// the blitters row by row as the vertical mode asks.
#include "orlix/flag_draw.h"

#include <cstdlib>

#include "orlix/flag_draw_internal.h"
#include "orlix/orlix.h"
#include "orlix/pattern.h"
#include "orlix/pattern_pixels.h"
#include "orlix/tables.h"
#include "orlix/tables_internal.h"

// Indexed by the low six flag bits (mirror, scale, kind and spread together), so a draw finds its
// blitter with one lookup.
Blitter g_orlixBlitters[64];
FlagDrawHook g_orlixFlagDrawHook = RenderPatternDefault;

namespace {

// The blitter for each combination of mirror, scale, kind and spread bits.
struct BlitterTableInit {
    BlitterTableInit() {
        static const Blitter kinds[5][6] = {
            {BlitCopy, BlitCopyMirror, BlitCopyScaled, BlitCopyScaledMirror, BlitCopySpread,
             BlitCopySpreadMirror},
            {BlitRop, BlitRopMirror, BlitRopScaled, BlitRopScaledMirror, BlitRopSpread, BlitRopSpreadMirror},
            {BlitSrcMap, BlitSrcMapMirror, BlitSrcMapScaled, BlitSrcMapScaledMirror, BlitSrcMapSpread,
             BlitSrcMapSpreadMirror},
            {BlitStipple, BlitStippleMirror, BlitStippleScaled, BlitStippleScaledMirror, BlitStippleSpread,
             BlitStippleSpreadMirror},
            {BlitDstMap, BlitDstMapMirror, BlitDstMapScaled, BlitDstMapScaledMirror, BlitDstMapSpread,
             BlitDstMapSpreadMirror},
        };
        for (int f = 0; f < 64; ++f) {
            int kind = (f >> 2) & 7;
            // Only five kinds have a row, so 5 to 7 take the copy row instead of indexing past the
            // end.
            if (kind > 4) kind = 0;
            // Columns come in pairs, plain then mirrored, and spread counts only together with
            // scale. For example f = 46 (binary 101110) gives kind 3 and variant 4, so
            // BlitStippleSpread, while f = 32 has spread alone and gets BlitCopy.
            int variant = (f & kDrawScaleX) ? ((f & kDrawSpread) ? 4 : 2) : 0;
            g_orlixBlitters[f] = kinds[kind][variant + (f & kDrawMirror)];
        }
    }
} g_blitterTableInit;

uint32_t RotateLeft(uint32_t v, int n) {
    n &= 31;
    // Shifting a 32-bit value by 32 is undefined in C++, so a turn of 0 returns v as it is.
    return n ? (v << n) | (v >> (32 - n)) : v;
}

// The record's rectangle: hotspot and size scaled as the flags ask.
struct DrawGeometry {
    int flags = 0;
    // Target pixels before clipping, with right and bottom exclusive; 64 bits keep large positions
    // and scales from overflowing.
    int64_t left = 0, right = 0, top = 0, bottom = 0;
    int sy = 256;
};

// Scales are in 256ths. With x = 100, hotX = 10, width = 40 and scaleX = 128, left is 100 - 5 = 95
// and right is 95 + 20 = 115. The returned flags can differ from the record's, so the renderer
// must go on with g.flags.
DrawGeometry Geometry(const PatternEntry& e, const PatDrawRecord& r) {
    DrawGeometry g;
    g.flags = r.flags;
    if ((g.flags & kDrawScaleX) && r.scaleX == 256) g.flags &= ~kDrawScaleX;
    if (g.flags & kDrawScaleX) {
        g.left = static_cast<int64_t>(r.x) - static_cast<int64_t>(e.hotX) * r.scaleX / 256;
        g.right = g.left + static_cast<int64_t>(e.width) * r.scaleX / 256;
    } else {
        g.left = static_cast<int64_t>(r.x) - e.hotX;
        g.right = g.left + e.width;
    }
    // Bit 8 is set in the odd modes, the ones that scale vertically. A scale of 256 turns the draw
    // into mode 0, and a smaller one clears bits 9 and 10, which leaves mode 1; modes 3, 5 and 7
    // therefore survive only when enlarging.
    if (g.flags & (1 << 8)) {
        g.sy = r.scaleY;
        if (g.sy == 256)
            g.flags &= ~kDrawModeMask;
        else if (g.sy < 256)
            g.flags &= ~(3 << 9);
    }
    // Tested again because the block above may just have cleared the bit.
    if (g.flags & (1 << 8)) {
        g.top = static_cast<int64_t>(r.y) - static_cast<int64_t>(e.hotY) * g.sy / 256;
        g.bottom = g.top + static_cast<int64_t>(e.height) * g.sy / 256;
    } else {
        g.top = static_cast<int64_t>(r.y) - e.hotY;
        g.bottom = g.top + e.height;
    }
    return g;
}

bool Usable(int number) {
    return number >= 0 && number < kPatternLimit && g_patterns[number].header && g_patterns[number].runData;
}

}  // namespace

// Clips the record's rectangle, turns the rows cut away into a first stored row, then either gives
// the blitter the whole block or feeds it rows and spans by mode. Both target and pattern must
// hold one byte per pixel, otherwise nothing is drawn.
void RenderPatternDefault(const SurfaceInfo& t, const PatDrawRecord& r) {
    if (!Usable(r.pattern) || !t.bits || t.bytesPerPixel != 1) return;
    const PatternEntry& e = g_patterns[r.pattern];
    if (e.bytesPerPixel != 1) return;
    const int h = e.height;
    DrawGeometry g = Geometry(e, r);
    int flags = g.flags;
    const int mode = (flags >> 8) & 7;
    if (mode == 6) return;

    // The clip is cut down to the surface itself, so a clip rectangle larger than the target can't
    // lead to writes outside it.
    const int64_t cl = t.clipLeft < 0 ? 0 : t.clipLeft, ct = t.clipTop < 0 ? 0 : t.clipTop;
    const int64_t cr = t.clipRight > t.width ? t.width : t.clipRight;
    const int64_t cb = t.clipBottom > t.height ? t.height : t.clipBottom;
    const int64_t L = g.left > cl ? g.left : cl, R = g.right < cr ? g.right : cr;
    const int64_t T = g.top > ct ? g.top : ct, B = g.bottom < cb ? g.bottom : cb;
    // A vertical scale of 0 gives an empty rectangle and ends here, before the divisions by g.sy
    // below.
    if (L >= R || T >= B) return;

    BlitParams p;
    p.x = static_cast<int32_t>(g.left);
    p.y = static_cast<int32_t>(g.top);
    p.pattern = r.pattern;
    p.scaleX = (flags & kDrawScaleX) ? r.scaleX : 256;
    p.scaleY = g.sy;
    p.table = r.table;
    p.width = static_cast<int32_t>(R - L);
    p.rows = static_cast<int32_t>(B - T);
    p.leftCut = static_cast<int32_t>(L - g.left);
    p.rightCut = static_cast<int32_t>(g.right - R);
    const bool flipped = (flags & kDrawFlip) != 0;
    int64_t c;
    // An unflipped draw starts at the lowest visible row and steps up; a flipped one starts at the
    // highest and steps down. c counts the target rows clipped off before that start: with top 10,
    // bottom 50 and a visible part of 20 to 45, it is 5 unflipped and 10 flipped.
    if (!flipped) {
        c = g.bottom - B;
        p.dst = t.At(static_cast<int>(L), static_cast<int>(B - 1));
        p.dstStep = -t.pitch;
    } else {
        c = T - g.top;
        p.dst = t.At(static_cast<int>(L), static_cast<int>(T));
        p.dstStep = t.pitch;
    }
    p.bottomCut = static_cast<int32_t>(c);
    int64_t cut = c, rem = 0;
    // Converts clipped target rows to stored rows. With sy = 512 and c = 5, cut is 1280 / 512 = 2
    // and rem is 256, meaning one of the two target rows of stored row 2 is already gone.
    if (flags & (1 << 8)) {
        cut = c * 256 / g.sy;
        rem = c * 256 % g.sy;
    }
    // When more rows are stored than the height, the surplus at the start is skipped: 40 rows, a
    // height of 32 and a cut of 5 start at row 13.
    const int64_t firstRow = cut + e.rows - h;
    if (firstRow < 0 || firstRow >= e.rows) return;
    const uint8_t* src = e.runData + firstRow * e.stride;
    // Stored rows from the first chosen one to the top of the pattern: no draw reads past them.
    const int64_t available = e.rows - firstRow;
    p.src = src;
    p.srcStride = e.stride;

    int kind = (flags >> 2) & 7;
    if (kind == 3 || kind == 7) {
        if (r.stipple == -1) {
            // A stipple of -1 turns kind 3 into kind 0, the plain copy, so this has to happen
            // before the blitter is looked up.
            flags &= ~(3 << 2);
        } else {
            uint32_t word = static_cast<uint32_t>(r.stipple);
            if (flipped)
                word = (word >> 24) | ((word >> 8) & 0xFF00) | ((word << 8) & 0xFF0000) | (word << 24);
            // The word holds one byte per row for four rows. The turn depends on the absolute
            // target row B, so the phase of an unflipped draw doesn't move with its clipping; B =
            // 45 gives 45 % 4 = 1, a turn of 8 bits.
            p.stipple = RotateLeft(word, 8 * static_cast<int>(B % 4));
        }
    }
    Blitter blit = g_orlixBlitters[flags & 0x3F];
    uint8_t* const dst0 = p.dst;
    const int rows = p.rows;
    const int64_t spanWidth = g.right - g.left;

    // One target row k from stored row i (counted from the first chosen row).
    auto drawRow = [&](int k, int64_t i) {
        // Waves can ask for rows outside the pattern; those target rows stay untouched.
        if (i < 0 || i >= available) return;
        p.dst = dst0 + static_cast<int64_t>(k) * p.dstStep;
        p.src = src + i * e.stride;
        p.rows = 1;
        blit(&p);
    };

    // Only the low byte counts, read as signed: 200 becomes -56 and 256 becomes 0.
    int amplitude = static_cast<int8_t>(r.amplitude & 0xFF);
    if ((mode == 2 || mode == 3) && amplitude == 0) {
        // No horizontal wave: the plain or scaled road.
        if (mode == 2) {
            blit(&p);
            return;
        }
    }
    switch (mode) {
        case 0:
            blit(&p);
            return;
        case 1:
        case 7:
        case 3: {
            // Leaves the switch for the horizontal wave code below it.
            if (mode == 3 && amplitude != 0) break;
            if (g.sy < 256) {
                // Shrinking picks one stored row per target row: at sy = 128, k = 3 takes stored
                // row 6.
                for (int k = 0; k < rows; ++k) drawRow(k, static_cast<int64_t>(k) * 256 / g.sy);
                return;
            }
            int filled = 0;
            int64_t prev = rem;
            for (int64_t i = 0; filled < rows && i < available; ++i) {
                int64_t next = (i + 1) * g.sy;
                // The difference of the two rounded-down ends is the number of target rows this
                // stored row covers. Continuing the example of sy = 512 and rem = 256, row 0 gets
                // 2 - 1 = 1 and row 1 gets 4 - 2 = 2.
                int n = static_cast<int>(next / 256 - prev / 256);
                prev = next;
                // The last stored row takes whatever is left, so rounding can't leave a gap at the
                // end.
                if (n > rows - filled || i == available - 1) n = rows - filled;
                if (n <= 0) continue;
                // Mode 7 draws just the first target row of a span and leaves the others as they
                // were.
                if (mode == 7) {
                    drawRow(filled, i);
                    // The skipped rows of the span still take their turn of the stipple word.
                    for (int s = 1; s < n; ++s) p.stipple = (p.stipple >> 8) | (p.stipple << 24);
                } else {
                    p.dst = dst0 + static_cast<int64_t>(filled) * p.dstStep;
                    p.src = src + i * e.stride;
                    // A source step of 0 repeats the same stored row over the n target rows.
                    p.srcStride = 0;
                    p.rows = n;
                    blit(&p);
                }
                filled += n;
            }
            return;
        }
        case 4:
        case 5: {
            if (r.period <= 0) return;
            const int64_t P = r.period;
            const int64_t height = mode == 5 ? g.bottom - g.top : h;
            if (height <= 0) return;
            int64_t j = (mode == 5 ? static_cast<int64_t>(h) * g.sy / 256 : h) - c - 1;
            for (int k = 0; k < rows; ++k, --j) {
                // The first index goes once round the 256 table entries every P rows, the second
                // crosses only half of them over the full height. With P = 64 and j = 16 the first
                // is 64 plus the phase. The record's amplitude plays no part here; the shift
                // scales with h.
                int64_t w = static_cast<int64_t>(g_orlixSin8[(256 * j / P + r.phase) & 255]) * h *
                            g_orlixSin8[(128 * j / height) & 255] / 65536;
                int64_t base = mode == 5 ? static_cast<int64_t>(k) * 256 / g.sy : k;
                drawRow(k, base - w);
            }
            return;
        }
        default:
            return;
    }

    // Horizontal waves (modes 2 and 3 with an amplitude).
    if (r.period == 0) return;
    // Widened before negating, since the lowest 32-bit value has no positive counterpart.
    const int64_t P = r.period < 0 ? -static_cast<int64_t>(r.period) : r.period;
    int a = amplitude;
    const int64_t n = static_cast<int64_t>(rows) * 256 / g.sy;
    uint8_t* const rowBase = dst0 - (L - 0);  // column 0 of the first target row
    for (int k = 0; k < rows; ++k) {
        int off = (g_orlixSin8[(512 * k / P + r.phase) & 255] * a) >> 7;
        // A negative period sends alternate rows in opposite directions. This must stay above the
        // continue statements, or a clipped row would upset the alternation.
        if (r.period < 0) a = -a;
        const int64_t rowLeft = g.left + off, rowRight = rowLeft + spanWidth;
        // Rows are clipped one by one because the wave shifts their edges; the cuts and width
        // passed to the blitter follow from l and rr.
        const int64_t l = rowLeft > cl ? rowLeft : cl, rr = rowRight < cr ? rowRight : cr;
        if (l >= rr) continue;
        // Mode 3 spreads n stored rows over the target rows: with sy = 512 and 40 rows, n is 20
        // and k = 7 reads row 7 * 20 / 40 = 3.
        int64_t i = mode == 3 ? (2 * k * n) / (2 * static_cast<int64_t>(rows)) : k;
        if (i < 0 || i >= available) continue;
        p.x = static_cast<int32_t>(rowLeft);
        p.leftCut = static_cast<int32_t>(l - rowLeft);
        p.rightCut = static_cast<int32_t>(rowRight - rr);
        p.width = static_cast<int32_t>(rr - l);
        p.dst = rowBase + static_cast<int64_t>(k) * p.dstStep + l;
        p.src = src + i * e.stride;
        p.rows = 1;
        blit(&p);
    }
}

int ClipPatternRect(const BlitRect& clip, const PatDrawRecord& r, BlitRect* out) {
    if (!Usable(r.pattern)) return 0;
    DrawGeometry g = Geometry(g_patterns[r.pattern], r);
    // Bit 9 covers the horizontal wave modes, whose rows swing to both sides of the plain
    // rectangle.
    if (r.flags & (1 << 9)) {
        int64_t a = std::llabs(static_cast<int64_t>(r.amplitude));
        g.left -= a;
        g.right += a;
    }
    if (!out) return g.left < clip.right && g.right > clip.left && g.top < clip.bottom && g.bottom > clip.top;
    BlitRect c;
    c.left = static_cast<int32_t>(g.left > clip.left ? g.left : clip.left);
    c.top = static_cast<int32_t>(g.top > clip.top ? g.top : clip.top);
    c.right = static_cast<int32_t>(g.right < clip.right ? g.right : clip.right);
    c.bottom = static_cast<int32_t>(g.bottom < clip.bottom ? g.bottom : clip.bottom);
    *out = c;
    // out is written even when nothing overlaps, and may then have left beyond right, so callers
    // must go by the result.
    return c.left < c.right && c.top < c.bottom;
}

void RenderPatternPrepared(const uint8_t* bitmapHeader, uint8_t* bits, const PatDrawRecord& record) {
    SurfaceInfo info;
    if (!SurfaceFromDib(&info, bitmapHeader, bits)) return;
    g_orlixFlagDrawHook(info, record);
}

// A surface obtained here is released after the hook returns; a failed PatGetSurface returns early
// with nothing to release.
void RenderPatternToSurface(int targetPattern, const PatDrawRecord& record) {
    // Drawing a pattern into itself would read rows that the draw is rewriting.
    if (targetPattern == record.pattern) return;
    SurfaceInfo info;
    if (!PatGetSurface(&info, targetPattern)) return;
    g_orlixFlagDrawHook(info, record);
    PatReleaseSurface(&info, targetPattern);
}

void PatDrawFlags(Orlix::ORLIX* surface, const PatDrawRecord& record) {
    if (!surface) return;
    SurfaceInfo info;
    if (!GetSurfaceInfo(&info, surface)) return;
    g_orlixFlagDrawHook(info, record);
    // Pairs with the successful GetSurfaceInfo above; the failure path must not reach it.
    g_screenOps.Unlock(surface);
}

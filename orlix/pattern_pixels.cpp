// Pixel access to patterns, own patterns, and copies made through the flagged-draw hook.
#include "orlix/pattern_pixels.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "orlix/conv_table.h"
#include "orlix/error.h"
#include "orlix/flag_draw_internal.h"
#include "orlix/pattern.h"
#include "orlix/pattern_internal.h"

namespace {

// Gives callers drawable surfaces on patterns and turns what was drawn back into run-length rows.
// An opaque pattern is edited in place in its rows; others go through a pixel copy, made by
// drawing the pattern into it and packed again on release. A caller therefore gets a surface,
// draws, and releases it with the same pattern number, or the rows keep the old picture. The same
// cycle serves to render scaled or recoloured copies, and a memory DC can be put on a pattern's
// pixels.
void Put16(uint8_t* p, uint32_t v) {
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
}
void Put32(uint8_t* p, uint32_t v) {
    Put16(p, v);
    Put16(p + 2, v >> 16);
}
uint32_t Read32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
           (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}
// Valid only for a bitmap header. The shared colour block of an archive has colours at these
// bytes, so check that the entry has pixels first.
int HeaderBits(const uint8_t* header) {
    return header[14] | (header[15] << 8);
}

bool InUse(int number) {
    return number >= 0 && number < g_patternCount && g_patterns[number].header;
}

bool IsArchive(const PatternEntry& e) {
    if (e.source == 0) return false;
    uint8_t kind = g_patternSources[e.source].kind;
    return kind == kSourceArchiveFile || kind == kSourceArchiveResource;
}

// Fills a pixel row of b bytes per pixel with the low bytes of value.
void FillPixels(uint8_t* row, int width, int b, int value) {
    // memset takes only the low byte, the same byte the general loop below would store.
    if (b == 1) {
        std::memset(row, value, static_cast<size_t>(width));
        return;
    }
    // Low byte first: 0x1234 at 2 bytes per pixel is stored as 34 12.
    for (int x = 0; x < width; ++x)
        for (int k = 0; k < b; ++k) row[x * b + k] = static_cast<uint8_t>(value >> (8 * k));
}

}  // namespace

// Gives the entry a new header block, with pixels in the same block or, if `packed`, with opaque
// run rows in a block of their own. The entry's width must be set beforehand. Old pointers are
// overwritten, not freed, so the caller keeps hold of them; on 0 the entry is untouched.
int PatAllocScreenCopy(const uint8_t* colours, int number, int fill, int rows, int packed, int b) {
    if (number < 0 || number >= kPatternLimit || rows < 1 || b < 1 || b > 4) return 0;
    PatternEntry& e = g_patterns[number];
    const int width = e.width;
    if (width < 1) return 0;
    const size_t head = kBitmapHeaderSize + 1024;
    const size_t rowSize = (static_cast<size_t>(width) * b + 3) & ~static_cast<size_t>(3);
    // Zeroed memory supplies the header fields not written below, black colours when none are
    // given, and zero pixels when `fill` is negative.
    auto* block = static_cast<uint8_t*>(std::calloc(packed ? head : head + rowSize * rows, 1));
    if (!block) return 0;
    Put32(block, kBitmapHeaderSize);
    Put32(block + 4, static_cast<uint32_t>(width));
    // A positive height marks the rows as bottom row first, which SurfaceFromDib reads back.
    Put32(block + 8, static_cast<uint32_t>(rows));
    Put16(block + 12, 1);
    Put16(block + 14, static_cast<uint32_t>(b * 8));
    if (colours) std::memcpy(block + kBitmapHeaderSize, colours, 1024);
    if (!packed) {
        uint8_t* pixels = block + head;
        if (fill >= 0)
            for (int r = 0; r < rows; ++r) FillPixels(pixels + r * rowSize, width, b, fill);
        e.header = block;
        e.pixels = pixels;
        return 1;
    }
    const int stride = (width * b + 7) & ~3;
    auto* run = static_cast<uint8_t*>(std::calloc(static_cast<size_t>(stride) * rows, 1));
    if (!run) {
        std::free(block);
        return 0;
    }
    if (fill >= 0) {
        if (b == 1) std::memset(run, fill, static_cast<size_t>(stride) * rows);
        for (int r = 0; r < rows; ++r) FillPixels(run + static_cast<size_t>(r) * stride + 4, width, b, fill);
    }
    // Has to follow the fill, because the one-byte memset above also runs over the record words.
    for (int r = 0; r < rows; ++r)
        Put32(run + static_cast<size_t>(r) * stride, static_cast<uint32_t>(width * b) << 16);
    e.header = block;
    e.runData = run;
    e.stride = stride;
    e.pixels = nullptr;
    return 1;
}

// Makes an own pattern in place of whatever `number` held, or at the end for a negative number,
// and returns its number or -1. For a transparent pattern there are no rows until
// PatReleaseSurface packs the pixels.
int PatAlloc2(SurfaceInfo* out, int number, int width, int height, const uint8_t* palette, int fill,
              int transparent, int bytesPerPixel) {
    if (number < 0) number = g_patternCount;
    if (number >= kPatternLimit) return -1;
    if (width <= 0 || height <= 0 || width > 32767 || height > 32767) {
        char context[64];
        std::snprintf(context, sizeof context, "PatAlloc2 %dx%d", width, height);
        OrlixError(kOrlixOutOfMemory, context);
        return -1;
    }
    if (bytesPerPixel < 1 || bytesPerPixel > 4) return -1;
    // The colours are copied first: they may belong to the very pattern about to be freed.
    uint8_t colours[1024] = {};
    // Without a palette the colours come from the highest-numbered pattern in use, or stay black
    // if there is none.
    if (!palette) {
        for (int i = g_patternCount - 1; i >= 0; --i)
            if (g_patterns[i].header) {
                palette = PatColours(g_patterns[i]);
                break;
            }
    }
    if (palette) std::memcpy(colours, palette, sizeof colours);
    PatFree(number);
    PatternEntry& e = g_patterns[number];
    e = PatternEntry{};
    e.source = 0;
    e.width = static_cast<int16_t>(width);
    e.rows = e.height = static_cast<int16_t>(height);
    e.transparent = transparent;
    e.bytesPerPixel = static_cast<uint8_t>(bytesPerPixel);
    // An opaque pattern is made directly as rows, a transparent one as pixels. On failure the old
    // pattern is already gone.
    if (!PatAllocScreenCopy(colours, number, fill, height, transparent < 0, bytesPerPixel)) {
        e = PatternEntry{};
        char context[64];
        std::snprintf(context, sizeof context, "PatAlloc2:%dx%d", width, height);
        OrlixError(kOrlixOutOfMemory, context);
        return -1;
    }
    e.convTable = ConvTableCreate();
    if (g_patternCount <= number) g_patternCount = number + 1;
    // Balances the ReleaseSource(0) that PatFree will make for this pattern.
    g_patternSources[0].count++;
    g_patternSources[0].kind = kSourceOwn;
    if (out) {
        if (transparent < 0)
            PatGetSurface(out, number);
        else
            SurfaceFromDib(out, e.header, e.pixels);
    }
    return number;
}

int PatAlloc(SurfaceInfo* out, int number, int width, int height, const uint8_t* palette, int fill,
             int transparent) {
    return PatAlloc2(out, number, width, height, palette, fill, transparent, 1);
}

// The release right after the allocation is what packs the filled pixels of a transparent pattern
// into rows.
int PatCreate(int number, int width, int height, int fill, int transparent) {
    SurfaceInfo info;
    int n = PatAlloc(&info, number, width, height, nullptr, fill, transparent);
    if (n < 0) return -1;
    if (!PatReleaseSurface(&info, n)) {
        PatFree(n);
        return -1;
    }
    return n;
}

// Describes uncompressed bitmap rows as a surface whose offset leads to the top row. For 10 by 3
// pixels at 8 bits, rows are 12 bytes; stored bottom first, that gives offset 24 and pitch -12.
int SurfaceFromDib(SurfaceInfo* out, const uint8_t* header, uint8_t* bits) {
    if (!out || !header || !bits) return 0;
    const int width = static_cast<int32_t>(Read32(header + 4));
    int height = static_cast<int32_t>(Read32(header + 8));
    const int bitCount = HeaderBits(header);
    if (bitCount < 8 || Read32(header + 16) != 0 || width < 0) return 0;
    const int rowSize = ((width * bitCount + 31) & ~31) / 8;
    // Field by field into *out: a copy of a whole local record here cost a stall on every draw.
    const bool bottomUp = height > 0;
    if (!bottomUp) height = -height;
    out->width = width;
    out->height = height;
    out->bits = bits;
    out->offset = bottomUp ? (height - 1) * rowSize : 0;
    out->pitch = bottomUp ? -rowSize : rowSize;
    out->clipLeft = 0;
    out->clipTop = 0;
    out->clipRight = width;
    out->clipBottom = height;
    out->bytesPerPixel = bitCount / 8;
    return 1;
}

// Discards the pixel copy without packing it, so edits not yet rebuilt into rows are lost.
void PatDropScreenCopy(int number) {
    if (!InUse(number)) return;
    PatternEntry& e = g_patterns[number];
    if (!e.pixels) return;
    if (IsArchive(e)) {
        // The copy's header and pixels are one block; afterwards the entry uses the archive's
        // shared colour block again.
        std::free(e.header);
        e.header = g_patternSources[e.source].data + kDarColourBlockOffset;
    } else if (e.source == 0) {
        // Cuts off the pixels but keeps header and colours. If it fails, the old larger block is
        // still valid and stays in use.
        void* smaller = std::realloc(e.header, kBitmapHeaderSize + 1024);
        if (smaller) e.header = static_cast<uint8_t*>(smaller);
    } else {
        return;  // a bitmap cell's pixels are the bitmap itself
    }
    e.pixels = nullptr;
}

// Makes sure the pattern has pixels, drawing them from its rows if needed. Existing pixels of 8
// bits are kept as they are, edits included.
int PatPrepareScreenCopy(int number) {
    if (!InUse(number)) return 0;
    PatternEntry& e = g_patterns[number];
    if (e.pixels && HeaderBits(e.header) != 8) PatDropScreenCopy(number);
    if (e.pixels) return 1;
    if (e.bytesPerPixel != 1 || !e.runData) return 0;
    // PatColours points into this block during the copy, so it can be freed only afterwards, and
    // only if the pattern owns it.
    uint8_t* old = e.header;
    const bool own = e.source == 0;
    // Filling with the transparent value leaves the skipped pixels transparent when the copy is
    // packed again. All stored rows are covered, not just the drawn height.
    if (!PatAllocScreenCopy(PatColours(e), number, e.transparent, e.rows, 0, 1)) {
        e.header = old;
        return 0;
    }
    if (own) std::free(old);
    SurfaceInfo info;
    SurfaceFromDib(&info, e.header, e.pixels);
    PatDrawRecord r;
    r.flags = 0;
    r.pattern = number;
    r.x = e.hotX;
    r.y = e.hotY;
    g_orlixFlagDrawHook(info, r);
    return 1;
}

int PatGetSurface(SurfaceInfo* out, int number) {
    if (!out || !InUse(number)) return 0;
    PatternEntry& e = g_patterns[number];
    if (e.transparent < 0 && e.runData) {
        out->width = e.width;
        out->height = e.rows;
        out->bits = e.runData;
        // Starts at the last stored row, the top one, and passes its record word. With width 10
        // and 3 rows the stride is 16, so the offset is 2 * 16 + 4 = 36.
        out->offset = (e.rows - 1) * e.stride + 4;
        out->pitch = -e.stride;
        out->clipLeft = 0;
        out->clipTop = 0;
        out->clipRight = e.width;
        out->clipBottom = e.rows;
        out->bytesPerPixel = e.bytesPerPixel;
        return 1;
    }
    if (!PatPrepareScreenCopy(number)) return 0;
    if (!SurfaceFromDib(out, e.header, e.pixels)) return 0;
    // A cell of a larger bitmap shares the bitmap's header and rows: hand out the cell alone,
    // so that nobody walks past the bitmap's last row.
    if (out->width > e.width || out->height > e.rows) {
        const int32_t rowSize = out->pitch < 0 ? -out->pitch : out->pitch;
        out->width = out->clipRight = e.width;
        out->height = out->clipBottom = e.rows;
        out->offset = out->pitch < 0 ? (e.rows - 1) * rowSize : 0;
    }
    return 1;
}

// Compares the surface's bits with the entry to learn which form was drawn on, and returns 0 if
// they match neither.
int PatReleaseSurface(const SurfaceInfo* surface, int number) {
    if (!surface || !InUse(number)) return 0;
    PatternEntry& e = g_patterns[number];
    if (e.runData && surface->bits == e.runData) {
        // The rows were edited directly, so an existing pixel copy is out of date and is drawn
        // anew.
        if (e.pixels) {
            PatDropScreenCopy(number);
            PatPrepareScreenCopy(number);
        }
        return 1;
    }
    if (e.pixels && surface->bits == e.pixels) {
        // For an archive pattern this also ends its tie to the archive. The pixels stay in memory
        // next to the new rows.
        PatRebuildDAR(number);
        return 1;
    }
    return 0;
}

// Draws one pattern into a new one-byte pattern with the record's scale and table applied, and
// returns its number or -1. The target must differ from the source, since allocating it frees what
// was there.
int PatRenderCopy(int number, const PatDrawRecord& record, int wholeStrip) {
    const int kind = (record.flags >> 2) & 7;
    if (kind == 1 || kind == 3 || kind == 4) return -1;
    const int from = record.pattern;
    if (!InUse(from) || from == number) return -1;
    if (number < 0) number = g_patternCount;
    if (number == from || number >= kPatternLimit) return -1;
    PatternEntry& s = g_patterns[from];
    // Scales are in 1/256 steps: a width of 20 at 384 becomes 20 * 384 / 256 = 30.
    const int hs = (record.flags & kDrawScaleX) ? record.scaleX : 256;
    const int vs = (record.flags & (1 << 8)) ? record.scaleY : 256;
    int t = s.transparent;
    // The table changes the transparent value too; the copy is filled with the changed value so
    // its background stays clear.
    if (kind == 2 && t >= 0 && t < 256 && record.table) t = record.table[t];
    const int16_t savedHeight = s.height, savedHotY = s.hotY;
    // Changes the source entry for the time of the draw, so every path from here must reach the
    // restore at the end.
    if (wholeStrip) {
        s.height = s.rows;
        s.hotY = 0;
    }
    const int64_t w = static_cast<int64_t>(s.width) * hs / 256;
    const int64_t h = static_cast<int64_t>(s.height) * vs / 256;
    int n = -1;
    SurfaceInfo info;
    // A size scaled down to nothing or beyond 32767 allocates nothing and leaves n at -1.
    if (w > 0 && h > 0 && w <= 32767 && h <= 32767)
        n = PatAlloc(&info, number, static_cast<int>(w), static_cast<int>(h), PatColours(s), t, t);
    if (n >= 0) {
        PatDrawRecord r = record;
        r.x = static_cast<int32_t>(static_cast<int64_t>(s.hotX) * hs / 256);
        r.y = wholeStrip ? 0 : static_cast<int32_t>(static_cast<int64_t>(s.hotY) * vs / 256);
        g_orlixFlagDrawHook(info, r);
        PatReleaseSurface(&info, n);
        PatternEntry& d = g_patterns[n];
        d.hotX = static_cast<int16_t>(r.x);
        d.hotY = static_cast<int16_t>(r.y);
        // Must come after the release, because packing the rows gives the copy a fresh table that
        // would replace the shared one.
        ConvTableRelease(d.convTable);
        d.convTable = s.convTable;
        ConvTableAddRef(d.convTable);
    }
    s.height = savedHeight;
    s.hotY = savedHotY;
    return n;
}

// Starts the DC on a one-pixel area inside the context, which also serves whenever no pattern is
// selected.
int PatDCCreate(PatternDC* context) {
    if (!context) return 0;
    *context = PatternDC{};
    plat::PixelArea area{context->idle, 1, 1, 4};
    context->dc = plat::CreateMemoryDC(area, context->colours);
    return context->dc != nullptr;
}

// Puts the DC on a pattern's pixels and returns the number selected before, -1 for none or on
// failure. The pattern must already have one-byte pixels, for example from PatPrepareScreenCopy.
int PatDCSelect(PatternDC* context, int number) {
    if (!context || !context->dc) return -1;
    const int previous = context->current;
    if (previous >= 0 && InUse(previous)) {
        const PatternEntry& e = g_patterns[previous];
        // A bitmap resource's pixels are not ours to rebuild from.
        const bool resource = e.source != 0 && g_patternSources[e.source].kind == kSourceBitmapResource;
        // Drawing through the DC changed only the pixels; this packs them into the rows of the
        // pattern being left.
        if (e.pixels && !resource) PatRebuildDAR(previous);
    }
    plat::PixelArea area{context->idle, 1, 1, 4};
    context->current = -1;
    if (number >= 0) {
        SurfaceInfo s;
        if (!InUse(number) || !g_patterns[number].pixels || g_patterns[number].bytesPerPixel != 1 ||
            !SurfaceFromDib(&s, g_patterns[number].header, g_patterns[number].pixels))
            return -1;
        const uint8_t* c = PatColours(g_patterns[number]);
        // Pattern colours are stored blue, green, red, so the order is turned round here.
        for (int i = 0; i < 256; ++i) context->colours[i] = {c[i * 4 + 2], c[i * 4 + 1], c[i * 4]};
        area = {s.bits + s.offset, s.width, s.height, s.pitch};
        context->current = number;
    }
    plat::SetMemoryDCArea(context->dc, area, context->colours);
    return previous;
}

void PatDCDelete(PatternDC* context) {
    if (!context || !context->dc) return;
    // Deselecting first packs the last pattern's pixels, so drawing done through the DC is not
    // lost.
    PatDCSelect(context, -1);
    plat::DeleteDC(context->dc);
    context->dc = nullptr;
}

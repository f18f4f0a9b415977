// The raster draw: every screen pixel shows the picture pixel its table entry names, scrolled by
// the command's offsets and wrapped around the 240 x 240 picture.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <type_traits>

#include "game/services/custom_table.h"
#include "game/services/draw.h"
#include "orlix/orlix.h"
#include "orlix/pattern.h"
#include "orlix/pattern_pixels.h"

namespace {

constexpr int32_t kSide = 240;

// Remainder into 0..239, whatever the sign of the sum.
int32_t Wrap240(int64_t v) {
    const int64_t m = v % kSide;
    return static_cast<int32_t>(m < 0 ? m + kSide : m);
}

// Column (entry & 0xFFFF) and row (entry >> 16) of a table entry, both signed 16-bit.
inline int32_t EntryColumn(int32_t entry) {
    return static_cast<int16_t>(entry & 0xFFFF);
}
inline int32_t EntryRow(int32_t entry) {
    return static_cast<int16_t>((static_cast<uint32_t>(entry) >> 16) & 0xFFFF);
}

// What every row of one draw shares, held in locals: a pixel store may alias anything in memory.
// The offsets are folded in: rowsY[v] is the picture row that table row v shows, columnX[u] the
// picture column for table column u (for entries inside the picture, as the row's kind promises).
struct RasterShape {
    const uint8_t* pic[kSide];  // the picture's rows
    const uint8_t* rowsY[kSide];
    uint8_t columnX[kSide];
    int32_t offsetX;  // the scroll offsets, brought into 0..239
    int32_t offsetY;
    int32_t skip;  // the picture index left out; -1 (or above 255) leaves none out
};

struct PlainPut {
    uint8_t operator()(const uint8_t*, uint8_t s) const { return s; }
};
struct RopPut {
    const uint8_t* table;
    uint8_t operator()(const uint8_t* d, uint8_t s) const { return table[s * 256 + *d]; }
};

// Put(d, s) is the new value of screen byte *d for picture index s.
template <class Put>
inline void Pixel(uint8_t* d, uint8_t s, int32_t skip, Put put) {
    if (s != skip) *d = put(d, s);
}

template <class Put>
void AnywhereRow(const RasterShape& shape, const int32_t* entries, int32_t cols, uint8_t* dst, Put put) {
    const int32_t offX = shape.offsetX, offY = shape.offsetY, skip = shape.skip;
    for (int32_t col = 0; col < cols; ++col) {
        const int32_t e = entries[col];
        const uint8_t* row = shape.pic[Wrap240(static_cast<int64_t>(EntryRow(e)) + offY)];
        Pixel(dst + col, row[Wrap240(static_cast<int64_t>(EntryColumn(e)) + offX)], skip, put);
    }
}

// Draws a row from source(col), the picture index for each column; a draw that sets every pixel
// has a loop of its own, without the key test.
template <class Put, class Source>
inline void Draw(uint8_t* dst, int32_t cols, int32_t skip, Put put, Source source) {
    if constexpr (std::is_same_v<Put, PlainPut>) {
        if (skip < 0 || skip > 255) {
            for (int32_t col = 0; col < cols; ++col) dst[col] = source(col);
            return;
        }
    }
    for (int32_t col = 0; col < cols; ++col) Pixel(dst + col, source(col), skip, put);
}

template <class Put>
void InsideRow(const RasterShape& shape, const int32_t* entries, int32_t cols, uint8_t* dst, Put put) {
    Draw(dst, cols, shape.skip, put, [&](int32_t col) {
        const uint32_t e = static_cast<uint32_t>(entries[col]);
        return shape.rowsY[e >> 16][shape.columnX[e & 0xFFFF]];
    });
}

// All from the picture row `row`, read from the scroll offset on and round, so that an entry's
// column indexes it directly.
template <class Put>
void OneRowRow(const uint8_t* row, const RasterShape& shape, const int32_t* entries, int32_t cols,
               uint8_t* dst, Put put) {
    // The row twice over, read from the offset on: copies of a fixed size, which compile to a
    // few vector moves.
    uint8_t twice[2 * kSide];
    std::memcpy(twice, row, kSide);
    std::memcpy(twice + kSide, row, kSide);
    const uint8_t* line = twice + shape.offsetX;
    Draw(dst, cols, shape.skip, put, [&](int32_t col) { return line[entries[col] & 0xFFFF]; });
}

// n pixels from consecutive picture columns.
template <class Put>
void Run(const uint8_t* s, uint8_t* d, int32_t n, int32_t skip, Put put) {
    for (int32_t i = 0; i < n; ++i) Pixel(d + i, s[i], skip, put);
}

// The plain form of a run: a copy, or a blend that keeps the screen where the key colour is.
void CopyRun(const uint8_t* s, uint8_t* d, int32_t n, int32_t skip) {
    if (skip < 0 || skip > 255) {
        std::memcpy(d, s, static_cast<size_t>(n));
        return;
    }
    const uint8_t key = static_cast<uint8_t>(skip);
    for (int32_t i = 0; i < n; ++i) d[i] = s[i] != key ? s[i] : d[i];
}

using RowKind = VumiCustomTable::RowKind;

template <class Put>
void RasterRow(const RasterShape& shape, RowKind kind, const int32_t* entries, int32_t cols, uint8_t* dst,
               Put put) {
    if (kind == RowKind::Anywhere) return AnywhereRow(shape, entries, cols, dst, put);
    if (kind == RowKind::Inside) return InsideRow(shape, entries, cols, dst, put);
    const uint8_t* row = shape.rowsY[EntryRow(entries[0])];
    if (kind == RowKind::OneRow) return OneRowRow(row, shape, entries, cols, dst, put);
    // Straight: the picture row from the first entry's column on, round to its start.
    const int32_t start = shape.columnX[EntryColumn(entries[0])];
    const int32_t first = std::min(cols, kSide - start);
    if constexpr (std::is_same_v<Put, PlainPut>) {
        CopyRun(row + start, dst, first, shape.skip);
        CopyRun(row, dst + first, cols - first, shape.skip);
    } else {
        Run(row + start, dst, first, shape.skip, put);
        Run(row, dst + first, cols - first, shape.skip, put);
    }
}

bool PatternInUse(int32_t pattern) {
    return pattern >= 0 && pattern < kPatternLimit && g_patterns[pattern].header != nullptr;
}

}  // namespace

void VumiDraw::ExecuteRaster(Orlix::ORLIX* surface, const DrawCommand& c, const uint8_t* ropTable) {
    if (rasterTables == nullptr || c.angle < 0 || c.angle >= VumiCustomTable::kTables) return;
    if (!PatternInUse(c.pattern)) return;
    const int32_t* t = rasterTables->GetTable(c.angle);
    const RowKind* kinds = rasterTables->RowKinds(c.angle);
    PatternEntry& e = g_patterns[c.pattern];
    // The picture is read from its plain pixel rows, made once and then kept.
    if (!PatPrepareScreenCopy(c.pattern)) return;
    SurfaceInfo pic;
    if (!SurfaceFromDib(&pic, e.header, e.pixels) || pic.width < kSide || pic.height < kSide ||
        pic.bytesPerPixel != 1)
        return;
    SurfaceInfo screen;
    if (!GetSurfaceInfo(&screen, surface)) return;
    const int32_t rows = std::min(kSide, screen.height);
    const int32_t cols = std::min(kSide, screen.width);
    RasterShape shape;
    shape.offsetX = Wrap240(c.x);
    shape.offsetY = Wrap240(c.y);
    for (int32_t i = 0; i < kSide; ++i) {
        shape.pic[i] = pic.At(0, i);
        shape.columnX[i] = static_cast<uint8_t>((i + shape.offsetX) % kSide);
    }
    for (int32_t i = 0; i < kSide; ++i) shape.rowsY[i] = shape.pic[(i + shape.offsetY) % kSide];
    const int32_t transparent = e.transparent;
    for (int32_t r = 0; r < rows && cols > 0; ++r) {
        const int32_t* entries = t + r * kSide;
        uint8_t* dst = screen.At(0, r);
        if (ropTable == nullptr) {
            // A picture without a transparent colour draws every pixel.
            shape.skip = transparent;
            RasterRow(shape, kinds[r], entries, cols, dst, PlainPut{});
        } else {
            // The ROP form skips the low byte of the index: colour 255 for a picture without one.
            shape.skip = transparent & 0xFF;
            RasterRow(shape, kinds[r], entries, cols, dst, RopPut{ropTable});
        }
    }
    g_screenOps.Unlock(surface);
}

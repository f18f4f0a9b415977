/*
 * Converts colours between palettes, packed DIBs and the device's pixel format, draws text into a
 * locked surface and writes a surface out as a BMP. SetPixelFormatMasks has to run before
 * BuildConvTable, which computes its tables from the stored masks; a later mask change only marks
 * tables stale, so they must be built again. A block from CreateDIB can go through
 * DibFillColourTable, which rewrites the colours in place, or DibToPalette, which also remaps
 * pixels and replaces the storage, and ends in FreeDIB. Both palette makers build into the shared
 * g_identityPalette and copy it out at once.
 */
#include "orlix/surface_util.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#include "orlix/display_mode.h"
#include "orlix/error.h"
#include "orlix/identity_palette.h"
#include "orlix/orlix.h"
#include "orlix/orlix_internal.h"
#include "orlix/pattern.h"
#include "orlix/pattern_internal.h"
#include "platform/files.h"

namespace {
// All zero until SetPixelFormatMasks stores the device's masks; MaskShift then yields shift 0 and
// loss 0 for each channel.
uint32_t g_maskRed = 0, g_maskGreen = 0, g_maskBlue = 0;
}  // namespace

// Finds the lowest run of set bits and tells how to place an 8-bit channel there: drop `loss` low
// bits, then shift left by `shift`. 0xF800 has low 11 and n 5, giving shift 11 and loss 3.
MaskShiftResult MaskShift(uint32_t mask) {
    // An empty mask has no set bit to stop the scan below, so it has to leave here.
    if (mask == 0) return {};
    int low = 0;
    while (!(mask & (1u << low))) ++low;
    int n = 0;
    while (low + n < 32 && (mask & (1u << (low + n)))) ++n;
    if (n <= 8) return {low, 8 - n};
    // A field wider than 8 bits loses nothing, and the value goes to its top 8 bits: 0x3FF00000
    // has low 20 and n 10, so the shift is 22.
    return {low + n - 1 - 7, 0};
}

// Setting the same masks again returns early and keeps the tables that are already built. On a
// change `valid` drops to 0 but the table contents stay, so users have to check `valid` before
// reading.
void SetPixelFormatMasks(uint32_t red, uint32_t green, uint32_t blue) {
    if (red == g_maskRed && green == g_maskGreen && blue == g_maskBlue) return;
    g_maskRed = red;
    g_maskGreen = green;
    g_maskBlue = blue;
    for (int i = 0; i < g_patternCount; ++i) {
        if (g_patterns[i].convTable) g_patterns[i].convTable->valid = 0;
    }
    for (int i = 0; i < OrlixRegistryCount(); ++i) {
        Orlix::ORLIX* s = OrlixRegistered(i);
        if (s && s->convTable) s->convTable->valid = 0;
    }
}

// Mode 1 fills a lookup table with one device pixel per palette index. Modes 2 to 4 store masks
// and shifts for direct-colour sources instead. `valid` tells the layouts apart: 1 for the lookup,
// 2 for masks and shifts, 0 for an unknown mode.
void BuildConvTable(ConvTable* table, int mode, const RgbQuad* colours, int first, int count) {
    if (!table) return;
    MaskShiftResult r = MaskShift(g_maskRed), g = MaskShift(g_maskGreen), b = MaskShift(g_maskBlue);
    switch (mode) {
        case 1: {
            if (first < 0) first = 0;
            if (first + count > 256) count = 256 - first;
            // Entries are stored at their absolute index, so a partial range updates only its own
            // slots and leaves the others as they were.
            for (int i = first; i < first + count && colours; ++i) {
                uint32_t v = ((uint32_t(colours[i].red) >> r.loss) << r.shift) |
                             ((uint32_t(colours[i].green) >> g.loss) << g.shift) |
                             ((uint32_t(colours[i].blue) >> b.loss) << b.shift);
                // The entry stride follows the device's pixel size, so a table built at 2 bytes
                // per pixel can't be read at 4.
                if (g_bytesPerPixel == 2) {
                    uint16_t v16 = static_cast<uint16_t>(v);
                    std::memcpy(table->colours + 2 * i, &v16, 2);
                } else {
                    std::memcpy(table->colours + 4 * i, &v, 4);
                }
            }
            table->valid = 1;
            break;
        }
        case 2:
        case 3:
        case 4: {
            const bool fifteen = mode == 2;
            const uint32_t masks[3] = {fifteen ? 0x7C00u : 0xFF0000u, fifteen ? 0x3E0u : 0xFF00u,
                                       fifteen ? 0x1Fu : 0xFFu};
            const MaskShiftResult dev[3] = {r, g, b};
            const int srcShift[3] = {fifteen ? 10 : 16, fifteen ? 5 : 8, 0};
            uint8_t* d = table->colours;
            for (int c = 0; c < 3; ++c) {
                // The mask applies after the source pixel has been shifted right by the loss. With
                // 24-bit red and a 0xF800 device mask, 0xFF0000 >> 3 is 0x1FE000, and the AND
                // leaves 0x1F0000.
                uint32_t m = (masks[c] >> dev[c].loss) & masks[c];
                std::memcpy(d + 4 * c, &m, 4);
            }
            // Signed distance from the source field to the device field, kept in one byte: 24-bit
            // red to shift 11 gives 11 - 16 = -5, stored as 0xFB. Readers must take it as signed.
            for (int c = 0; c < 3; ++c) d[12 + c] = static_cast<uint8_t>(dev[c].shift - srcShift[c]);
            d[15] = static_cast<uint8_t>(mode);
            d[16] = static_cast<uint8_t>(g_bytesPerPixel);
            table->valid = 2;
            break;
        }
        default:
            table->valid = 0;
            break;
    }
}

namespace {
// Fields run blue, green, red, so {0, 0, 128, 0} is dark red.
const RgbQuad kStandard16[16] = {
    {0, 0, 0, 0},       {0, 0, 128, 0},   {0, 128, 0, 0},   {0, 128, 128, 0},
    {128, 0, 0, 0},     {128, 0, 128, 0}, {128, 128, 0, 0}, {192, 192, 192, 0},
    {128, 128, 128, 0}, {0, 0, 255, 0},   {0, 255, 0, 0},   {0, 255, 255, 0},
    {255, 0, 0, 0},     {255, 0, 255, 0}, {255, 255, 0, 0}, {255, 255, 255, 0},
};

// Rounds a row up to whole 32-bit units: 5 pixels at 8 bits are 40 bits, (40 + 31) / 32 = 2 units,
// 8 bytes. The product is taken in 64 bits so that a large width can't overflow it.
uint32_t DibRowBytes(int bitsPerPixel, int width) {
    return static_cast<uint32_t>((static_cast<int64_t>(bitsPerPixel) * width + 31) / 32 * 4);
}
}  // namespace

// Counts the 4-byte entries between header and pixels. For bitfields these are three channel
// masks, not colours. A nonzero clrUsed is returned uncapped, so callers that index 256-entry
// arrays must clamp it.
uint32_t DibColourCount(const DibHeader* h) {
    if (!h) return 0;
    if (h->compression == kDibBitfields) return 3;
    if (h->clrUsed) return h->clrUsed;
    return h->bitCount <= 8 ? (1u << h->bitCount) : 0;
}

// The caller owns the result and releases it with FreeDIB. Pixels start out zero, and a positive
// height means the rows are stored bottom-up.
PackedDib* CreateDIB(int bitsPerPixel, int width, int height) {
    if (bitsPerPixel <= 0 || bitsPerPixel > 32 || width < 0 || height < 0) return nullptr;
    uint64_t row = DibRowBytes(bitsPerPixel, width);
    // Room for 256 colours is reserved at every depth. A 4-bit DIB uses 64 bytes of it, so its
    // pixels start at byte 104 and 960 bytes are left over at the end.
    uint64_t total = 40 + 1024 + row * static_cast<uint64_t>(height);
    if (total > (1ull << 31)) return nullptr;
    auto* dib = new (std::nothrow) PackedDib;
    if (!dib) return nullptr;
    dib->bytes.assign(static_cast<size_t>(total), 0);
    DibHeader h;
    h.size = 40;
    h.width = width;
    h.height = height;
    h.planes = 1;
    h.bitCount = static_cast<uint16_t>(bitsPerPixel);
    h.compression = kDibRgb;
    h.sizeImage = static_cast<uint32_t>(row * height);
    h.clrUsed = bitsPerPixel == 4 ? 16 : (bitsPerPixel == 8 ? 256 : 0);
    std::memcpy(dib->bytes.data(), &h, 40);
    // An 8-bit table repeats the 16 colours 16 times, so index 17 has the same colour as index 1.
    for (uint32_t i = 0; i < h.clrUsed; ++i)
        std::memcpy(dib->bytes.data() + 40 + 4 * i, &kStandard16[i % 16], 4);
    return dib;
}

void FreeDIB(PackedDib* dib) {
    delete dib;
}

// Returns 1 when the table is in order and 0 when the block is missing or too short for a header.
// The pixels aren't touched, so their indices take on the new colours.
int DibFillColourTable(PackedDib* dib, plat::Palette palette, int usage) {
    if (!dib || dib->bytes.size() < 40) return 0;
    DibHeader h;
    std::memcpy(&h, dib->bytes.data(), 40);
    uint32_t n = DibColourCount(&h);
    // The three entries are channel masks here; writing colours over them would change how the
    // pixels are read.
    if (h.compression == kDibBitfields) return 1;
    n = std::min<uint32_t>(n, 256);
    // A header may claim more colours than the block holds, so the count is also limited by the
    // bytes after the header.
    size_t room = (dib->bytes.size() - 40) / 4;
    n = std::min<uint32_t>(n, static_cast<uint32_t>(room));
    // Usage 1 makes the table a list of 16-bit palette indices, 0, 1, 2 and so on, instead of
    // 4-byte colours.
    if (usage == 1) {
        for (uint32_t i = 0; i < n && 40 + 2 * i + 2 <= dib->bytes.size(); ++i) {
            uint16_t v = static_cast<uint16_t>(i);
            std::memcpy(dib->bytes.data() + 40 + 2 * i, &v, 2);
        }
        return 1;
    }
    plat::Rgb entries[256];
    if (palette) {
        plat::GetPaletteEntries(palette, 0, 256, entries);
    } else {
        // Without a palette, the first and last ten system colours are packed into entries 0 to 19
        // and the rest stay black.
        for (int i = 0; i < 256; ++i) entries[i] = {0, 0, 0};
        plat::GetSystemPaletteEntries(0, 10, entries);
        plat::GetSystemPaletteEntries(246, 10, entries + 10);
    }
    for (uint32_t i = 0; i < n; ++i) {
        RgbQuad q{entries[i].b, entries[i].g, entries[i].r, 0};
        std::memcpy(dib->bytes.data() + 40 + 4 * i, &q, 4);
    }
    return 1;
}

// Matches each old colour to its nearest palette entry, rewrites the pixels through that map and
// installs the full 256-colour table. The block's storage is replaced, so pointers taken earlier
// from Header() or Colours() are no longer valid.
void DibToPalette(PackedDib* dib, plat::Palette palette) {
    if (!dib || !palette || dib->bytes.size() < 40) return;
    DibHeader h;
    std::memcpy(&h, dib->bytes.data(), 40);
    uint32_t old = std::min<uint32_t>(DibColourCount(&h), 256);
    if (h.compression == kDibBitfields || 40 + 4ull * old > dib->bytes.size()) return;
    plat::Rgb pal[256];
    plat::GetPaletteEntries(palette, 0, 256, pal);
    const uint32_t n = 256;
    // Indices at or beyond the old colour count have no colour to match and go to entry 0.
    uint8_t map[256] = {};
    for (uint32_t i = 0; i < old; ++i) {
        RgbQuad q;
        std::memcpy(&q, dib->bytes.data() + 40 + 4 * i, 4);
        map[i] = static_cast<uint8_t>(plat::NearestPaletteIndex(pal, n, {q.red, q.green, q.blue}));
    }
    // The block is ours: the pixel data moves with the colour table as it grows or shrinks.
    std::vector<uint8_t> pixels(dib->bytes.begin() + 40 + 4 * old, dib->bytes.end());
    size_t rowBytes = DibRowBytes(h.bitCount, h.width), rows = static_cast<size_t>(std::abs(h.height));
    if (h.compression == kDibRgb && h.bitCount == 8) {
        for (size_t y = 0; y < rows; ++y) {
            // The size test stops at the end of the block when the header describes more rows than
            // are stored.
            for (int x = 0; x < h.width && y * rowBytes + x < pixels.size(); ++x) {
                uint8_t& p = pixels[y * rowBytes + x];
                p = map[p];
            }
        }
    } else if (h.compression == kDibRgb && h.bitCount == 4) {
        for (size_t i = 0; i < std::min(pixels.size(), rowBytes * rows); ++i) {
            uint8_t p = pixels[i];
            pixels[i] = static_cast<uint8_t>((map[p >> 4] << 4) | (map[p & 15] & 15));
        }
    } else if (h.compression == kDibRle8) {
        size_t i = 0;
        // RLE8 comes in byte pairs. A nonzero count is a run whose second byte is the colour;
        // after a zero count, 0 ends the line, 1 ends the bitmap, and 2 is a move with two offset
        // bytes that must not be remapped.
        while (i + 1 < pixels.size()) {
            uint8_t count = pixels[i], value = pixels[i + 1];
            if (count) {
                pixels[i + 1] = map[value];
                i += 2;
            } else if (value == 0) {
                i += 2;
            } else if (value == 1) {
                break;
            } else if (value == 2) {
                i += 4;
            } else {
                for (size_t k = 0; k < value && i + 2 + k < pixels.size(); ++k)
                    pixels[i + 2 + k] = map[pixels[i + 2 + k]];
                // Literal runs are padded to an even length: three pixels take 2 + 3 + 1 = 6
                // bytes. Missing the pad byte would put every later pair out of step.
                i += 2 + value + (value & 1);
            }
        }
    }
    h.clrUsed = n;
    std::vector<uint8_t> out(40 + 4 * n);
    std::memcpy(out.data(), &h, 40);
    for (uint32_t i = 0; i < n; ++i) {
        RgbQuad q{pal[i].b, pal[i].g, pal[i].r, 0};
        std::memcpy(out.data() + 40 + 4 * i, &q, 4);
    }
    out.insert(out.end(), pixels.begin(), pixels.end());
    dib->bytes = std::move(out);
}

// Returns null without a surface. The entries are copied right after the build because the next
// BuildIdentityPalette call reuses the same global.
plat::Palette CreateIdentityPaletteFor(Orlix::ORLIX* surface) {
    if (!surface) return nullptr;
    BuildIdentityPalette(surface->colours, 1, StaticColoursKept());
    plat::Rgb rgb[256];
    for (int i = 0; i < 256; ++i) {
        rgb[i] = {g_identityPalette.entries[i].red, g_identityPalette.entries[i].green,
                  g_identityPalette.entries[i].blue};
    }
    return plat::CreatePalette(rgb);
}

plat::Palette PatternPalette(int pattern) {
    if (pattern < 0 || pattern >= g_patternCount || !g_patterns[pattern].header) return nullptr;
    PatternEntry& e = g_patterns[pattern];
    auto* quads = reinterpret_cast<RgbQuad*>(PatColours(e));
    uint8_t kind = g_patternSources[e.source].kind;
    RgbQuad copy[256];
    // Patterns from the two resource kinds give the builder a copy, so their own colours stay as
    // loaded. The others pass their table directly, and any change the builder makes stays in the
    // pattern.
    bool writeBack = kind != kSourceBitmapResource && kind != kSourceArchiveResource;
    if (!writeBack) std::memcpy(copy, quads, sizeof(copy));
    BuildIdentityPalette(writeBack ? quads : copy, 1, StaticColoursKept());
    plat::Rgb rgb[256];
    for (int i = 0; i < 256; ++i) {
        rgb[i] = {g_identityPalette.entries[i].red, g_identityPalette.entries[i].green,
                  g_identityPalette.entries[i].blue};
    }
    return plat::CreatePalette(rgb);
}

// The caller sets `size` first, and a field is written only if it fits completely, so shorter
// records work too. Size 8 gets version and use count and returns 8; size 4 or less returns 0.
int OrlixGetVersion(OrlixVersion* record) {
    if (!record || record->size <= 4) return 0;
    uint32_t size = record->size;
    int filled = 4;
    if (size >= 6) record->version = 0x0C00, filled = 6;
    if (size >= 8) record->useCount = static_cast<uint16_t>(g_orlixUseCount), filled = 8;
    if (size >= 10) record->backEnd = g_backEnd, filled = 10;
    return filled;
}

// This system has no keyboard-type query; its keyboards are never of that old layout.
bool IsPC98Keyboard() {
    return false;
}

// No input-method window is shown over the game here.
void EnableImeWindow(plat::Hwnd, bool) {}

// Programs here carry no resources: everything comes from the data folders.
const void* LoadResourceData(const char*, const char*) {
    return nullptr;
}

void TextDraw2(const SurfaceInfo& info, plat::Dc dc, int x, int y, const char* text, int colour) {
    if (!text || !info.bits) return;
    plat::TextBitmap glyphs = plat::RenderText(dc, text);
    // The clip is moved into text-box coordinates: with clipLeft 0 and x = -5, drawing starts at
    // glyph column 5.
    int cFrom = std::max(0, info.clipLeft - x), cTo = std::min(info.clipRight - x, glyphs.width);
    int rFrom = std::max(0, info.clipTop - y), rTo = std::min(info.clipBottom - y, glyphs.height);
    if (cFrom >= cTo || rFrom >= rTo) return;
    // Rows from the top of the text box: every written pixel lies inside the box and the clip.
    for (int r = rFrom; r < rTo; ++r) {
        for (int c = cFrom; c < cTo; ++c) {
            // Zero glyph pixels leave the background alone. One byte is written per pixel, which
            // suits 8-bit surfaces.
            if (glyphs.bits[static_cast<size_t>(r) * glyphs.width + c]) {
                *info.At(x + c, y + r) = static_cast<uint8_t>(colour);
            }
        }
    }
}

// Writes an 8-bit BMP of the rectangle, or of the whole surface when `rect` is null, at the
// surface's zoom. Once GetSurfaceInfo has succeeded, every way out has to pass the Unlock call
// near the end.
int SaveScreenToFile(Orlix::ORLIX* surface, const plat::Rect* rect, const char* path) {
    if (!path) return 0;
    FILE* file = plat::OpenFile(path, "wb");
    if (!file) return 0;
    SurfaceInfo info;
    if (!GetSurfaceInfo(&info, surface)) {
        std::fclose(file);
        return 0;
    }
    plat::Rect r = rect ? *rect : plat::Rect{0, 0, surface->width, surface->height};
    r.left = std::max(r.left, 0);
    r.top = std::max(r.top, 0);
    r.right = std::min(r.right, surface->width);
    r.bottom = std::min(r.bottom, surface->height);
    int zoom = surface->zoom;
    // Twice the scale, so that zoom 0 can mean half size in integers: 640 pixels become 320 at
    // zoom 0, 640 at zoom 1 and 1280 at zoom 2.
    int f = zoom == 0 ? 1 : 2 * zoom;
    int fileW = std::max(0, (r.right - r.left) * f / 2), fileH = std::max(0, (r.bottom - r.top) * f / 2);
    int rowSize = (fileW + 3) & ~3;
    auto put32 = [&](uint32_t v) {
        uint8_t b[4] = {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)};
        std::fwrite(b, 1, 4, file);
    };
    std::fwrite("BM", 1, 2, file);
    put32(static_cast<uint32_t>(rowSize) * fileH + 0x436);
    put32(0);
    // Offset of the pixels: 14 bytes of file header and 40 of info header make 0x36, then 256
    // colours of 4 bytes make 0x400.
    put32(0x36 + 0x400);
    DibHeader h = surface->header;
    h.size = 40;
    h.planes = 1;
    h.bitCount = 8;
    h.width = fileW;
    h.height = fileH;
    h.sizeImage = static_cast<uint32_t>(rowSize) * fileH;
    uint8_t hb[40];
    std::memcpy(hb, &h, 40);
    std::fwrite(hb, 1, 40, file);
    for (int i = 0; i < 256; ++i) {
        uint8_t q[4] = {surface->colours[i].blue, surface->colours[i].green, surface->colours[i].red, 0};
        std::fwrite(q, 1, 4, file);
    }
    std::vector<uint8_t> row(rowSize, 0);
    auto emit = [&]() { std::fwrite(row.data(), 1, row.size(), file); };
    // Bottom row first; every row is padded to four bytes at every zoom.
    if (zoom == 0) {
        // Starting from fileH keeps the row count equal to the header's height: 5 source rows give
        // fileH 2, and the loop takes rows 3 and 1.
        for (int y = r.top + 2 * fileH - 1; y >= r.top; y -= 2) {
            std::fill(row.begin(), row.end(), 0);
            for (int c = 0; c < fileW; ++c) row[c] = *info.At(r.left + 2 * c, y);
            emit();
        }
    } else {
        for (int y = r.bottom - 1; y >= r.top; --y) {
            std::fill(row.begin(), row.end(), 0);
            // Dividing by the zoom repeats each source column, and emitting the finished row
            // `zoom` times does the same for the rows.
            for (int c = 0; c < fileW; ++c) row[c] = *info.At(r.left + c / zoom, y);
            for (int k = 0; k < zoom; ++k) emit();
        }
    }
    g_screenOps.Unlock(surface);
    // The error flag has to be read before fclose, which ends the stream. Buffered data may reach
    // the disk only at the close, so its result counts too.
    const bool written = !std::ferror(file);
    return std::fclose(file) == 0 && written ? 1 : 0;
}

// Patterns cut from 8-bit bitmaps into equal cells.
#include "orlix/bitmap_pattern.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "orlix/error.h"
#include "orlix/pattern.h"
#include "orlix/pattern_internal.h"
#include "orlix/pattern_pixels.h"
#include "platform/files.h"

namespace {

// Builds the value byte by byte, lowest first, so neither host byte order nor alignment matters:
// 01 02 00 00 gives 513.
uint32_t Read32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
           (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}
uint16_t Read16(const uint8_t* p) {
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
}
void Put32(uint8_t* p, uint32_t v) {
    for (int k = 0; k < 4; ++k) p[k] = static_cast<uint8_t>(v >> (8 * k));
}

// A null name means the picture is known by its number, so the id goes into the message instead.
// snprintf cuts an overlong name to fit the buffer.
void Report(int code, const char* name, int id) {
    char context[600];
    if (!name)
        std::snprintf(context, sizeof context, "PatEntryID(#%d)", id);
    else
        std::snprintf(context, sizeof context, "PatEntryName('%s')", name);
    OrlixError(code, context);
}

}  // namespace

// The caller owns the returned block and releases it with std::free. A null path or a file that
// can't be opened gives null without an error call here; later failures report the path first.
uint8_t* ReadBmpFile(const char* path) {
    FILE* f = path ? plat::OpenFile(path, "rb") : nullptr;
    if (!f) return nullptr;
    // Shared exit for failures once the file is open. Freeing null does nothing, so it also serves
    // the checks made before the block exists.
    auto fail = [&](int code, uint8_t* block) -> uint8_t* {
        std::free(block);
        std::fclose(f);
        OrlixError(code, path);
        return nullptr;
    };
    uint8_t head[54];
    // 14 bytes of file header plus the 40 bytes of the info header that are used.
    if (std::fread(head, 1, sizeof head, f) != sizeof head) return fail(kOrlixOpenFailed, nullptr);
    const uint16_t type = Read16(head);
    if (type != 0x4D42 && type != 0x424D) return fail(kOrlixOpenFailed, nullptr);
    const uint32_t dataOffset = Read32(head + 10);
    const uint8_t* info = head + 14;
    const uint32_t infoSize = Read32(info);
    const int32_t width = static_cast<int32_t>(Read32(info + 4));
    const int32_t height = static_cast<int32_t>(Read32(info + 8));
    // Needs one plane, 8 bits a pixel and no compression. Longer info headers pass, because the
    // colour table is located from infoSize.
    if (infoSize < 40 || Read16(info + 12) != 1 || Read16(info + 14) != 8 || Read32(info + 16) != 0)
        return fail(kOrlixOpenFailed, nullptr);
    // Cells become 16-bit pattern sizes; anything larger is not a picture of this program.
    if (width < 1 || width > 32767 || height == 0 || height < -32767 || height > 32767)
        return fail(kOrlixOpenFailed, nullptr);
    // A negative height marks rows stored top-down. The range check above keeps the negation from
    // overflowing.
    const int rows = height < 0 ? -height : height;
    // Rows are padded to a multiple of four bytes: a width of 5 takes 8.
    const size_t rowSize = (static_cast<size_t>(width) + 3) & ~static_cast<size_t>(3);
    const size_t head40 = 40 + 1024;
    // Zeroed, so colours the file doesn't supply stay black.
    auto* block = static_cast<uint8_t*>(std::calloc(head40 + rowSize * rows, 1));
    if (!block) return fail(kOrlixOutOfMemory, nullptr);
    uint32_t colours = Read32(info + 32);
    if (colours == 0 || colours > 256) colours = 256;
    // Summed in 64 bits so that a huge infoSize can't wrap round.
    const uint64_t tableStart = 14ull + infoSize;
    // Colour entries that fit before the pixels: with infoSize 40 and dataOffset 1078, (1078 - 54)
    // / 4 = 256. Pixels starting at or before the table leave room for none.
    const uint64_t room = dataOffset > tableStart ? (dataOffset - tableStart) / 4 : 0;
    if (colours > room) colours = static_cast<uint32_t>(room);
    if (std::fseek(f, static_cast<long>(tableStart), SEEK_SET) != 0) return fail(kOrlixOpenFailed, block);
    if (colours && std::fread(block + 40, 4, colours, f) != colours) return fail(kOrlixOpenFailed, block);
    if (std::fseek(f, static_cast<long>(dataOffset), SEEK_SET) != 0) return fail(kOrlixOpenFailed, block);
    uint8_t* bits = block + head40;
    if (std::fread(bits, 1, rowSize * rows, f) != rowSize * rows) return fail(kOrlixOpenFailed, block);
    std::fclose(f);
    if (height < 0) {
        // Kept bottom-up like every other bitmap of the store.
        std::vector<uint8_t> tmp(rowSize);
        // Swaps rows from both ends inwards; with 5 rows, 0 and 4 then 1 and 3 change places and
        // row 2 stays.
        for (int r = 0; r < rows / 2; ++r) {
            uint8_t* a = bits + r * rowSize;
            uint8_t* b = bits + (rows - 1 - r) * rowSize;
            std::memcpy(tmp.data(), a, rowSize);
            std::memcpy(a, b, rowSize);
            std::memcpy(b, tmp.data(), rowSize);
        }
    }
    // The copied header is then rewritten to match the block rather than the file: 40 bytes,
    // positive height, full colour table. PatEntryBitmap relies on this for its fixed offsets and
    // for H.
    std::memcpy(block, info, 40);
    Put32(block, 40);
    Put32(block + 8, static_cast<uint32_t>(rows));
    Put32(block + 20, static_cast<uint32_t>(rowSize * rows));
    Put32(block + 32, 256);
    Put32(block + 36, 256);
    return block;
}

// Cuts cells left to right, top row first, into consecutive entries from first, and returns how
// many were made, or 0.
int PatEntryBitmap(int first, int count, const char* name, int id, bool fromResource, int cellWidth,
                   int cellHeight, int transparent, const uint8_t* colour) {
    if (first < 0 || count < 1) return 0;
    // Compares by subtraction, since first + count could overflow. A first at or past the limit
    // leaves no count and ends here.
    if (first >= kPatternLimit || count > kPatternLimit - first) {
        OrlixError(kOrlixTooManyPatterns, "PatEntryDAR");
        count = kPatternLimit - first;
        if (count < 1) return 0;
    }
    const int src = FindFreeSource();
    if (src < 0 || g_patternCount >= kPatternLimit) {
        Report(kOrlixTooManyPatterns, name, id);
        return 0;
    }
    uint8_t* bitmap = nullptr;
    if (fromResource || !name) {
        // The program carries no resources on this system.
        Report(kOrlixResourceMissing, name, id);
        return 0;
    }
    bitmap = ReadBmpFile(name);
    if (!bitmap) {
        Report(kOrlixOpenFailed, name, id);
        return 0;
    }
    const int W = static_cast<int32_t>(Read32(bitmap + 4));
    const int H = static_cast<int32_t>(Read32(bitmap + 8));
    if (cellWidth <= 0) cellWidth = W;
    if (cellHeight <= 0) cellHeight = H;
    // Integer division drops partial cells at the right and bottom: a width of 100 in cells of 32
    // gives 3 across. A cell larger than the bitmap gives none.
    int64_t cells = static_cast<int64_t>(W / cellWidth) * (H / cellHeight);
    if (cells > count) cells = count;
    if (cells <= 0) {
        std::free(bitmap);
        return 0;
    }
    // Old entries go only after the bitmap has loaded and yields a cell, so a failed load leaves
    // them in place.
    for (int i = 0; i < cells; ++i) PatFree(first + i);
    if (transparent > 255 || transparent < -2) transparent = -1;
    // A given colour overrides the transparent argument. The first equal palette entry wins, its
    // fourth byte ignored; without a match the value stays -1.
    if (colour) {
        transparent = -1;
        for (int i = 0; i < 256; ++i)
            if (std::memcmp(bitmap + 40 + i * 4, colour, 3) == 0) {
                transparent = i;
                break;
            }
    }
    PatternSource& s = g_patternSources[src];
    s.kind = kSourceBitmapFile;
    s.data = bitmap;
    s.size = 0;
    s.resource = nullptr;
    s.count = 0;
    // The count grows only when the free slot lies just past the used ones; a reused slot is
    // already counted.
    if (src == g_patternSourceCount) ++g_patternSourceCount;
    const size_t rowSize = (static_cast<size_t>(W) + 3) & ~static_cast<size_t>(3);
    uint8_t* bits = bitmap + 40 + 1024;
    const int across = W / cellWidth;
    int made = 0;
    for (; made < cells; ++made) {
        const int cx = made % across, cy = made / across;
        // Stored row of the cell's lowest line, as rows run bottom-up: with H 64 and cells 32
        // high, the top cell starts at row 32 and the next at row 0.
        const int bottomUp = H - 1 - (cy * cellHeight + cellHeight - 1);
        PatternEntry& e = g_patterns[first + made];
        e = PatternEntry{};
        e.header = bitmap;
        // Points into the shared block without copying, so the block must outlive every cell cut
        // from it.
        e.pixels = bits + bottomUp * rowSize + cx * cellWidth;
        e.source = static_cast<uint16_t>(src);
        // Fits 16 bits: at least one cell was found, so the cell is no larger than the bitmap,
        // whose sides are limited to 32767.
        e.width = static_cast<int16_t>(cellWidth);
        e.rows = e.height = static_cast<int16_t>(cellHeight);
        e.bytesPerPixel = 1;
        // pixels starts at the cell's bottom line, so its last byte there is the bottom-right
        // pixel.
        e.transparent = transparent == -2 ? e.pixels[cellWidth - 1] : transparent;
        // One reference per cell, taken before the build so that PatFree can undo a failed cell
        // like a finished one.
        s.count++;
        // Keeps the count one past the highest entry used, even when first leaves a gap.
        if (g_patternCount <= first + made) g_patternCount = first + made + 1;
        // All or nothing: one failed build also frees the cells already made, newest first. The
        // entries they replaced don't come back.
        if (!PatBuildDAR(&e)) {
            // The failed cell still holds its reference; freeing it releases that.
            ++made;
            while (made > 0) PatFree(first + --made);
            Report(kOrlixOutOfMemory, name, id);
            return 0;
        }
    }
    return made;
}

// Passes fromResource as true, so PatEntryBitmap takes its resource branch, and its count of 0
// becomes the result 0.
int PatAddBitmapCells(const char* name, int id, int cellWidth, int cellHeight, int transparent) {
    const int first = g_patternCount;
    const int n = PatEntryBitmap(first, kPatternLimit - first, name, id, true, cellWidth, cellHeight,
                                 transparent, nullptr);
    return n > 0 ? first : 0;
}

// Cell sizes of 0 stand for the full width and height, making the whole bitmap one cell.
int PatAddBitmap(const char* name, int id, int transparent) {
    return PatAddBitmapCells(name, id, 0, 0, transparent);
}

// The pattern store and the .dar archive reader.
#include "orlix/pattern.h"

#include <strings.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "orlix/conv_table.h"
#include "orlix/error.h"
#include "orlix/pattern_internal.h"
#include "platform/files.h"

// Keeps a fixed table of run-length sprites and fills it from .dar archive images. A load goes
// from the file reader through the header and row checks to entries that point straight into the
// image, so the image has to outlive them. Source records see to that by counting references: the
// last pattern to let go of an archive file frees its image. Rebuilding goes the other way,
// packing a pattern's edited pixels into fresh rows and cutting an archive pattern loose from its
// archive. The tables are plain shared globals, so calls must come from one thread at a time.
PatternEntry g_patterns[kPatternLimit];
// One above the highest number in use. Entries below it can still be free, which a null header
// shows.
int g_patternCount = 0;
// Record 0 stands for memory the patterns own themselves: its count is kept, but it holds no block
// and FindFreeSource does not hand it out.
PatternSource g_patternSources[kPatternSourceLimit] = {{0, kSourceOwn, nullptr, nullptr, 0}};
// Starts at 1 because record 0 is permanent.
int g_patternSourceCount = 1;

namespace {

// Joining the bytes low first works at any address and on any byte order; headers in an archive
// may start at odd offsets.
uint16_t Read16(const uint8_t* p) {
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
}
uint32_t Read32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
           (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

// What one pattern header of an archive says, once checked.
struct DarPatternHeader {
    size_t rowsOffset = 0;  // from the image start
    // The defaults stand when a header is too short to hold the field: no hot-spot shift, one byte
    // per pixel.
    int width = 0, rows = 0, height = 0, hotX = 0, hotY = 0, transparent = -1, bytesPerPixel = 1;
    uint32_t stride = 0;
    // Points into the archive image and is not a copy, so it lives only as long as the image.
    const char* name = nullptr;
    size_t next = 0;  // where the next pattern begins
};

// Every row's records stay inside the stride and cover exactly the row's bytes; an opaque
// pattern must be in the plain form, because pixel access reads its rows in place.
bool RowsValid(const uint8_t* rows, int rowCount, uint32_t stride, uint32_t rowBytes, bool plain) {
    for (int r = 0; r < rowCount; ++r) {
        const uint8_t* row = rows + static_cast<size_t>(r) * stride;
        uint32_t pos = 0, covered = 0;
        for (;;) {
            if (pos + 4 > stride) return false;
            // A record is a word, skipped bytes in its low half and stored bytes in its high half,
            // then the stored bytes. Take 6 bytes to cover in a stride of 12: 0x00030002 skips 2
            // and stores 3, which covers 5 and pads the position from 7 to 8; there 0x00000001
            // skips 1 and completes the 6.
            uint32_t word = Read32(row + pos);
            uint32_t skip = word & 0xFFFF, run = word >> 16;
            if (plain && (pos != 0 || skip != 0 || run != rowBytes)) return false;
            covered += skip;
            if (covered > rowBytes) return false;
            // The subtraction cannot wrap, since the check at the top of the loop left room for
            // the record word.
            if (run > stride - pos - 4) return false;
            covered += run;
            if (covered > rowBytes) return false;
            pos += 4 + run;
            if (covered == rowBytes) break;
            // Records start on multiples of 4. Even an empty record moves on by its word, so the
            // loop ends at the stride at the latest.
            pos = (pos + 3) & ~3u;
        }
    }
    return true;
}

// Reads and checks the pattern at offset `at`, and writes *out only when everything holds. Version
// 0 headers are 8 bytes; version 1 headers follow a 16-bit length, and that length decides which
// optional fields are present.
bool ReadPatternHeader(const uint8_t* image, size_t size, size_t at, int version, DarPatternHeader* out) {
    size_t h = 8;
    if (version == 1) {
        if (at + 2 > size) return false;
        h = Read16(image + at);
        at += 2;
        if (h < 8) return false;
    }
    if (at + h > size) return false;
    const uint8_t* p = image + at;
    DarPatternHeader d;
    d.width = Read16(p);
    d.rows = Read16(p + 2);
    d.height = d.rows;
    d.stride = Read16(p + 4);
    d.transparent = static_cast<int16_t>(Read16(p + 6));
    if (h >= 14) {
        d.hotX = static_cast<int16_t>(Read16(p + 8));
        d.hotY = static_cast<int16_t>(Read16(p + 10));
        d.height = Read16(p + 12);
    }
    if (h >= 16) {
        // This byte counts itself, the name and the closing zero, so the depth follows at 14 + n:
        // with n = 5 the name fills bytes 15 to 18 and the depth is byte 19.
        int n = p[14];
        if (!std::memchr(p + 15, 0, h - 15)) return false;  // the name ends inside its header
        d.name = reinterpret_cast<const char*>(p + 15);
        if (h >= static_cast<size_t>(n) + 18) {
            int bits = p[14 + n];
            if (bits != 8 && bits != 16 && bits != 24 && bits != 32) return false;
            d.bytesPerPixel = bits / 8;
        }
    }
    // Sizes are stored unsigned but kept in signed 16-bit fields.
    if (d.width < 1 || d.width > 32767 || d.rows < 1 || d.rows > 32767 || d.height > d.rows) return false;
    // A row needs room for at least one record word, and a multiple of 4 keeps the padded records
    // in step with the rows.
    if (d.stride < 4 || (d.stride & 3) != 0) return false;
    if (d.transparent < -1 || (d.bytesPerPixel == 1 && d.transparent > 255)) return false;
    d.rowsOffset = at + h;
    uint64_t rowsBytes = static_cast<uint64_t>(d.rows) * d.stride;
    // Must come before RowsValid, which reads the rows without knowing the image size.
    if (d.rowsOffset + rowsBytes > size) return false;
    d.next = d.rowsOffset + static_cast<size_t>(rowsBytes);
    if (!RowsValid(image + d.rowsOffset, d.rows, d.stride, static_cast<uint32_t>(d.width) * d.bytesPerPixel,
                   d.transparent < 0))
        return false;
    *out = d;
    return true;
}

// Also passes over entries freed earlier below the top one, so the count lands just above a used
// entry or on 0.
void LowerPatternCount() {
    while (g_patternCount > 0 && !g_patterns[g_patternCount - 1].header) --g_patternCount;
}

}  // namespace

// The first word of a header is the distance to its colours. That serves both the shared archive
// block, where it is 4, and a bitmap header, where it is the header's own size.
uint8_t* PatColours(const PatternEntry& entry) {
    if (!entry.header) return nullptr;
    return entry.header + Read32(entry.header);
}

// Returns the pattern count stored in bytes 6 and 7, or -1 if the image is not an archive. Byte 5,
// the version, is left for RegisterDarImage to judge.
int CheckDarHeader(const uint8_t* image, size_t size) {
    if (!image || size < 8 || std::memcmp(image, "DAR:8", 5) != 0) return -1;
    return Read16(image + 6);
}

uint8_t* LoadWholeFile(const char* path, size_t* outSize, uint64_t largest) {
    if (outSize) *outSize = 0;
    uint64_t fileSize = 0;
    // Only a regular file: a folder or a FIFO in its place is a file that cannot be opened.
    FILE* f = path ? plat::OpenRegularFile(plat::ResolvePath(path), &fileSize) : nullptr;
    if (!f) {
        char context[1100];
        std::snprintf(context, sizeof context, "%s -> %ld", path ? path : "", static_cast<long>(errno));
        OrlixError(kOrlixOpenFailed, context);
        return nullptr;
    }
    if (fileSize > largest) {
        // Larger than any file of its kind: the caller takes it as a damaged one.
        std::fclose(f);
        // errno is the only sign of this case, as no error is reported for it.
        errno = EFBIG;
        return nullptr;
    }
    if (fileSize > SIZE_MAX - 1) {
        std::fclose(f);
        OrlixError(kOrlixOutOfMemory, path);
        return nullptr;
    }
    const size_t size = static_cast<size_t>(fileSize);
    // malloc(0) may return null, which would make an empty file look like a lack of memory.
    auto* block = static_cast<uint8_t*>(std::malloc(size > 0 ? size : 1));
    if (!block) {
        std::fclose(f);
        OrlixError(kOrlixOutOfMemory, path);
        return nullptr;
    }
    size_t got = std::fread(block, 1, size, f);
    std::fclose(f);
    if (got != size) {
        std::free(block);
        OrlixError(kOrlixOpenFailed, path);
        return nullptr;
    }
    if (outSize) *outSize = size;
    return block;
}

void FreeWholeFile(uint8_t* block) {
    std::free(block);
}

// Returns an emptied record, or the index just past the last one, or -1 when the table is full.
// For the index past the end, the caller must raise g_patternSourceCount itself.
int FindFreeSource() {
    for (int i = 1; i < g_patternSourceCount; ++i)
        if (g_patternSources[i].count == 0) return i;
    return g_patternSourceCount < kPatternSourceLimit ? g_patternSourceCount : -1;
}

void ReleaseSource(int index) {
    if (index < 0 || index >= g_patternSourceCount) return;
    PatternSource& s = g_patternSources[index];
    if (s.count <= 0) return;
    if (--s.count > 0) return;
    if (index != 0) {
        // Only blocks read from a file were allocated here; data of the resource kinds is just
        // forgotten.
        if (s.kind == kSourceArchiveFile || s.kind == kSourceBitmapFile) std::free(s.data);
        s.data = nullptr;
        s.resource = nullptr;
        s.size = 0;
    }
    // Emptied records in the middle stay for reuse; only the tail is cut, and never record 0.
    if (index == g_patternSourceCount - 1) {
        while (g_patternSourceCount > 1 && g_patternSources[g_patternSourceCount - 1].count == 0)
            --g_patternSourceCount;
    }
}

// Registers up to `count` patterns from number `first` and returns how many. On success the source
// record takes over the image; on 0 the image still belongs to the caller.
int RegisterDarImage(int first, int count, int kind, uint8_t* image, size_t size) {
    if (first < 0 || first >= kPatternLimit) return 0;
    int n = CheckDarHeader(image, size);
    if (n <= 0) return 0;
    if (count < n) n = count;
    if (n <= 0) return 0;
    if (n > kPatternLimit - first) n = kPatternLimit - first;
    int version = image[5];
    if (version > 1) {
        OrlixError(kOrlixUnknownDarVersion, "PatEntryDAR...");
        return 0;
    }
    // An offset word of 4 at byte 8 puts the 1024 bytes of colours at 12 to 1035, inside the size
    // just checked.
    if (size < static_cast<size_t>(kDarHeaderSize) || Read32(image + 8) != 4) return 0;

    // Check everything before anything is freed or registered.
    static DarPatternHeader headers[kPatternLimit];
    size_t at = kDarHeaderSize;
    // Patterns vary in length, so each header has to be read to find where the next one begins.
    for (int i = 0; i < n; ++i) {
        if (!ReadPatternHeader(image, size, at, version, &headers[i])) return 0;
        at = headers[i].next;
    }

    // Freeing comes before the search for a source, so a record held only by the replaced patterns
    // can be used again.
    for (int i = 0; i < n; ++i) PatFree(first + i);
    int src = FindFreeSource();
    if (src < 0) return 0;
    PatternSource& s = g_patternSources[src];
    s.kind = static_cast<uint8_t>(kind);
    s.data = image;
    s.size = size;
    s.resource = nullptr;
    // One reference for each pattern; each PatFree or move out of the archive gives one back.
    s.count = n;

    // One conversion table per pixel size of 1 to 4 bytes, shared by the patterns of that size.
    ConvTable* tables[4];
    for (auto& t : tables) t = ConvTableCreate();
    for (int i = 0; i < n; ++i) {
        const DarPatternHeader& d = headers[i];
        PatternEntry& e = g_patterns[first + i];
        e = PatternEntry{};
        e.header = image + kDarColourBlockOffset;
        e.runData = image + d.rowsOffset;
        e.pixels = nullptr;
        e.source = static_cast<uint16_t>(src);
        e.width = static_cast<int16_t>(d.width);
        e.rows = static_cast<int16_t>(d.rows);
        e.height = static_cast<int16_t>(d.height);
        e.hotX = static_cast<int16_t>(d.hotX);
        e.hotY = static_cast<int16_t>(d.hotY);
        e.stride = static_cast<int32_t>(d.stride);
        e.transparent = d.transparent;
        e.bytesPerPixel = static_cast<uint8_t>(d.bytesPerPixel);
        e.name = d.name;
        e.convTable = tables[d.bytesPerPixel - 1];
        ConvTableAddRef(e.convTable);
    }
    // Gives up this function's own references, so the patterns alone keep the tables alive.
    for (auto& t : tables) ConvTableRelease(t);

    if (g_patternCount < first + n) g_patternCount = first + n;
    // ReleaseSource ignores indexes at or past the count, so without this the image would not be
    // freed.
    if (src == g_patternSourceCount) ++g_patternSourceCount;
    return n;
}

// With a negative `first` nothing is loaded: the return value is the archive's pattern count, or
// -1. Otherwise it is the number of patterns registered, 0 on failure.
int PatEntryDARFile(int first, int count, const char* path) {
    if (first < 0) {
        FILE* f = path ? plat::OpenFile(path, "rb") : nullptr;
        if (!f) return -1;
        uint8_t head[8];
        size_t got = std::fread(head, 1, sizeof head, f);
        std::fclose(f);
        return got == sizeof head ? CheckDarHeader(head, got) : -1;
    }
    if (count < 1) return 0;
    if (first >= kPatternLimit || count > kPatternLimit - first) {
        OrlixError(kOrlixTooManyPatterns, "PatEntryDARFile");
        // Loads what still fits: from 2040, a request for 20 is reported and cut to 8.
        count = kPatternLimit - first;
        if (count < 1) return 0;
    }
    size_t size = 0;
    uint8_t* image = LoadWholeFile(path, &size, kLargestDarFile);
    if (!image) return 0;
    int n = RegisterDarImage(first, count, kSourceArchiveFile, image, size);
    if (n < 1) FreeWholeFile(image);
    return n;
}

int PatEntryDAR(int first, int count, void* module, const char* name, const char* type, void** outHandle) {
    (void)module;
    (void)type;
    if (outHandle) *outHandle = nullptr;
    if (first < 0) return -1;
    if (count < 1) return 0;
    if (first >= kPatternLimit || count > kPatternLimit - first) {
        OrlixError(kOrlixTooManyPatterns, "PatEntryDAR");
        count = kPatternLimit - first;
        if (count < 1) return 0;
    }
    // The program carries no resources on this system: every lookup fails as a missing one.
    OrlixError(kOrlixResourceMissing, name ? name : "");
    return 0;
}

// Packs the pixel rows into new run-length rows and returns 1. It overwrites runData without
// freeing it, so the caller must release the old rows first; on 0 the entry is unchanged.
int PatBuildDAR(PatternEntry* e) {
    if (!e || !e->header || !e->pixels) return 0;
    const uint8_t* h = e->header;
    int headerWidth = static_cast<int32_t>(Read32(h + 4));
    int bitCount = Read16(h + 14);
    int b = bitCount / 8;
    if (b != e->bytesPerPixel || b < 1 || b > 4 || e->width < 1 || e->rows < 1) return 0;
    // The step comes from the header's width, not the entry's, because a cell of a larger bitmap
    // is narrower than its rows. Ten 8-bit pixels take 12 bytes.
    const size_t srcStep =
        ((static_cast<size_t>(headerWidth) * bitCount + 31) & ~static_cast<size_t>(31)) / 8;
    const int width = e->width, rows = e->rows;
    const int rowBytes = width * b;
    // Patterns of 3 or 4 bytes per pixel are stored plain, even with a transparent value set.
    const bool packable = e->transparent >= 0 && (b == 1 || b == 2);
    auto isClear = [&](const uint8_t* row, int x) {
        int v = b == 1 ? row[x] : Read16(row + 2 * x);
        return v == e->transparent;
    };

    // First pass: the widest packed row, and whether any pixel is transparent at all.
    bool anyClear = false;
    uint32_t stride = 0;
    if (packable) {
        for (int r = 0; r < rows; ++r) {
            const uint8_t* row = e->pixels + r * srcStep;
            uint32_t packed = 0;
            int x = 0;
            for (;;) {
                while (x < width && isClear(row, x)) ++x, anyClear = true;
                int start = x;
                while (x < width && !isClear(row, x)) ++x;
                // With value 0 transparent, the row 0 0 5 5 5 0 needs 4 + 4 bytes for the skip of
                // 2 and run of 3, then 4 for a last record that only skips: 12 in all.
                packed += 4 + ((static_cast<uint32_t>(x - start) * b + 3) & ~3u);
                if (x >= width) break;
            }
            if (packed > stride) stride = packed;
        }
    }
    const bool plain = !anyClear;
    // One record word plus the row rounded up to 4: 10 bytes give 16.
    if (plain) stride = static_cast<uint32_t>((rowBytes + 7) & ~3);
    if (stride > 0xFFFF) {
        // Rows that wide cannot be described by an archive either; treat as no memory.
        OrlixError(kOrlixOutOfMemory, "PatBuildDAR");
        return 0;
    }
    // Zeroed, so padding and the unused ends of short rows have a fixed content.
    auto* out = static_cast<uint8_t*>(std::calloc(static_cast<size_t>(rows) * stride, 1));
    if (!out) {
        char context[64];
        std::snprintf(context, sizeof context, "PatBuildDAR:%dx%d", width, rows);
        OrlixError(kOrlixOutOfMemory, context);
        return 0;
    }
    auto put32 = [](uint8_t* p, uint32_t v) {
        p[0] = static_cast<uint8_t>(v);
        p[1] = static_cast<uint8_t>(v >> 8);
        p[2] = static_cast<uint8_t>(v >> 16);
        p[3] = static_cast<uint8_t>(v >> 24);
    };
    for (int r = 0; r < rows; ++r) {
        const uint8_t* row = e->pixels + r * srcStep;
        uint8_t* dst = out + static_cast<size_t>(r) * stride;
        if (plain) {
            put32(dst, static_cast<uint32_t>(rowBytes) << 16);
            std::memcpy(dst + 4, row, rowBytes);
            continue;
        }
        size_t pos = 0;
        int x = 0;
        for (;;) {
            int skipStart = x;
            while (x < width && isClear(row, x)) ++x;
            int start = x;
            while (x < width && !isClear(row, x)) ++x;
            uint32_t run = static_cast<uint32_t>(x - start) * b;
            // Skips and runs are counted in bytes, not pixels, as RowsValid expects.
            put32(dst + pos, (static_cast<uint32_t>(start - skipStart) * b) | (run << 16));
            std::memcpy(dst + pos + 4, row + start * b, run);
            pos += 4 + ((run + 3) & ~3u);
            if (x >= width) break;
        }
    }
    e->stride = static_cast<int32_t>(stride);
    e->runData = out;
    // The rows have changed, so the pattern leaves any table it shared and starts a fresh one.
    ConvTableRelease(e->convTable);
    e->convTable = ConvTableCreate();
    return 1;
}

// Call after the pixels were changed, to bring the rows in line with them. Without pixels it does
// nothing.
void PatRebuildDAR(int number) {
    if (number < 0 || number >= g_patternCount) return;
    PatternEntry& e = g_patterns[number];
    if (!e.header || !e.pixels) return;
    const PatternSource& s = g_patternSources[e.source];
    if (e.source != 0 && (s.kind == kSourceArchiveResource || s.kind == kSourceArchiveFile)) {
        // The pattern leaves its archive: keep its name, which lives in the archive image.
        char* name = e.name ? strdup(e.name) : nullptr;
        // These rows lie in the archive image, so they are dropped, not freed. The name is copied
        // first because the release below may free that image.
        e.runData = nullptr;
        ReleaseSource(e.source);
        e.name = name;
        e.source = 0;
        g_patternSources[0].count++;
        g_patternSources[0].kind = kSourceOwn;
    } else {
        // Own patterns and bitmap cells have rows from an earlier build, which belong to the
        // entry.
        std::free(e.runData);
        e.runData = nullptr;
    }
    if (!PatBuildDAR(&e)) OrlixError(kOrlixOutOfMemory, "PatRebuildDAR");
}

// Frees only what the entry owns, then drops its source reference. A number that is free or out of
// range is ignored.
void PatFree(int number) {
    if (number < 0 || number >= g_patternCount) return;
    PatternEntry& e = g_patterns[number];
    if (!e.header) return;
    const int src = e.source;
    const uint8_t kind = g_patternSources[src].kind;
    const bool own = src == 0;
    if (!own) {
        // Clearing the borrowed pointers first keeps the frees below away from the archive image
        // or bitmap.
        if (kind == kSourceArchiveFile || kind == kSourceArchiveResource) e.runData = nullptr;
        if (kind == kSourceBitmapFile || kind == kSourceBitmapResource) e.pixels = nullptr;
    }
    // A pixel copy shares one block with its header, so this frees both. Without a copy, an
    // archive pattern's header is the shared colour block and must stay.
    if (e.pixels || own) std::free(e.header);
    std::free(e.runData);
    // Only patterns that left their archive own a copy of their name.
    if (own) std::free(const_cast<char*>(e.name));
    ConvTableRelease(e.convTable);
    e = PatternEntry{};
    // Uses the saved index, since the entry has just been reset to source 0.
    ReleaseSource(src);
    if (number == g_patternCount - 1) LowerPatternCount();
}

void PatFreeFrom(int first) {
    if (first < 0) first = 0;
    // Going down is needed because PatFree lowers g_patternCount as the top entries go.
    for (int i = g_patternCount - 1; i >= first; --i) PatFree(i);
}

// Ignores case and passes over the first `skip` matches, so 1 gives the second one. A null name
// looks for patterns without a name. Returns -1 if none is left.
int PatFind(int first, int last, const char* name, int skip) {
    if (first < 0) first = 0;
    if (last >= g_patternCount) last = g_patternCount - 1;
    int seen = 0;
    for (int i = first; i <= last; ++i) {
        const PatternEntry& e = g_patterns[i];
        if (!e.header) continue;
        bool match = name ? (e.name && strcasecmp(e.name, name) == 0) : !e.name;
        if (match && seen++ == skip) return i;
    }
    return -1;
}

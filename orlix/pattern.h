#pragma once
// The pattern store: 2048 sprites in run-length form, loaded from .dar archives, bitmaps, or
// made by the program itself.
#include <cstddef>
#include <cstdint>

#include "orlix/surface_info.h"

struct ConvTable;

constexpr int kPatternLimit = 2048;       // every range check of the store uses this one limit
constexpr int kPatternSourceLimit = 32;   // record 0 is own patterns, 1-31 serve archives and bitmaps
constexpr int kDarHeaderSize = 1036;      // magic, version, count, colour offset, 256 colours
constexpr int kDarColourBlockOffset = 8;  // the shared colour block (offset word + colours)
// An archive file larger than this is refused unread, as a damaged one: the largest the game
// ships is a small fraction of it.
constexpr uint64_t kLargestDarFile = uint64_t{32} << 20;

// Source kinds.
enum : uint8_t {
    kSourceBitmapResource = 0,
    kSourceBitmapFile = 1,
    kSourceArchiveResource = 2,
    kSourceArchiveFile = 3,
    kSourceOwn = 4,
};

struct PatternEntry {
    uint8_t* header = nullptr;   // colour block (offset word, then colours at that offset); null = free
    uint8_t* runData = nullptr;  // rows × stride bytes of run-length rows, bottom row first
    uint8_t* pixels = nullptr;   // plain pixel rows (bottom row first), or null
    uint16_t source = 0;         // index into g_patternSources (0 = own memory)
    int16_t width = 0;
    int16_t height = 0;  // the top `height` stored rows are drawn
    int16_t rows = 0;
    int16_t hotX = 0;
    int16_t hotY = 0;
    int32_t stride = 0;
    int32_t transparent = -1;
    uint8_t bytesPerPixel = 1;
    const char* name = nullptr;
    ConvTable* convTable = nullptr;
};

struct PatternSource {
    int32_t count = 0;  // patterns that refer to it; 0 = free
    uint8_t kind = 0;
    void* resource = nullptr;
    uint8_t* data = nullptr;  // the archive image or the loaded bitmap
    size_t size = 0;          // bytes of data, for the checks that guard every read of it
};

extern PatternEntry g_patterns[kPatternLimit];
extern int g_patternCount;

// The colour table of a pattern: 256 entries of blue, green, red, reserved.
uint8_t* PatColours(const PatternEntry& entry);

int PatEntryDARFile(int first, int count, const char* path);
// An archive held as a named resource of a module (see orlix/app.h for modules).
int PatEntryDAR(int first, int count, void* module, const char* name, const char* type, void** outHandle);
int CheckDarHeader(const uint8_t* image, size_t size);
// Reads a regular file whole into one block (FreeWholeFile). A failure to open or read it is
// reported; a file larger than `largest` is not read, not reported (errno EFBIG): null either way.
uint8_t* LoadWholeFile(const char* path, size_t* outSize, uint64_t largest);
void FreeWholeFile(uint8_t* block);
int RegisterDarImage(int first, int count, int kind, uint8_t* image, size_t size);
int PatBuildDAR(PatternEntry* entry);
void PatRebuildDAR(int number);
void PatFree(int number);
void PatFreeFrom(int first);
int PatFind(int first, int last, const char* name, int skip);
int FindFreeSource();
// Drops one reference on a source; the last one frees or forgets what it holds.
void ReleaseSource(int index);

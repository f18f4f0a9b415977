#pragma once
// Services around the screen surface: colour conversion tables, packed DIBs, the version query,
// text into a locked surface, saving the surface as a BMP file, and two system queries.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "orlix/conv_table.h"
#include "orlix/dib.h"
#include "orlix/surface_info.h"
#include "platform/display.h"
#include "platform/types.h"

namespace Orlix {
struct ORLIX;
}

// The device's colour masks; a change invalidates every surface's and pattern's table.
void SetPixelFormatMasks(uint32_t red, uint32_t green, uint32_t blue);
void BuildConvTable(ConvTable* table, int mode, const RgbQuad* colours, int first, int count);

struct MaskShiftResult {
    int shift = 0;
    int loss = 0;
};
MaskShiftResult MaskShift(uint32_t mask);

// A packed DIB in one block: header, colour table, rows. The block may grow (DibToPalette).
struct PackedDib {
    std::vector<uint8_t> bytes;
    DibHeader* Header() { return reinterpret_cast<DibHeader*>(bytes.data()); }
    RgbQuad* Colours() { return reinterpret_cast<RgbQuad*>(bytes.data() + sizeof(DibHeader)); }
};
// Rows are ((bits × width + 31) / 32) × 4 bytes; null when the size cannot be held.
PackedDib* CreateDIB(int bitsPerPixel, int width, int height);
void FreeDIB(PackedDib* dib);
int DibFillColourTable(PackedDib* dib, plat::Palette palette, int usage);
void DibToPalette(PackedDib* dib, plat::Palette palette);
uint32_t DibColourCount(const DibHeader* header);

plat::Palette CreateIdentityPaletteFor(Orlix::ORLIX* surface);
plat::Palette PatternPalette(int pattern);

struct OrlixVersion {
    uint32_t size = 0;
    uint16_t version = 0;
    uint16_t useCount = 0;
    uint16_t backEnd = 0;
};
int OrlixGetVersion(OrlixVersion* record);

bool IsPC98Keyboard();
void EnableImeWindow(plat::Hwnd window, bool enable);
const void* LoadResourceData(const char* type, const char* name);

void TextDraw2(const SurfaceInfo& info, plat::Dc dc, int x, int y, const char* text, int colour);
int SaveScreenToFile(Orlix::ORLIX* surface, const plat::Rect* rect, const char* path);

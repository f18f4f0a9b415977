#pragma once
// The screen surface: an 8-bit back buffer with its palette and presentation state, and the
// functions that size, clear, lock and present it.
#include <cstdint>

#include "orlix/dib.h"
#include "orlix/surface_info.h"
#include "platform/display.h"
#include "platform/types.h"

struct ConvTable;

namespace Orlix {

// A full-screen back surface: an off-screen 8-bit picture the size of its surface's buffer.
struct BackSurface {
    uint8_t* pixels = nullptr;
    int32_t width = 0;
    int32_t height = 0;
    int32_t pitch = 0;
};

struct ORLIX {
    DibHeader header;
    RgbQuad colours[256];
    void* oldBitmap = nullptr;
    int32_t width = 0;
    int32_t height = 0;
    int32_t heightSign = 0;
    int32_t rowBytes = 0;
    int32_t rowStep = 0;
    uint8_t* bits = nullptr;
    int32_t topOffset = 0;
    plat::Dc memDC = nullptr;
    plat::Rect clip;
    int32_t originX = 0;
    int32_t originY = 0;
    int32_t viewWidth = 0;
    int32_t viewHeight = 0;
    int32_t zoom = 0;
    plat::Hwnd hwnd = nullptr;
    BackSurface* backSurface = nullptr;
    plat::Palette ddPalette = nullptr;
    uint8_t* sectionBits = nullptr;
    plat::Dc sectionDC = nullptr;
    int32_t lockCount = 0;
    ConvTable* convTable = nullptr;
    ORLIX* self = nullptr;

    ORLIX() = default;
    ORLIX(const ORLIX&) = delete;
    ORLIX& operator=(const ORLIX&) = delete;
    ~ORLIX();
};

}  // namespace Orlix

// The six operations of the current presentation back end.
struct ScreenOps {
    int (*Lock)(Orlix::ORLIX* surface);
    void (*Unlock)(Orlix::ORLIX* surface);
    plat::Dc (*GetDC)(Orlix::ORLIX* surface);
    void (*ReleaseDC)(Orlix::ORLIX* surface);
    void (*Present)(plat::Dc target, int x, int y, int w, int h, Orlix::ORLIX* surface, int sx, int sy);
    void (*Blt)(Orlix::ORLIX* target, int x, int y, int w, int h, Orlix::ORLIX* source, int sx, int sy);
};

// Presentation back ends, in the order they are tried.
enum : uint8_t {
    kBackEndPlainDib = 0,
    kBackEndWinG = 1,
    kBackEndDibSection = 2,
    kBackEndDirectDraw = 3,
};

constexpr int g_bytesPerPixel = 1;

extern ScreenOps g_screenOps;

void OrlixInitEx(Orlix::ORLIX* surface, plat::Hwnd window);
void OrlixInit(Orlix::ORLIX* surface);
void OrlixEnd(Orlix::ORLIX* surface);
void OrlixSize(Orlix::ORLIX* surface, int width, int height, int palettePattern, plat::Palette* paletteOut);
void OrlixPresent(Orlix::ORLIX* surface, plat::Dc dc, int x, int y);
void OrlixPresentRect(plat::Dc dc, int x, int y, int w, int h, Orlix::ORLIX* surface, int sx, int sy);
void OrlixBlt(Orlix::ORLIX* target, int x, int y, int w, int h, Orlix::ORLIX* source, int sx, int sy);
void SurfaceCopy(const SurfaceInfo& target, int x, int y, int w, int h, const SurfaceInfo& source, int sx,
                 int sy);
void OrlixClear(Orlix::ORLIX* surface, int index);
int OrlixFillRect(Orlix::ORLIX* surface, const plat::Rect* rect, int index);
int SurfaceFillRect(const SurfaceInfo* info, const plat::Rect* rect, uint32_t colour);
void FillRectRaw(uint8_t* address, int pitch, int width, int rows, uint32_t colour, int bytesPerPixel);
// Locks the surface and describes it; the caller unlocks with g_screenOps.Unlock. Zeroed on failure.
int GetSurfaceInfo(SurfaceInfo* info, Orlix::ORLIX* surface);
uint32_t DeviceColour(Orlix::ORLIX* surface, int index);
Orlix::ORLIX* GetFullScreenOrlix();
int CopyScreenToClipboard(Orlix::ORLIX* surface);

// Registry and back-end plumbing shared by the surface's files.
bool IsOrlixValid(const Orlix::ORLIX* surface);
void SelectScreenOps();
void SetSurfaceGeometry(Orlix::ORLIX* surface);
int OrlixRegistryCount();
Orlix::ORLIX* OrlixRegistered(int index);  // null for a free record
// Scales a target coordinate by a zoom (0 halves, n multiplies), truncating toward zero.
inline int ZoomCoord(int c, int zoom) {
    return zoom == 0 ? c / 2 : c * zoom;
}

#pragma once
// Exclusive full screen in an 8-bit display mode and the mode list.
#include <cstdint>

#include "platform/display.h"

namespace Orlix {
struct ORLIX;
struct BackSurface;
}  // namespace Orlix

// Flags of OrlixScreenMode.
constexpr uint32_t kScreenFull = 0x0001;
constexpr uint32_t kScreenClipper = 0x0002;
constexpr uint32_t kScreenSystemMemory = 0x0004;
constexpr uint32_t kScreenVideoMemory = 0x0008;
constexpr uint32_t kScreenFlip = 0x0010;
constexpr uint32_t kScreenExact = 0x0020;
constexpr uint32_t kScreenCentre = 0x0040;
constexpr uint32_t kScreenKeepMode = 0x0100;
constexpr uint32_t kScreenTest = 0x8000;

// One 8-bit mode: width, height, bits per pixel, refresh in Hz (0 = not reported).
using DisplayMode = plat::DisplayMode;

// The exclusive-display object; exists while full screen is being entered or owned.
struct DirectDrawState {
    plat::Hwnd window = nullptr;
    bool exclusive = false;
};

// Which system pieces the back-end detection finds. On this system there is never WinG (it
// belonged to an older system generation); tests lower the others to reach every back end.
struct OrlixSystemPieces {
    bool oldSystem = false;  // the generation WinG served
    bool wing = false;
    bool dibSection = true;
    bool directDraw = true;
};
extern OrlixSystemPieces g_systemPieces;

extern DisplayMode g_displayModes[64];
extern int g_displayModeCount;
extern DirectDrawState* g_directDraw;
extern int g_externalDirectDraw;
extern Orlix::BackSurface* g_primarySurface;
extern Orlix::BackSurface* g_flipBackSurface;
extern Orlix::BackSurface* g_blitTarget;
extern int32_t g_screenOffsetX;
extern int32_t g_screenOffsetY;
extern Orlix::ORLIX* g_fullScreenOrlix;
extern uint32_t g_fullScreenFlags;

int OrlixScreenMode(Orlix::ORLIX* surface, uint32_t flags);
int OrlixActivate(int active);
void OrlixRefreshAll();
int OrlixSetDirectDraw(DirectDrawState* directDraw);
void OrlixGetDirectDraw(DirectDrawState** directDraw, Orlix::BackSurface** primary);
// Whether the identity palette keeps the system's static colours (BuildIdentityPalette).
bool StaticColoursKept();
void ResetSystemPalette();

int ChooseMode(int width, int height, int bpp, int* zoom, int exact, int allow320);
int Allow320WideModes(int flip);
void EnumModeCallback(const DisplayMode& mode);
// Shows the primary (and the flip chain) on the display.
void FlushPrimary();
// Copies (stretching by nearest pixels) into the primary itself, through the display, which then
// knows the picture there as an enlargement of the source and shows it from the source's pixels.
void CopyToPrimary(int dx, int dy, int dw, int dh, const plat::PixelArea& src, int sx, int sy, int sw,
                   int sh);

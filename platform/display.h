#pragma once
// Presentation: every window owns an 8-bit screen (its client area, or the display mode's picture
// in exclusive full screen) with one 256-colour palette. Drawing contexts address a window's screen
// or an 8-bit memory surface; presents copy palette indices, scaled by nearest pixels.
#include <cstdint>
#include <vector>

#include "platform/types.h"

namespace plat {

// An 8-bit pixel area: pixel (x, y) is at top + y * pitch + x (pitch may be negative).
struct PixelArea {
    uint8_t* top = nullptr;
    int32_t width = 0;
    int32_t height = 0;
    int32_t pitch = 0;
};

struct DcRec;
using Dc = DcRec*;
struct PaletteRec;
using Palette = PaletteRec*;

// --- device contexts -------------------------------------------------------------------------------
Dc GetDC(Hwnd hwnd);  // a window's screen; null for an unknown window
// Shows what was presented into a window's screen since the last release. Every GetDC is
// matched by one: the context of a window destroyed meanwhile lives until its last release.
void ReleaseDC(Hwnd hwnd, Dc dc);
Dc BeginPaint(Hwnd hwnd);  // validates the client area
void EndPaint(Hwnd hwnd, Dc dc);
// A context over an 8-bit memory surface whose colours are `colours` (kept by pointer, may be null).
Dc CreateMemoryDC(const PixelArea& area, const Rgb* colours);
void SetMemoryDCArea(Dc dc, const PixelArea& area, const Rgb* colours);
void DeleteDC(Dc dc);
Hwnd WindowFromDC(Dc dc);
// The pixels a context draws to (a window's screen while its DC is held).
PixelArea DCArea(Dc dc);
void GdiFlush();

// --- palettes --------------------------------------------------------------------------------------
Palette CreatePalette(const Rgb entries[256]);
void DeletePalette(Palette palette);
void SetPaletteEntries(Palette palette, int first, int count, const Rgb* entries);
void GetPaletteEntries(Palette palette, int first, int count, Rgb* entries);
Palette SelectPalette(Dc dc, Palette palette, bool background);
// Makes the selected palette the screen's; the number of entries that changed.
int RealizePalette(Dc dc);
// The 20 fixed colours of the system palette (10 at each end), and its current entries.
const Rgb* StaticColours();  // 20 entries: palette indices 0-9 then 246-255
void GetSystemPaletteEntries(int first, int count, Rgb* entries);
int DesktopBitsPerPixel();  // the windowed desktop's depth (always more than 8 here)
int NearestPaletteIndex(const Rgb* colours, int count, Rgb colour);

// --- copies between contexts and surfaces --------------------------------------------------------
// Copies (sx, sy, sw, sh) of src to (dx, dy, dw, dh) of the target, nearest pixel when the sizes
// differ (negative sizes mirror, as stretch copies do). A copy to a window's screen makes the source's
// colours the screen palette when the source carries colours.
void StretchArea(Dc target, int dx, int dy, int dw, int dh, const PixelArea& src, const Rgb* colours, int sx,
                 int sy, int sw, int sh);
bool BitBlt(Dc target, int x, int y, int w, int h, Dc src, int sx, int sy);
bool StretchBlt(Dc target, int x, int y, int w, int h, Dc src, int sx, int sy, int sw, int sh);

// --- exclusive full screen -------------------------------------------------------------------------
struct DisplayMode {
    uint16_t width = 0;
    uint16_t height = 0;
    uint16_t bitsPerPixel = 0;
    uint16_t refresh = 0;  // Hz, 0 = not reported
};
// The 8-bit modes full screen can take; each is shown scaled and centred on the desktop.
std::vector<DisplayMode> EnumDisplayModes();
// Gives the window the whole desktop with a picture of the mode's size; false when refused.
bool SetDisplayMode(Hwnd hwnd, int width, int height, int bitsPerPixel);
void RestoreDisplayMode(Hwnd hwnd);
bool InDisplayMode(Hwnd hwnd);
// The window's screen itself (the full-screen picture); valid until its size changes.
PixelArea LockScreen(Hwnd hwnd);
void SetScreenPalette(Hwnd hwnd, const Rgb colours[256]);
void GetScreenPalette(Hwnd hwnd, Rgb colours[256]);
// Shows the window's screen now.
void FlushScreen(Hwnd hwnd);

// --- software drawing on a context (pen lines, boxes, ellipses) -------------------------------------
void SetPenColour(Dc dc, uint8_t index, int width);
void MoveTo(Dc dc, int x, int y);
// A line from the current position to (x, y), the end point not drawn; (x, y) becomes current.
void LineTo(Dc dc, int x, int y);
// Outline of the box (left, top) to (right - 1, bottom - 1).
void FrameBox(Dc dc, int left, int top, int right, int bottom);
// Outline of the ellipse inscribed in the box (left, top, right, bottom), right and bottom excluded.
void EllipseOutline(Dc dc, int left, int top, int right, int bottom);

}  // namespace plat

namespace plat {
// What a window shows, as 0xAARRGGBB rows (SDL: read back from the window; headless: its screen
// through its palette). Tests use it to look at real output.
bool ReadWindowPixels(Hwnd hwnd, std::vector<uint32_t>* pixels, int* width, int* height);
}  // namespace plat

namespace plat {
// Text as a 1-bit picture of its extent (one byte a pixel, top row first). This system has no
// font of its own: without a renderer set, text has its extent (8 × 16 a character) and no ink.
struct TextBitmap {
    int32_t width = 0;
    int32_t height = 0;
    std::vector<uint8_t> bits;
};
using TextRenderer = TextBitmap (*)(const char* text);
void SetTextRenderer(TextRenderer renderer);
TextBitmap RenderText(Dc dc, const char* text);
}  // namespace plat

/*
 * Draws 8-bit pixels through device contexts and decides when a window's screen is presented. A
 * context resolves to a pixel area, either its window's screen or a memory surface, and the copies
 * and pen shapes write palette indices there directly. Writes to a window's screen also record
 * what changed, and ReleaseDC presents the screen when it is dirty, while FlushScreen presents it
 * regardless. The exclusive mode calls resize the same screen and keep window palettes off it. All
 * text pictures come from a replaceable renderer.
 */
#include "platform/display.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "platform/backend_ops.h"
#include "platform/window_internal.h"

namespace plat {

struct PaletteRec {
    Rgb entries[256] = {};
};

// Serves both kinds of context. A window's context finds its screen through hwnd at each use,
// while a memory context carries its own area and colours. A detached window context has a null
// hwnd too, so only dead tells it from a memory context.
struct DcRec {
    Hwnd hwnd = nullptr;  // a window's screen, or null for a memory context
    bool dead = false;    // its window is gone: it draws nothing
    int holds = 0;        // a window's context: GetDC and BeginPaint calls not yet released
    PixelArea area;       // memory contexts only
    const Rgb* colours = nullptr;
    // Borrowed: deleting the context leaves the palette alone.
    Palette selected = nullptr;
    uint8_t pen = 0;
    int penWidth = 1;
    int curX = 0;
    int curY = 0;
};

namespace {

// The standard 20 colours of an 8-bit desktop palette: indices 0-9, then 246-255.
const Rgb kStatic[20] = {
    {0, 0, 0},       {128, 0, 0},     {0, 128, 0},     {128, 128, 0},   {0, 0, 128},
    {128, 0, 128},   {0, 128, 128},   {192, 192, 192}, {192, 220, 192}, {166, 202, 240},
    {255, 251, 240}, {160, 160, 164}, {128, 128, 128}, {255, 0, 0},     {0, 255, 0},
    {255, 255, 0},   {0, 0, 255},     {255, 0, 255},   {0, 255, 255},   {255, 255, 255},
};

// An empty area has a null top, which Plot and StretchArea test, so drawing on a dead context does
// nothing.
PixelArea AreaOf(Dc dc) {
    if (!dc || dc->dead) return {};
    if (dc->hwnd) {
        WindowRec* w = LookUp(dc->hwnd);
        return w ? w->screen.Area() : PixelArea{};
    }
    return dc->area;
}

void MarkDirty(Dc dc) {
    if (dc && dc->hwnd) {
        if (WindowRec* w = LookUp(dc->hwnd)) w->screen.ChangedAnywhere();
    }
}

// A new palette changes the look of pixels whose indices stay the same, so the whole screen counts
// as changed. An equal palette marks nothing.
void TakePalette(Screen& screen, const Rgb* colours) {
    if (std::memcmp(screen.palette, colours, sizeof(screen.palette)) == 0) return;
    std::memcpy(screen.palette, colours, sizeof(screen.palette));
    screen.changedAll = true;
    screen.dirty = true;
}

// A copy into a window's screen (sizes made positive, flips given). An exact whole-number
// enlargement of pixels all inside the source is remembered as such: a back end can then show it
// from one pixel of each block.
void NoteScreenCopy(Screen& screen, int dx, int dy, int dw, int dh, const PixelArea& src, int sx, int sy,
                    int sw, int sh, bool flipped) {
    // A 320x240 source copied to 640x480 passes with 2x2 blocks; a 500 pixel wide target fails, as
    // 500 % 320 is 180. The divisions need nonzero sw and sh, which StretchArea checks first.
    const bool whole = !flipped && dw % sw == 0 && dh % sh == 0 && dx >= 0 && dy >= 0 &&
                       dx + dw <= screen.width && dy + dh <= screen.height && sx >= 0 && sy >= 0 &&
                       sx + sw <= src.width && sy + sh <= src.height;
    if (!whole) {
        screen.ChangedAnywhere();
        return;
    }
    const ZoomedPicture zoomed{dx, dy, sw, sh, dw / sw, dh / sh};
    // The old picture's last pixels are in none of a back end's copies yet.
    if (!(zoomed == screen.zoomed)) screen.changedAll = true;
    screen.zoomed = zoomed;
    screen.dirty = true;
}

inline void Plot(const PixelArea& a, int x, int y, uint8_t c) {
    if (x < 0 || y < 0 || x >= a.width || y >= a.height || !a.top) return;
    // The row offset is computed signed and pointer-wide because pitch may be negative.
    a.top[static_cast<intptr_t>(y) * a.pitch + x] = c;
}

void PlotPen(Dc dc, const PixelArea& a, int x, int y) {
    int wdt = std::max(dc->penWidth, 1);
    // Centres the pen on the point, with the extra pixel of an even width to the right and below:
    // width 3 covers -1 to 1, width 2 covers 0 to 1.
    int lo = -(wdt - 1) / 2;
    for (int dy = lo; dy < lo + wdt; ++dy) {
        for (int dx = lo; dx < lo + wdt; ++dx) Plot(a, x + dx, y + dy, dc->pen);
    }
}

}  // namespace

// Each window has one context, created on first use and shared by nested callers, so the pen,
// position and selected palette carry over from one GetDC to the next.
Dc GetDC(Hwnd hwnd) {
    WindowRec* w = LookUp(hwnd);
    if (!w) return nullptr;
    if (!w->windowDC) {
        w->windowDC = new DcRec;
        w->windowDC->hwnd = w;
    }
    ++w->windowDC->holds;
    return w->windowDC;
}

void ReleaseDC(Hwnd hwnd, Dc dc) {
    // A detached context has lost its hwnd, so dead must be tested as well, or its last holder
    // would never free it.
    if (!dc || (!dc->hwnd && !dc->dead)) return;  // a memory context is DeleteDC's
    if (dc->holds > 0) --dc->holds;
    if (dc->dead) {
        // The last holder of a destroyed window's context lets it go.
        if (dc->holds == 0) delete dc;
        return;
    }
    WindowRec* w = LookUp(hwnd);
    // Presents at any release that finds the screen dirty, even while other holders remain.
    if (w && w->screen.dirty) FlushScreen(w);
}

Dc BeginPaint(Hwnd hwnd) {
    WindowRec* w = LookUp(hwnd);
    if (!w) return nullptr;
    w->needsPaint = false;
    return GetDC(hwnd);
}

void EndPaint(Hwnd hwnd, Dc dc) {
    ReleaseDC(hwnd, dc);
}

// Only the pointers are kept, so the pixels and colours must outlive the context or be replaced
// through SetMemoryDCArea.
Dc CreateMemoryDC(const PixelArea& area, const Rgb* colours) {
    Dc dc = new DcRec;
    dc->area = area;
    dc->colours = colours;
    return dc;
}

void SetMemoryDCArea(Dc dc, const PixelArea& area, const Rgb* colours) {
    if (!dc || dc->hwnd) return;
    dc->area = area;
    dc->colours = colours;
}

// Takes no account of holds, so it is for memory contexts: a window's record would go on pointing
// at the freed one.
void DeleteDC(Dc dc) {
    delete dc;
}

// Leaves the window record's own windowDC pointer as it is; the caller must not use it afterwards.
void DetachWindowDC(Dc dc) {
    if (!dc) return;
    // A frame that destroyed its window still holds the context: it goes with the last release.
    if (dc->holds == 0) {
        delete dc;
        return;
    }
    dc->hwnd = nullptr;
    dc->dead = true;
}

Hwnd WindowFromDC(Dc dc) {
    return dc ? LookUp(dc->hwnd) : nullptr;
}

PixelArea DCArea(Dc dc) {
    return AreaOf(dc);
}

// Drawing writes straight into the pixel area, so there is no queue to empty.
void GdiFlush() {}

Palette CreatePalette(const Rgb entries[256]) {
    auto* p = new PaletteRec;
    if (entries) std::memcpy(p->entries, entries, sizeof(p->entries));
    return p;
}

void DeletePalette(Palette palette) {
    // Contexts hold palettes by plain pointer, so select another one wherever this one is still
    // selected before deleting it.
    delete palette;
}

void SetPaletteEntries(Palette palette, int first, int count, const Rgb* entries) {
    if (!palette || !entries) return;
    for (int i = 0; i < count; ++i) {
        // Entries outside the palette are skipped one by one: first 250 with count 10 stores
        // entries 0 to 5 and ignores the other four.
        if (first + i >= 0 && first + i < 256) palette->entries[first + i] = entries[i];
    }
}

void GetPaletteEntries(Palette palette, int first, int count, Rgb* entries) {
    if (!palette || !entries) return;
    for (int i = 0; i < count; ++i) {
        // Slots of the caller's array that match no palette index keep their old contents.
        if (first + i >= 0 && first + i < 256) entries[i] = palette->entries[first + i];
    }
}

// Only records the choice and hands back the previous one for restoring; the screen's colours
// change in RealizePalette.
Palette SelectPalette(Dc dc, Palette palette, bool /*background*/) {
    if (!dc) return nullptr;
    Palette old = dc->selected;
    dc->selected = palette;
    return old;
}

int RealizePalette(Dc dc) {
    if (!dc || !dc->selected || !dc->hwnd) return 0;
    WindowRec* w = LookUp(dc->hwnd);
    // An exclusive mode's palette is the mode's own (SetScreenPalette): a window palette realised
    // meanwhile, say by a paint, must not reach the display.
    if (!w || w->displayMode) return 0;
    int changed = 0;
    for (int i = 0; i < 256; ++i) {
        const Rgb& a = w->screen.palette[i];
        const Rgb& b = dc->selected->entries[i];
        if (a.r != b.r || a.g != b.g || a.b != b.b) {
            w->screen.palette[i] = b;
            ++changed;
        }
    }
    if (changed) {
        w->screen.changedAll = true;
        w->screen.dirty = true;
    }
    return changed;
}

const Rgb* StaticColours() {
    return kStatic;
}

void GetSystemPaletteEntries(int first, int count, Rgb* entries) {
    for (int i = 0; i < count; ++i) {
        int index = first + i;
        if (index < 10) {
            entries[i] = kStatic[index];
        } else if (index >= 246 && index < 256) {
            // Index 246 maps to entry 10 and 255 to entry 19.
            entries[i] = kStatic[index - 236];
        } else {
            entries[i] = {0, 0, 0};
        }
    }
}

int DesktopBitsPerPixel() {
    return 32;
}

// Compares squared RGB distances. Only a strictly smaller one replaces the best, so the lowest
// index wins a tie, and an empty table gives 0.
int NearestPaletteIndex(const Rgb* colours, int count, Rgb c) {
    int best = 0;
    long bestDistance = -1;
    for (int i = 0; i < count; ++i) {
        long dr = colours[i].r - c.r, dg = colours[i].g - c.g, db = colours[i].b - c.b;
        long d = dr * dr + dg * dg + db * db;
        if (bestDistance < 0 || d < bestDistance) {
            best = i;
            bestDistance = d;
            if (d == 0) break;
        }
    }
    return best;
}

// Walks the clipped target and maps each pixel back to the source. Target pixels whose source
// falls outside src keep their old value.
void StretchArea(Dc target, int dx, int dy, int dw, int dh, const PixelArea& src, const Rgb* colours, int sx,
                 int sy, int sw, int sh) {
    PixelArea dst = AreaOf(target);
    if (!dst.top || !src.top || dw == 0 || dh == 0 || sw == 0 || sh == 0) return;
    // Mirrored requests: a negative size on one side flips the copy along that axis.
    bool flipX = (dw < 0) != (sw < 0), flipY = (dh < 0) != (sh < 0);
    // Moves the origin so that the size is positive over the same pixels: dx 10 with dw -4 becomes
    // dx 6 with dw 4, covering 6 to 9.
    if (dw < 0) dx += dw, dw = -dw;
    if (dh < 0) dy += dh, dh = -dh;
    if (sw < 0) sx += sw, sw = -sw;
    if (sh < 0) sy += sh, sh = -sh;
    int x0 = std::max(dx, 0), x1 = std::min(dx + dw, dst.width);
    int y0 = std::max(dy, 0), y1 = std::min(dy + dh, dst.height);
    for (int y = y0; y < y1; ++y) {
        int ry = y - dy;
        // Enlarging 2 rows to 4 reads rows 0, 0, 1, 1, or 1, 1, 0, 0 when flipped. The 64-bit
        // product keeps large sizes from overflowing.
        int v = static_cast<int>(static_cast<int64_t>(flipY ? dh - 1 - ry : ry) * sh / dh) + sy;
        if (v < 0 || v >= src.height) continue;
        const uint8_t* srow = src.top + static_cast<intptr_t>(v) * src.pitch;
        uint8_t* drow = dst.top + static_cast<intptr_t>(y) * dst.pitch;
        if (dw == sw && !flipX) {
            // Without horizontal scaling the row is one block, cut to the columns the source has:
            // dx 10 with sx -3 starts at column 13, reading source column 0.
            int a = std::max(x0, dx - sx), b = std::min(x1, dx - sx + src.width);
            if (a < b) std::memcpy(drow + a, srow + (a - dx + sx), b - a);
            continue;
        }
        for (int x = x0; x < x1; ++x) {
            int rx = x - dx;
            int u = static_cast<int>(static_cast<int64_t>(flipX ? dw - 1 - rx : rx) * sw / dw) + sx;
            if (u >= 0 && u < src.width) drow[x] = srow[u];
        }
    }
    if (target->hwnd) {
        if (WindowRec* w = LookUp(target->hwnd)) {
            // On an 8-bit screen with the identity palette the source's colours are the screen's.
            if (colours) TakePalette(w->screen, colours);
            NoteScreenCopy(w->screen, dx, dy, dw, dh, src, sx, sy, sw, sh, flipX || flipY);
        }
    }
}

bool BitBlt(Dc target, int x, int y, int w, int h, Dc src, int sx, int sy) {
    return StretchBlt(target, x, y, w, h, src, sx, sy, w, h);
}

bool StretchBlt(Dc target, int x, int y, int w, int h, Dc src, int sx, int sy, int sw, int sh) {
    if (!target || !src) return false;
    const Rgb* colours = src->colours;
    if (src->hwnd) {
        WindowRec* sw0 = LookUp(src->hwnd);
        // A window source lends its current screen palette, so copying within one window leaves
        // the palette unchanged.
        colours = sw0 ? sw0->screen.palette : nullptr;
    }
    StretchArea(target, x, y, w, h, AreaOf(src), colours, sx, sy, sw, sh);
    // True means only that both contexts were given; a copy clipped away entirely also returns it.
    return true;
}

std::vector<DisplayMode> EnumDisplayModes() {
    return {{320, 240, 8, 60}, {640, 400, 8, 60}, {640, 480, 8, 60}, {800, 600, 8, 60}, {1024, 768, 8, 60}};
}

bool SetDisplayMode(Hwnd hwnd, int width, int height, int bitsPerPixel) {
    WindowRec* w = LookUp(hwnd);
    if (!w || bitsPerPixel != 8) return false;
    bool listed = false;
    for (const DisplayMode& m : EnumDisplayModes()) listed |= m.width == width && m.height == height;
    if (!listed) return false;
    // The flag and size are set before the back end is called, so it finds the new state in the
    // record.
    w->displayMode = true;
    w->screen.Resize(width, height);
    Video().applyDisplayMode(w);
    return true;
}

void RestoreDisplayMode(Hwnd hwnd) {
    WindowRec* w = LookUp(hwnd);
    if (!w || !w->displayMode) return;
    w->displayMode = false;
    SyncScreen(w);
    Video().applyDisplayMode(w);
}

bool InDisplayMode(Hwnd hwnd) {
    WindowRec* w = LookUp(hwnd);
    return w && w->displayMode;
}

PixelArea LockScreen(Hwnd hwnd) {
    WindowRec* w = LookUp(hwnd);
    if (!w) return {};
    // Writes through the returned area can't be observed, so the change is noted in advance.
    w->screen.ChangedAnywhere();
    return w->screen.Area();
}

void SetScreenPalette(Hwnd hwnd, const Rgb colours[256]) {
    WindowRec* w = LookUp(hwnd);
    if (!w || !colours) return;
    // Works in an exclusive mode too, where RealizePalette refuses.
    TakePalette(w->screen, colours);
    w->screen.dirty = true;
}

void GetScreenPalette(Hwnd hwnd, Rgb colours[256]) {
    WindowRec* w = LookUp(hwnd);
    if (!w || !colours) return;
    std::memcpy(colours, w->screen.palette, sizeof(w->screen.palette));
}

void FlushScreen(Hwnd hwnd) {
    WindowRec* w = LookUp(hwnd);
    if (!w) return;
    w->screen.dirty = false;
    Video().present(w);
}

void SetPenColour(Dc dc, uint8_t index, int width) {
    if (!dc) return;
    dc->pen = index;
    dc->penWidth = width < 1 ? 1 : width;
}

void MoveTo(Dc dc, int x, int y) {
    if (!dc) return;
    dc->curX = x;
    dc->curY = y;
}

// From (0, 0) to (3, 1) this plots (0, 0), (1, 0) and (2, 1). A line of no length plots nothing.
void LineTo(Dc dc, int x, int y) {
    if (!dc) return;
    PixelArea a = AreaOf(dc);
    int x0 = dc->curX, y0 = dc->curY;
    int ddx = std::abs(x - x0), ddy = -std::abs(y - y0);
    int stepX = x0 < x ? 1 : -1, stepY = y0 < y ? 1 : -1;
    int err = ddx + ddy;
    // Bresenham; the end point itself is left for the next segment.
    while (x0 != x || y0 != y) {
        PlotPen(dc, a, x0, y0);
        int e2 = 2 * err;
        if (e2 >= ddy) err += ddy, x0 += stepX;
        if (e2 <= ddx) err += ddx, y0 += stepY;
    }
    dc->curX = x;
    dc->curY = y;
    MarkDirty(dc);
}

// The pen is centred on the edge pixels, so a width of 3 reaches one pixel outside the box.
void FrameBox(Dc dc, int left, int top, int right, int bottom) {
    if (!dc || right <= left || bottom <= top) return;
    PixelArea a = AreaOf(dc);
    for (int x = left; x < right; ++x) {
        PlotPen(dc, a, x, top);
        PlotPen(dc, a, x, bottom - 1);
    }
    for (int y = top; y < bottom; ++y) {
        PlotPen(dc, a, left, y);
        PlotPen(dc, a, right - 1, y);
    }
    MarkDirty(dc);
}

void EllipseOutline(Dc dc, int left, int top, int right, int bottom) {
    if (!dc || right <= left || bottom <= top) return;
    PixelArea a = AreaOf(dc);
    // Pixel centres run from left to right - 1: centre and radii in pixels, halves allowed.
    double cx = (left + right - 1) / 2.0, cy = (top + bottom - 1) / 2.0;
    double rx = (right - 1 - left) / 2.0, ry = (bottom - 1 - top) / 2.0;
    // Sampling both axes leaves no gaps on the steep or the flat parts of the curve. The far side
    // is the mirror of the near one, so the outline stays symmetric in its box.
    const int twiceCx = left + right - 1, twiceCy = top + bottom - 1;
    for (int x = left; x < right; ++x) {
        // A box one pixel wide has radius 0, which must not be divided by.
        double u = rx > 0 ? (x - cx) / rx : 0.0;
        double d = ry * std::sqrt(std::max(0.0, 1.0 - u * u));
        int yTop = static_cast<int>(std::floor(cy - d + 0.5));
        PlotPen(dc, a, x, yTop);
        // Mirroring beats rounding the far side separately: with cy 1.5 and d 1, the top rounds to
        // 1 and mirrors to 2, whereas 2.5 would round to 3.
        PlotPen(dc, a, x, twiceCy - yTop);
    }
    for (int y = top; y < bottom; ++y) {
        double v = ry > 0 ? (y - cy) / ry : 0.0;
        double d = rx * std::sqrt(std::max(0.0, 1.0 - v * v));
        int xLeft = static_cast<int>(std::floor(cx - d + 0.5));
        PlotPen(dc, a, xLeft, y);
        PlotPen(dc, a, twiceCx - xLeft, y);
    }
    MarkDirty(dc);
}

}  // namespace plat

namespace plat {
bool ReadWindowPixels(Hwnd hwnd, std::vector<uint32_t>* pixels, int* width, int* height) {
    WindowRec* w = LookUp(hwnd);
    if (!w || !pixels || !width || !height) return false;
    return Video().readPixels(w, pixels, width, height);
}
}  // namespace plat

namespace plat {
namespace {
TextRenderer g_textRenderer = nullptr;
}  // namespace

void SetTextRenderer(TextRenderer renderer) {
    g_textRenderer = renderer;
}

// Without a renderer, "abc" gives 24 x 16 pixels, all zero. The width counts bytes, and the
// context plays no part.
TextBitmap RenderText(Dc, const char* text) {
    if (!text) return {};
    if (g_textRenderer) return g_textRenderer(text);
    TextBitmap b;
    b.width = static_cast<int32_t>(std::strlen(text)) * 8;
    b.height = 16;
    b.bits.assign(static_cast<size_t>(b.width) * b.height, 0);
    return b;
}
}  // namespace plat

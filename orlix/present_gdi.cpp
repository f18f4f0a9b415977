// The windowed back ends: plain DIB rows, WinG and the DIB section. All of them present an 8-bit
// buffer to a window's drawing context through the system layer.
#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "orlix/blit.h"
#include "orlix/orlix.h"
#include "orlix/surface_registry.h"

plat::PixelArea SectionArea(const Orlix::ORLIX* s) {
    int rowBytes = ((8 * s->header.width + 31) & ~31) / 8;
    int h = std::abs(s->header.height);
    if (!s->sectionBits || h == 0) return {};
    // Bottom-up storage: the top row is the last one.
    return {s->sectionBits + static_cast<size_t>(h - 1) * rowBytes, s->header.width, h, -rowBytes};
}

bool CreateSection(Orlix::ORLIX* s) {
    SurfaceRecord* r = FindSurfaceRecord(s);
    int rowBytes = ((8 * s->header.width + 31) & ~31) / 8;
    int h = std::abs(s->header.height);
    size_t size = static_cast<size_t>(rowBytes) * h;
    s->sectionBits = new uint8_t[size ? size : 1]();
    plat::Rgb* colours = nullptr;
    if (r) {
        QuadsToRgb(s->colours, r->sectionColours);
        colours = r->sectionColours;
    }
    s->sectionDC = plat::CreateMemoryDC(SectionArea(s), colours);
    return true;
}

void FreeSection(Orlix::ORLIX* s) {
    plat::DeleteDC(s->sectionDC);
    delete[] s->sectionBits;
    s->sectionDC = nullptr;
    s->sectionBits = nullptr;
}

namespace {

int LockNothing(Orlix::ORLIX*) {
    return 1;
}
void UnlockNothing(Orlix::ORLIX*) {}
plat::Dc MemDC(Orlix::ORLIX* s) {
    plat::GdiFlush();
    return s->memDC;
}
void ReleaseMemDC(Orlix::ORLIX*) {
    plat::GdiFlush();
}

// The buffer as a top-down area, whatever its storage order.
plat::PixelArea BufferArea(const Orlix::ORLIX* s) {
    if (!s->bits) return {};
    return {s->bits + s->topOffset, s->width, s->height, s->rowStep};
}

void PresentPlainDib(plat::Dc target, int x, int y, int w, int h, Orlix::ORLIX* s, int sx, int sy) {
    plat::Rgb colours[256];
    QuadsToRgb(s->colours, colours);
    plat::PixelArea area = BufferArea(s);
    if (s->zoom == 1) {
        // Rows are addressed from the bottom: the lowest source row of the rectangle is
        // height - sy - h, which is row sy of the top-down picture.
        int fromBottom = s->height - sy - h;
        int top = s->height - fromBottom - h;
        plat::StretchArea(target, x, y, w, h, area, colours, sx, top, w, h);
    } else {
        plat::StretchArea(target, ZoomCoord(x, s->zoom), ZoomCoord(y, s->zoom), ZoomCoord(w, s->zoom),
                          ZoomCoord(h, s->zoom), area, colours, sx, sy, w, h);
    }
}

void PresentFromMemDC(plat::Dc target, int x, int y, int w, int h, Orlix::ORLIX* s, int sx, int sy) {
    if (!s->memDC) return;
    if (s->zoom == 1) {
        plat::BitBlt(target, x, y, w, h, s->memDC, sx, sy);
    } else {
        plat::StretchBlt(target, ZoomCoord(x, s->zoom), ZoomCoord(y, s->zoom), ZoomCoord(w, s->zoom),
                         ZoomCoord(h, s->zoom), s->memDC, sx, sy, w, h);
    }
}

void BltPlainDib(Orlix::ORLIX* t, int x, int y, int w, int h, Orlix::ORLIX* src, int sx, int sy) {
    if (src->zoom != 1) return;
    w = std::min({w, t->width - x, src->width - sx});
    h = std::min({h, t->height - y, src->height - sy});
    if (w <= 0 || h <= 0 || x < 0 || y < 0 || sx < 0 || sy < 0) return;
    SurfaceInfo ti, si;
    if (!GetSurfaceInfo(&ti, t)) return;
    if (GetSurfaceInfo(&si, src)) {
        RectCopy8(ti.At(x, y), ti.pitch, si.At(sx, sy), si.pitch, w, h);
        g_screenOps.Unlock(src);
    }
    g_screenOps.Unlock(t);
}

void BltThroughDC(Orlix::ORLIX* t, int x, int y, int w, int h, Orlix::ORLIX* src, int sx, int sy) {
    PresentFromMemDC(t->memDC, x, y, w, h, src, sx, sy);
}

}  // namespace

const ScreenOps g_plainDibOps = {LockNothing,  UnlockNothing,   MemDC,
                                 ReleaseMemDC, PresentPlainDib, BltPlainDib};
// WinG never exists here (detection never selects it); its table keeps the order of back ends.
const ScreenOps g_wingOps = {LockNothing, UnlockNothing, MemDC, ReleaseMemDC, PresentFromMemDC, BltThroughDC};
const ScreenOps g_dibSectionOps = {LockNothing,  UnlockNothing,    MemDC,
                                   ReleaseMemDC, PresentFromMemDC, BltThroughDC};

// The full-screen back end: every surface draws into an off-screen back surface, and presents
// blit (or flip) it onto the display's primary picture, scaled and moved by the screen offset.
#include <algorithm>
#include <cstring>

#include "orlix/display_mode.h"
#include "orlix/display_mode_internal.h"
#include "orlix/orlix.h"
#include "orlix/surface_registry.h"

// Keeps a surface's pixels in a zero-filled back buffer of one byte per pixel and copies
// rectangles of it to the screen. Callers come in through g_directDrawOps: DdLock exposes the
// buffer through fields of the surface, DdGetDC wraps it in a drawing context, DdBlt copies
// between two buffers and DdPresent copies to g_blitTarget. DdPresent alone adds the screen
// offset. Locks are counted, so each successful one needs its unlock.
Orlix::BackSurface* CreateBackSurface(int width, int height) {
    if (width <= 0 || height <= 0) return nullptr;
    auto* b = new Orlix::BackSurface;
    b->width = width;
    b->height = height;
    // Rows are padded to a multiple of four bytes: a width of 637 gives a pitch of 640.
    b->pitch = (width + 3) & ~3;
    b->pixels = new uint8_t[static_cast<size_t>(b->pitch) * height]();
    return b;
}

void FreeBackSurface(Orlix::BackSurface* b) {
    if (!b) return;
    delete[] b->pixels;
    delete b;
}

// The area only points into b's pixels, so it must not be used after FreeBackSurface.
plat::PixelArea BackArea(const Orlix::BackSurface* b) {
    if (!b) return {};
    return {b->pixels, b->width, b->height, b->pitch};
}

namespace {

int DdLock(Orlix::ORLIX* s) {
    if (!s->backSurface) return 0;
    // Only the outermost lock fills in the fields; nested ones just count. A failed lock is not
    // counted.
    if (s->lockCount == 0) {
        s->bits = s->backSurface->pixels;
        s->topOffset = 0;
        s->rowBytes = s->rowStep = s->backSurface->pitch;
    }
    ++s->lockCount;
    return 1;
}

void DdUnlock(Orlix::ORLIX* s) {
    if (s->lockCount <= 0) return;
    // The pointer stays valid until the last nested lock is gone.
    if (--s->lockCount == 0) {
        s->bits = nullptr;
        s->rowBytes = s->rowStep = 0;
    }
}

plat::Dc DdGetDC(Orlix::ORLIX* s) {
    // The context is kept until DdReleaseDC, so colours changed in the meantime are not converted
    // again here.
    if (s->memDC) return s->memDC;
    if (!s->backSurface) return nullptr;
    plat::Rgb colours[256];
    QuadsToRgb(s->colours, colours);
    SurfaceRecord* r = FindSurfaceRecord(s);
    if (r) std::memcpy(r->sectionColours, colours, sizeof(colours));
    s->memDC = plat::CreateMemoryDC(BackArea(s->backSurface), r ? r->sectionColours : nullptr);
    return s->memDC;
}

void DdReleaseDC(Orlix::ORLIX* s) {
    plat::DeleteDC(s->memDC);
    s->memDC = nullptr;
}

// Clips (sx, sy, w, h) to the buffer, moving the target corner with it; false when empty.
bool ClipSource(const Orlix::ORLIX* s, int* x, int* y, int* sx, int* sy, int* sr, int* sb) {
    // sr and sb are exclusive edges, not sizes, so they stay right: x 10, sx -3, sr 20 becomes x
    // 13, sx 0, sr 20.
    if (*sx < 0) *x -= *sx, *sx = 0;
    if (*sy < 0) *y -= *sy, *sy = 0;
    *sr = std::min(*sr, s->width);
    *sb = std::min(*sb, s->height);
    return *sx < *sr && *sy < *sb;
}

void CopyArea(const plat::PixelArea& dst, int dx, int dy, int dw, int dh, const plat::PixelArea& src, int sx,
              int sy, int sw, int sh) {
    plat::Dc dc = plat::CreateMemoryDC(dst, nullptr);
    plat::StretchArea(dc, dx, dy, dw, dh, src, nullptr, sx, sy, sw, sh);
    plat::DeleteDC(dc);
}

// The flip chain's back buffer becomes what the display shows.
void Flip() {
    if (!g_primarySurface || !g_flipBackSurface) return;
    // The picture is copied, not exchanged, so the back buffer keeps its contents for the next
    // frame.
    CopyArea(BackArea(g_primarySurface), 0, 0, g_primarySurface->width, g_primarySurface->height,
             BackArea(g_flipBackSurface), 0, 0, g_flipBackSurface->width, g_flipBackSurface->height);
    FlushPrimary();
}

void DdPresent(plat::Dc, int x, int y, int w, int h, Orlix::ORLIX* s, int sx, int sy) {
    if (!g_blitTarget || !s->backSurface) return;
    // The pixels already lie in the flip chain's back buffer, so no blit is needed; the whole
    // picture is shown, whatever w, h, sx and sy say.
    if (x == 0 && y == 0 && s->backSurface == g_flipBackSurface && s->zoom == 1) {
        Flip();
        return;
    }
    int cx = x, cy = y, sr = sx + w, sb = sy + h;
    if (!ClipSource(s, &cx, &cy, &sx, &sy, &sr, &sb)) return;
    int tx, ty, tw, th;
    if (s->zoom == 1) {
        tx = g_screenOffsetX + cx;
        ty = g_screenOffsetY + cy;
        tw = sr - sx;
        th = sb - sy;
    } else {
        tx = g_screenOffsetX + ZoomCoord(x, s->zoom);
        ty = g_screenOffsetY + ZoomCoord(y, s->zoom);
        // The size is the difference of two scaled edges, so neighbouring rectangles share an edge
        // and rounding leaves no gap.
        tw = ZoomCoord(x + w, s->zoom) - ZoomCoord(x, s->zoom);
        th = ZoomCoord(y + h, s->zoom) - ZoomCoord(y, s->zoom);
    }
    if (g_blitTarget == g_primarySurface) {
        CopyToPrimary(tx, ty, tw, th, BackArea(s->backSurface), sx, sy, sr - sx, sb - sy);
        return;
    }
    CopyArea(BackArea(g_blitTarget), tx, ty, tw, th, BackArea(s->backSurface), sx, sy, sr - sx, sb - sy);
    // With a flip chain, only the full-screen surface's present goes on to the primary picture.
    if (g_flipBackSurface && g_fullScreenOrlix == s) {
        Flip();
    } else {
        FlushPrimary();
    }
}

void DdBlt(Orlix::ORLIX* t, int x, int y, int w, int h, Orlix::ORLIX* src, int sx, int sy) {
    if (!t->backSurface || !src->backSurface) return;
    int cx = x, cy = y, sr = sx + w, sb = sy + h;
    if (!ClipSource(src, &cx, &cy, &sx, &sy, &sr, &sb)) return;
    // The zoom of the source decides the scaling; the target's own zoom is not consulted.
    int tw = src->zoom == 1 ? sr - sx : ZoomCoord(w, src->zoom);
    int th = src->zoom == 1 ? sb - sy : ZoomCoord(h, src->zoom);
    int tx = src->zoom == 1 ? cx : ZoomCoord(x, src->zoom);
    int ty = src->zoom == 1 ? cy : ZoomCoord(y, src->zoom);
    CopyArea(BackArea(t->backSurface), tx, ty, tw, th, BackArea(src->backSurface), sx, sy, sr - sx, sb - sy);
}

}  // namespace

const ScreenOps g_directDrawOps = {DdLock, DdUnlock, DdGetDC, DdReleaseDC, DdPresent, DdBlt};

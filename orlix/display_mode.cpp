/*
 * Moves a surface into and out of exclusive 8-bit full screen, with the mode list, the primary and
 * the flip surface held in globals. On entry OrlixScreenMode fills the mode list, ChooseMode picks
 * an index, SetMode switches the display, and CreatePrimary and CreateFullScreenSurfaces attach a
 * back picture to the registered surfaces. LeaveFullScreen goes the other way and must copy the
 * pictures back to the section bits before the back surfaces are freed. Both directions end by
 * reselecting the screen operations and the geometry of each surface.
 */
#include "orlix/display_mode.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "orlix/app.h"
#include "orlix/blit.h"
#include "orlix/error.h"
#include "orlix/identity_palette.h"
#include "orlix/orlix.h"
#include "orlix/surface_registry.h"
#include "orlix/surface_util.h"
#include "platform/debug.h"
#include "platform/window.h"

OrlixSystemPieces g_systemPieces;
DisplayMode g_displayModes[64];
int g_displayModeCount = 0;
DirectDrawState* g_directDraw = nullptr;
int g_externalDirectDraw = 0;
Orlix::BackSurface* g_primarySurface = nullptr;
Orlix::BackSurface* g_flipBackSurface = nullptr;
Orlix::BackSurface* g_blitTarget = nullptr;
int32_t g_screenOffsetX = 0;
int32_t g_screenOffsetY = 0;
Orlix::ORLIX* g_fullScreenOrlix = nullptr;
uint32_t g_fullScreenFlags = 0;

namespace {

plat::Hwnd g_primaryWindow = nullptr;  // the window whose picture is the primary

// An object handed in through OrlixSetDirectDraw belongs to the caller, so it is neither deleted
// nor forgotten here.
void ReleaseDirectDraw() {
    if (!g_directDraw || g_externalDirectDraw) return;
    delete g_directDraw;
    g_directDraw = nullptr;
}

// An object that already exists, the caller's own included, counts as success and is left
// unchanged.
bool CreateDirectDraw(plat::Hwnd window) {
    if (g_directDraw) return true;
    if (!g_systemPieces.directDraw) return false;
    g_directDraw = new DirectDrawState;
    g_directDraw->window = window;
    g_directDraw->exclusive = true;
    return true;
}

// A list that holds anything is kept for the life of the program, so repeated calls cost nothing;
// an empty one is tried again.
void EnumerateModes() {
    if (g_displayModeCount != 0) return;
    for (const plat::DisplayMode& m : plat::EnumDisplayModes()) {
        EnumModeCallback({m.width, m.height, m.bitsPerPixel, m.refresh});
    }
}

// Fills with the first pure black entry of the identity palette, or with index 0 when there is
// none or findBlack is false. The palette must therefore be up to date before the call.
void ClearPrimary(int width, int height, bool findBlack) {
    uint8_t colour = 0;
    if (findBlack) {
        for (int i = 0; i < 256; ++i) {
            const PaletteEntry& e = g_identityPalette.entries[i];
            if (e.red == 0 && e.green == 0 && e.blue == 0) {
                colour = static_cast<uint8_t>(i);
                break;
            }
        }
    }
    for (Orlix::BackSurface* b : {g_primarySurface, g_flipBackSurface}) {
        if (!b) continue;
        int w = std::min(width, b->width), h = std::min(height, b->height);
        for (int y = 0; y < h; ++y) std::memset(b->pixels + static_cast<size_t>(y) * b->pitch, colour, w);
    }
}

// Copies between the section bits and the back picture of each surface that has both, limited to
// the smaller of the two sizes. One byte is one pixel, so the width is also the byte count. Rows
// are reached through signed offsets, which lets a pitch run upwards as well as downwards.
void CopyPictures(bool toBackSurfaces) {
    for (SurfaceRecord& r : g_surfaceRegistry) {
        Orlix::ORLIX* s = r.surface;
        if (!s || !s->backSurface || !s->sectionBits) continue;
        plat::PixelArea section = SectionArea(s), back = BackArea(s->backSurface);
        int w = std::min(section.width, back.width), h = std::min(section.height, back.height);
        for (int y = 0; y < h; ++y) {
            uint8_t* a = section.top + static_cast<intptr_t>(y) * section.pitch;
            uint8_t* b = back.top + static_cast<intptr_t>(y) * back.pitch;
            if (toBackSurfaces) {
                std::memcpy(b, a, w);
            } else {
                std::memcpy(a, b, w);
            }
        }
    }
}

void ReleaseSurfaces() {
    for (SurfaceRecord& r : g_surfaceRegistry) {
        Orlix::ORLIX* s = r.surface;
        if (!s) continue;
        // The flip surface is attached to a surface but owned by the global, so it is passed over
        // here and freed once after the loop.
        if (s->backSurface && s->backSurface != g_flipBackSurface) FreeBackSurface(s->backSurface);
        s->backSurface = nullptr;
        // The memory context can be the section's own context under a second name, and that one
        // must outlive full screen.
        if (s->memDC && s->memDC != s->sectionDC) plat::DeleteDC(s->memDC);
        s->memDC = nullptr;
        plat::DeletePalette(s->ddPalette);
        s->ddPalette = nullptr;
        s->lockCount = 0;
    }
    FreeBackSurface(g_flipBackSurface);
    delete g_primarySurface;  // its pixels are the window's own picture
    g_primarySurface = nullptr;
    g_flipBackSurface = nullptr;
    g_blitTarget = nullptr;
}

void SetAllGeometry() {
    for (SurfaceRecord& r : g_surfaceRegistry) {
        if (r.surface) SetSurfaceGeometry(r.surface);
    }
}

// Gives the registered surfaces their back pictures, then switches the back end, palette and
// geometry. The switch begins only when the whole loop has succeeded; on failure ReleaseSurfaces
// undoes what was attached, and the caller restores the display mode.
bool CreateFullScreenSurfaces(Orlix::ORLIX* surface, int modeWidth, int modeHeight, uint32_t flags) {
    bool ok = true;
    for (SurfaceRecord& r : g_surfaceRegistry) {
        Orlix::ORLIX* s = r.surface;
        if (!s) continue;
        r.inVideoMemory = 1;
        s->backSurface = nullptr;
        s->ddPalette = nullptr;
        if (r.save.buffer) RestoreScreenRect(s, &r.save, 1);
        // A surface without a size gets no back picture and does not make the switch fail.
        if (s->width == 0) {
            r.inVideoMemory = 0;
            continue;
        }
        // Only the surface going full screen draws straight into the flip surface, and only when
        // system memory was not asked for as well.
        if (s == surface && (flags & (kScreenFlip | kScreenSystemMemory)) == kScreenFlip &&
            g_flipBackSurface) {
            s->backSurface = g_flipBackSurface;
            continue;
        }
        // This system has no separate video memory; a "video memory" surface is one whose picture
        // the library saves while the program is inactive.
        if (!(flags & kScreenVideoMemory)) {
            r.inVideoMemory = 0;
            // With neither memory flag there is nowhere to put the picture. This happens with
            // kScreenFlip alone: the owner took the flip surface above, so another surface that
            // has a size makes the whole switch fail.
            if (!(flags & kScreenSystemMemory)) {
                ok = false;
                break;
            }
        }
        s->backSurface = CreateBackSurface(s->width, s->height);
        if (!s->backSurface) {
            ok = false;
            break;
        }
    }
    if (!ok) {
        ReleaseSurfaces();
        return false;
    }
    g_backEnd = kBackEndDirectDraw;
    SelectScreenOps();
    SetAllGeometry();
    // The palette has to be built before ClearPrimary looks for black in it. The primary exists by
    // now, so StaticColoursKept answers true here.
    BuildIdentityPalette(surface->colours, 1, StaticColoursKept());
    plat::Rgb rgb[256];
    for (int i = 0; i < 256; ++i) {
        const PaletteEntry& e = g_identityPalette.entries[i];
        rgb[i] = {e.red, e.green, e.blue};
    }
    surface->ddPalette = plat::CreatePalette(rgb);
    plat::SetScreenPalette(g_primaryWindow, rgb);
    ClearPrimary(modeWidth, modeHeight, true);
    // The section bits still hold what was drawn in the window, so the new back pictures start
    // with the same contents.
    CopyPictures(true);
    plat::InvalidateRect(surface->hwnd, nullptr, false);
    return true;
}

// Wraps the window's locked pixels as the primary and chooses where presents go: the flip surface
// with kScreenFlip, otherwise the primary itself.
bool CreatePrimary(Orlix::ORLIX* surface, int modeWidth, int modeHeight, uint32_t flags) {
    g_flipBackSurface = nullptr;
    plat::PixelArea screen = plat::LockScreen(surface->hwnd);
    if (!screen.top) {
        plat::RestoreDisplayMode(surface->hwnd);
        return false;
    }
    g_primaryWindow = surface->hwnd;
    g_primarySurface = new Orlix::BackSurface{screen.top, screen.width, screen.height, screen.pitch};
    if (flags & kScreenFlip) {
        // This changes only the local copy of the flags; SetMode records the caller's own flags
        // for a later re-entry.
        flags &= ~kScreenVideoMemory;
        g_flipBackSurface = CreateBackSurface(modeWidth, modeHeight);
        g_blitTarget = g_flipBackSurface;
        if (!(flags & kScreenSystemMemory)) surface->backSurface = g_flipBackSurface;
    } else {
        // With no memory flag given, both are set. Surfaces then count as being in video memory,
        // so OrlixActivate saves and restores their pictures.
        if (!(flags & (kScreenSystemMemory | kScreenVideoMemory)))
            flags |= kScreenSystemMemory | kScreenVideoMemory;
        g_blitTarget = g_primarySurface;
    }
    if (CreateFullScreenSurfaces(surface, modeWidth, modeHeight, flags)) return true;
    // The surfaces were already released by the failed call, so only the display mode is left to
    // put back.
    plat::RestoreDisplayMode(surface->hwnd);
    return false;
}

bool SetMode(Orlix::ORLIX* surface, int mode, int zoom, uint32_t flags) {
    plat::Hwnd window = surface->hwnd;
    if (!plat::IsWindowVisible(window)) plat::ShowWindow(window, true);
    const DisplayMode& m = g_displayModes[mode];
    bool ok = plat::SetDisplayMode(window, m.width, m.height, m.bitsPerPixel);
    char text[160];
    std::snprintf(text, sizeof(text),
                  "static_lpDD=%08Xh, modenum=%d, wx=%d, wy=%d, bpp=%d, refresh=%d, hr=%s\n",
                  static_cast<unsigned>(reinterpret_cast<uintptr_t>(g_directDraw)), mode, m.width, m.height,
                  m.bitsPerPixel, m.refresh, "");
    plat::OutputDebugString(text);
    if (!ok) return false;
    // The zoom is stored only once the display has accepted the mode, so a refused mode leaves the
    // surface's zoom as it was.
    surface->zoom = zoom;
    if (!(flags & kScreenClipper)) plat::ValidateRect(window, nullptr);
    plat::UpdateWindow(window);
    plat::GdiFlush();
    if (!CreatePrimary(surface, m.width, m.height, flags)) return false;
    g_fullScreenOrlix = surface;
    // OrlixRefreshAll passes these flags back to OrlixScreenMode to enter full screen again.
    g_fullScreenFlags = flags & 0xFFFF;
    return true;
}

// A surface that does not own full screen is left alone and the call still reports 1. With
// kScreenKeepMode the display mode and the DirectDraw object stay in place, ready for entering
// again.
int LeaveFullScreen(Orlix::ORLIX* surface, uint32_t flags) {
    if (g_fullScreenOrlix != surface) return 1;
    CopyPictures(false);
    if (!(flags & kScreenKeepMode)) {
        // Takes the colours back from the display palette so that ClearPrimary finds the black
        // that is really in use. This must come before ReleaseSurfaces, which deletes that
        // palette.
        bool hadPalette = surface->ddPalette != nullptr;
        if (hadPalette) {
            plat::Rgb rgb[256];
            plat::GetPaletteEntries(surface->ddPalette, 0, 256, rgb);
            for (int i = 0; i < 256; ++i) {
                PaletteEntry& e = g_identityPalette.entries[i];
                e.red = rgb[i].r;
                e.green = rgb[i].g;
                e.blue = rgb[i].b;
            }
        }
        int vw = surface->viewWidth ? surface->viewWidth : surface->width;
        int vh = surface->viewHeight ? surface->viewHeight : surface->height;
        ClearPrimary(vw, vh, hadPalette);
    }
    g_backEnd = kBackEndDibSection;
    SelectScreenOps();
    ReleaseSurfaces();
    SetAllGeometry();
    if (!(flags & kScreenKeepMode)) {
        plat::RestoreDisplayMode(surface->hwnd);
        ReleaseDirectDraw();
    }
    g_fullScreenOrlix = nullptr;
    plat::ClipCursor(nullptr);
    return 1;
}

}  // namespace

void FlushPrimary() {
    // The picture shows when the window's drawing context is released (the end of the frame).
    if (g_primaryWindow) plat::LockScreen(g_primaryWindow);
}

void CopyToPrimary(int dx, int dy, int dw, int dh, const plat::PixelArea& src, int sx, int sy, int sw,
                   int sh) {
    // The window's own context, held to the end of the frame, whose release shows the picture.
    if (plat::Dc dc = g_primaryWindow ? plat::GetDC(g_primaryWindow) : nullptr)
        plat::StretchArea(dc, dx, dy, dw, dh, src, nullptr, sx, sy, sw, sh);
}

void EnumModeCallback(const DisplayMode& mode) {
    char text[96];
    std::snprintf(text, sizeof(text), "%d x %d x %d %dHz -> ", mode.width, mode.height, mode.bitsPerPixel,
                  mode.refresh);
    plat::OutputDebugString(text);
    if (g_displayModeCount >= 64) {
        plat::OutputDebugString("over\n");
        return;
    }
    for (int i = 0; i < g_displayModeCount; ++i) {
        DisplayMode& m = g_displayModes[i];
        // Modes that differ only in refresh share one entry, which keeps the highest rate: 640 x
        // 480 x 8 at 60 Hz and then at 75 Hz leaves a single entry with 75.
        if (m.width == mode.width && m.height == mode.height && m.bitsPerPixel == mode.bitsPerPixel) {
            m.refresh = std::max(m.refresh, mode.refresh);
            plat::OutputDebugString("ignore\n");
            return;
        }
    }
    g_displayModes[g_displayModeCount++] = mode;
    plat::OutputDebugString("append\n");
}

// There is no older system generation here, whose rule allowed 320-wide modes in every case:
// they are allowed with a flip chain.
int Allow320WideModes(int flip) {
    return flip ? 1 : 0;
}

// Returns an index into g_displayModes, or -1 when nothing fits. An exact match of the unzoomed
// size wins at once and sets *zoom to 1; otherwise *zoom is only read. With exact set, larger
// modes are not considered in either pass.
int ChooseMode(int width, int height, int bpp, int* zoom, int exact, int allow320) {
    int best = -1;
    int64_t bestArea = 0;
    for (int i = 0; i < g_displayModeCount; ++i) {
        const DisplayMode& m = g_displayModes[i];
        if (m.bitsPerPixel != bpp || (m.width == 320 && !allow320)) continue;
        if (m.width == width && m.height == height) {
            *zoom = 1;
            return i;
        }
        int64_t area = int64_t(m.width) * m.height;
        // Among the modes that hold the whole picture the smallest area wins, and the earlier
        // entry wins a tie.
        if (!exact && m.width >= width && m.height >= height && (best < 0 || area < bestArea)) {
            best = i;
            bestArea = area;
        }
    }
    // At zoom 1 the first pass has the answer. At other zooms its result is dropped and the search
    // is repeated for the zoomed size, where 0 means half: 640 x 480 then wants 320 x 240, and
    // allow320 is not consulted.
    if (*zoom == 1) return best;
    int64_t wantW = *zoom == 0 ? width / 2 : int64_t(width) * *zoom;
    int64_t wantH = *zoom == 0 ? height / 2 : int64_t(height) * *zoom;
    // A larger mode must have less than twice the wanted area. For 320 x 240 at zoom 2 the limit
    // is 2 * 640 * 480 = 614400, so 800 x 600 (480000) is accepted and becomes the new limit,
    // while 1024 x 768 (786432) is refused.
    int64_t limit = 2 * wantW * wantH;
    best = -1;
    for (int i = 0; i < g_displayModeCount; ++i) {
        const DisplayMode& m = g_displayModes[i];
        if (m.bitsPerPixel != bpp) continue;
        if (m.width == wantW && m.height == wantH) return i;
        int64_t area = int64_t(m.width) * m.height;
        if (!exact && m.width >= wantW && m.height >= wantH && area < limit) {
            best = i;
            limit = area;
        }
    }
    return best;
}

// Enters full screen with kScreenFull, leaves it without, and with kScreenTest only tells whether
// a mode would be found. Returns 1 on success and 0 on failure.
int OrlixScreenMode(Orlix::ORLIX* surface, uint32_t flags) {
    if (!IsOrlixValid(surface)) {
        char context[48];
        std::snprintf(context, sizeof(context), "OrlixScreenMode(%d)", static_cast<int>(flags & 0xFFFF));
        OrlixError(-8, context);
        return 0;
    }
    int vw = surface->viewWidth ? surface->viewWidth : surface->width;
    int vh = surface->viewHeight ? surface->viewHeight : surface->height;
    if (!surface->hwnd) {
        // A plain request to leave (flags 0) on a surface without a window fails silently; other
        // requests report the missing handle.
        if (flags & 0xFFFF) OrlixError(-6, "OrlixInitExでhwndが指定されていません");
        return 0;
    }
    bool test = (flags & kScreenTest) != 0;
    if (!test) g_skipPaletteSelect = 0;
    if (!(flags & kScreenFull)) {
        if (test) return 1;
        LeaveFullScreen(surface, flags);
        return g_fullScreenOrlix != surface ? 1 : 0;
    }
    // The present owner, which may be this same surface, leaves first. Leaving clears
    // g_fullScreenOrlix, so the repeated call gets past this test.
    if (g_fullScreenOrlix && !test) {
        OrlixScreenMode(g_fullScreenOrlix, 0);
        return OrlixScreenMode(surface, flags);
    }
    // A test needs only the mode list. If that is still empty, a DirectDraw object is made for the
    // enumeration and released again straight after it.
    if (!(test && g_displayModeCount != 0)) {
        bool created = !g_directDraw && CreateDirectDraw(surface->hwnd);
        if (g_directDraw) EnumerateModes();
        if (test && created) ReleaseDirectDraw();
    }
    bool flip = (flags & (kScreenFlip | kScreenSystemMemory)) == kScreenFlip;
    // A flip surface is created at the size of the mode and shown unscaled, so the surface's own
    // zoom does not take part in the choice.
    int zoom = flip ? 1 : surface->zoom;
    int mode = ChooseMode(vw, vh, 8, &zoom, (flags & kScreenExact) != 0, Allow320WideModes(flip));
    if (test) return mode >= 0 ? 1 : 0;
    if (!g_directDraw) {
        g_flipBackSurface = nullptr;
        g_primarySurface = nullptr;
        SelectScreenOps();
        SetAllGeometry();
        return 0;
    }
    // Raised before the mode changes, and lowered again on failure or by the next call that is not
    // a test.
    g_skipPaletteSelect = 1;
    if (mode < 0 || !SetMode(surface, mode, zoom, flags)) {
        g_skipPaletteSelect = 0;
        ReleaseDirectDraw();
        return 0;
    }
    // An 8-bit picture: no colour masks.
    SetPixelFormatMasks(0, 0, 0);
    const DisplayMode& m = g_displayModes[mode];
    // Twice the zoom factor, so that half size stays an integer: zoom 0 gives 1, zoom 1 gives 2,
    // zoom 2 gives 4. A 320-wide surface at zoom 2 covers 320 * 4 / 2 = 640 pixels, and centred in
    // an 800-wide mode it starts at (800 - 640) / 2 = 80.
    int f = surface->zoom == 0 ? 1 : 2 * surface->zoom;
    if (flags & kScreenCentre) {
        g_screenOffsetX = (m.width - surface->width * f / 2) / 2;
        g_screenOffsetY = (m.height - surface->height * f / 2) / 2;
    } else {
        g_screenOffsetX = g_screenOffsetY = 0;
    }
    // The pointer stays on the picture where it is shown, centring included.
    plat::Rect clip{g_screenOffsetX, g_screenOffsetY, g_screenOffsetX + surface->width * f / 2,
                    g_screenOffsetY + surface->height * f / 2};
    plat::ClipCursor(&clip);
    return 1;
}

int OrlixActivate(int active) {
    for (SurfaceRecord& r : g_surfaceRegistry) {
        Orlix::ORLIX* s = r.surface;
        if (!s || !s->backSurface || !r.inVideoMemory) continue;
        if (!active) {
            // A second deactivation in a row keeps the picture saved by the first.
            if (!r.save.buffer) {
                BlitRect whole{0, 0, s->width, s->height};
                SaveScreenRect(s, &whole, &r.save);
            }
        } else if (r.save.buffer) {
            RestoreScreenRect(s, &r.save, 3);
        }
    }
    return 1;
}

// Owner and flags are copied first because leaving clears the global owner. kScreenKeepMode lacks
// kScreenFull, so the first call leaves full screen without changing the display mode, and the
// last one enters it again with the original flags.
void OrlixRefreshAll() {
    Orlix::ORLIX* owner = g_fullScreenOrlix;
    uint32_t flags = g_fullScreenFlags;
    if (owner) OrlixScreenMode(owner, kScreenKeepMode);
    for (SurfaceRecord& r : g_surfaceRegistry) {
        if (r.surface) OrlixSize(r.surface, 0, 0, -1, nullptr);
    }
    if (owner) OrlixScreenMode(owner, flags);
}

// A non-null object stays the caller's to delete; null lets the next entry create one of the
// library's own.
int OrlixSetDirectDraw(DirectDrawState* directDraw) {
    g_directDraw = directDraw;
    g_externalDirectDraw = directDraw ? 1 : 0;
    return 1;
}

// Hands out the live objects, not copies. The primary is deleted on leaving full screen, so its
// pointer must not be kept beyond that.
void OrlixGetDirectDraw(DirectDrawState** directDraw, Orlix::BackSurface** primary) {
    if (directDraw) *directDraw = g_directDraw;
    if (primary) *primary = g_primarySurface;
}

bool StaticColoursKept() {
    // In a window on a deep desktop nothing reserves colours; in full screen the 20 stay fixed.
    return !(g_primarySurface == nullptr && plat::DesktopBitsPerPixel() > 8);
}

void ResetSystemPalette() {
    // The system palette here belongs to no other program: there is nothing to reset.
}

/*
 * Keeps the life cycle of 8-bit screen surfaces: registering them, building palette and pixel
 * buffer, filling, copying and presenting them, and releasing it all. A surface goes through
 * OrlixInit or OrlixInitEx, then OrlixSize, which gives it memory, then drawing and presenting,
 * and last OrlixEnd. The back end is one choice shared by all surfaces: the first registration
 * detects it, the last end resets it, and g_screenOps holds its functions for locking, presenting
 * and blitting. Drawing code finds a row through bits, topOffset and rowStep, which
 * SetSurfaceGeometry works out, so it need not know whether the buffer is stored top-down or
 * bottom-up.
 */
#include "orlix/orlix.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "orlix/blit.h"
#include "orlix/conv_table.h"
#include "orlix/display_mode.h"
#include "orlix/error.h"
#include "orlix/identity_palette.h"
#include "orlix/pattern.h"
#include "orlix/surface_registry.h"
#include "platform/system.h"
#include "platform/window.h"

ScreenOps g_screenOps = g_plainDibOps;
uint8_t g_backEnd = kBackEndPlainDib;
// Counts registered surfaces, not init calls: a second init of the same surface leaves it alone.
// Reaching 1 triggers back-end detection, and falling to 0 resets the back end and frees the
// patterns.
int32_t g_orlixUseCount = 0;
// A record with a null surface is free for reuse. The surfaces are not owned here, and growing the
// vector moves the records, so a pointer from FindSurfaceRecord must not be kept across a
// registration.
std::vector<SurfaceRecord> g_surfaceRegistry;

namespace {

// Serialises initialising and ending surfaces within this process; nothing outside shares it.
std::recursive_mutex& LibraryMutex() {
    // Built on the first call. OrlixInitEx and OrlixEnd are the two that take it; sizing, drawing
    // and lookups run without it.
    static std::recursive_mutex mutex;
    return mutex;
}

// Returns true when the surface was registered already, which tells OrlixInitEx to leave its state
// alone. The whole table is searched before a free record is taken, since a free one may lie ahead
// of the surface's own and would give it two records.
bool OrlixRegister(Orlix::ORLIX* surface) {
    for (SurfaceRecord& r : g_surfaceRegistry) {
        if (r.surface == surface) return true;
    }
    for (SurfaceRecord& r : g_surfaceRegistry) {
        if (!r.surface) {
            r = SurfaceRecord{};
            r.surface = surface;
            return false;
        }
    }
    g_surfaceRegistry.push_back(SurfaceRecord{});
    g_surfaceRegistry.back().surface = surface;
    return false;
}

// Only free records at the end are removed, so the index of a live record never shifts. With
// records A, B, C, ending B leaves a hole at 1; ending C then drops both 2 and 1.
void OrlixUnregister(Orlix::ORLIX* surface) {
    SurfaceRecord* r = FindSurfaceRecord(surface);
    if (!r) return;
    ConvTableRelease(surface->convTable);
    surface->convTable = nullptr;
    // The saved rectangle lives in the record, so it has to be put back before the record is
    // wiped.
    if (r->save.buffer) RestoreScreenRect(surface, &r->save, 1);
    *r = SurfaceRecord{};
    while (!g_surfaceRegistry.empty() && !g_surfaceRegistry.back().surface) g_surfaceRegistry.pop_back();
}

// Runs for the first surface only. The function table is chosen last, so that it matches whatever
// g_backEnd holds once the screen-mode test has run.
void DetectBackEnd(Orlix::ORLIX* surface, plat::Hwnd window) {
    g_backEnd = kBackEndPlainDib;
    if (g_systemPieces.oldSystem) {
        if (g_systemPieces.wing) g_backEnd = kBackEndWinG;
    } else if (g_systemPieces.dibSection) {
        g_backEnd = kBackEndDibSection;
        if (window) OrlixScreenMode(surface, kScreenTest | kScreenFull);
    }
    SelectScreenOps();
}

// Must run while g_backEnd still names the back end that made the buffer. Plain DIB pixels come
// from calloc and are freed here; in a DIB section bits is just a second pointer to sectionBits,
// which is left to FreeSection.
void ReleaseBuffer(Orlix::ORLIX* s) {
    if (!s->bits && !s->sectionBits) return;
    if (g_backEnd == kBackEndPlainDib) {
        std::free(s->bits);
    }
    FreeSection(s);
    s->memDC = nullptr;
    s->bits = nullptr;
}

}  // namespace

SurfaceRecord* FindSurfaceRecord(const Orlix::ORLIX* surface) {
    if (!surface) return nullptr;
    for (SurfaceRecord& r : g_surfaceRegistry) {
        if (r.surface == surface) return &r;
    }
    return nullptr;
}

int OrlixRegistryCount() {
    return static_cast<int>(g_surfaceRegistry.size());
}
Orlix::ORLIX* OrlixRegistered(int index) {
    if (index < 0 || index >= OrlixRegistryCount()) return nullptr;
    return g_surfaceRegistry[index].surface;
}

// A non-null self means the surface was initialised and not yet ended, so an explicit OrlixEnd
// beforehand makes this do nothing.
Orlix::ORLIX::~ORLIX() {
    if (self) OrlixEnd(this);
}

// OrlixInitEx points self at the surface and OrlixEnd clears it, so a surface not yet initialised
// or already ended fails the test.
bool IsOrlixValid(const Orlix::ORLIX* surface) {
    return surface && surface->self == surface;
}

// Copies the table by value, so a change of g_backEnd has no effect on presenting until this is
// called again.
void SelectScreenOps() {
    switch (g_backEnd) {
        case kBackEndWinG:
            g_screenOps = g_wingOps;
            break;
        case kBackEndDibSection:
            g_screenOps = g_dibSectionOps;
            break;
        case kBackEndDirectDraw:
            g_screenOps = g_directDrawOps;
            break;
        default:
            g_screenOps = g_plainDibOps;
            break;
    }
}

void QuadsToRgb(const RgbQuad* quads, plat::Rgb* rgb) {
    for (int i = 0; i < 256; ++i) rgb[i] = {quads[i].red, quads[i].green, quads[i].blue};
}

// Row y starts at bits + topOffset + y * rowStep for either storage order. Call it after each
// change of buffer or header; it also resets the clip to the whole surface.
void SetSurfaceGeometry(Orlix::ORLIX* s) {
    if (g_backEnd == kBackEndDibSection) {
        s->memDC = s->sectionDC;
        s->bits = s->sectionBits;
        s->heightSign = s->header.height < 0 ? -1 : 1;
        s->width = s->header.width;
        s->height = std::abs(s->header.height);
    } else if (g_backEnd == kBackEndDirectDraw) {
        // There is no lasting pixel address with this back end, so users of bits must lock first
        // and read it afterwards.
        s->bits = nullptr;
        s->memDC = nullptr;
        s->heightSign = -1;
    }
    s->clip = {0, 0, s->width, s->height};
    s->topOffset = 0;
    // Rows are padded to 4 bytes: 10 pixels of 8 bits give (80 + 31) & ~31 = 96 bits, or 12 bytes.
    s->rowBytes = s->rowStep = ((s->header.bitCount * s->header.width + 31) & ~31) / 8;
    // Bottom-up storage: the top row is the last in memory and steps run backwards. With 5 rows of
    // 12 bytes, topOffset is 48 and rowStep is -12, so row 4 lies at offset 0.
    if (s->heightSign > 0) {
        s->topOffset = (s->height - 1) * s->rowBytes;
        s->rowStep = -s->rowBytes;
    }
}

void OrlixInit(Orlix::ORLIX* surface) {
    OrlixInitEx(surface, nullptr);
}

void OrlixInitEx(Orlix::ORLIX* s, plat::Hwnd window) {
    if (!s) return;
    std::lock_guard<std::recursive_mutex> lock(LibraryMutex());
    if (OrlixRegister(s)) {
        // A repeated init only supplies a window that was lacking; size, buffer and palette stay
        // as they are.
        if (!s->hwnd) s->hwnd = window;
        return;
    }
    ++g_orlixUseCount;
    s->heightSign = 1;
    s->bits = nullptr;
    s->topOffset = 0;
    s->memDC = nullptr;
    s->rowBytes = s->rowStep = 0;
    s->oldBitmap = nullptr;
    s->width = s->height = 0;
    s->originX = s->originY = 0;
    s->viewWidth = s->viewHeight = 0;
    s->zoom = 1;
    s->hwnd = window;
    // Marks the palette as not yet built, so that SizePalette does its work on the first sizing.
    s->colours[255].blue = 0;
    s->self = s;
    s->backSurface = nullptr;
    s->ddPalette = nullptr;
    s->sectionBits = nullptr;
    s->sectionDC = nullptr;
    s->lockCount = 0;
    s->convTable = ConvTableCreate();
    s->header = DibHeader{};
    s->clip = {0, 0, 0, 0};
    ResetSystemPalette();
    if (g_orlixUseCount == 1) DetectBackEnd(s, window);
}

// The order matters: full screen is left while the surface still has its buffer, the buffer goes
// while g_backEnd still tells how it was made, and the record goes last. Only then may the back
// end be reset.
void OrlixEnd(Orlix::ORLIX* s) {
    if (!IsOrlixValid(s)) {
        OrlixError(-8, "OrlixEnd");
        return;
    }
    std::lock_guard<std::recursive_mutex> lock(LibraryMutex());
    if (FindSurfaceRecord(s)) {
        if (g_fullScreenOrlix == s) OrlixScreenMode(s, 0);
        ReleaseBuffer(s);
        OrlixUnregister(s);
        if (--g_orlixUseCount <= 0) {
            g_orlixUseCount = 0;
            PatFreeFrom(0);
            g_backEnd = kBackEndPlainDib;
            SelectScreenOps();
        }
    }
    s->self = nullptr;
}

namespace {

// Step 2 of sizing: the palette, from a loaded pattern's colours or the surface's own.
void SizePalette(Orlix::ORLIX* s, int palettePattern, plat::Palette* paletteOut) {
    // A non-zero blue in colour 255 counts as a palette already built. Asking for a palette object
    // forces a rebuild all the same.
    if (!paletteOut && s->colours[255].blue != 0) return;
    if (palettePattern >= 0 && palettePattern < g_patternCount && g_patterns[palettePattern].header) {
        PatternEntry& e = g_patterns[palettePattern];
        auto* quads = reinterpret_cast<RgbQuad*>(PatColours(e));
        uint8_t kind = g_patternSources[e.source].kind;
        bool writeBack = kind != kSourceBitmapResource && kind != kSourceArchiveResource;
        if (writeBack) {
            BuildIdentityPalette(quads, 1, StaticColoursKept());
        } else {
            // Colours of resource patterns are worked on in a copy, leaving the pattern's own
            // table unchanged. The result is read from g_identityPalette below in either case.
            RgbQuad copy[256];
            std::memcpy(copy, quads, sizeof(copy));
            BuildIdentityPalette(copy, 0, StaticColoursKept());
        }
    } else {
        BuildIdentityPalette(s->colours, 1, StaticColoursKept());
    }
    plat::Rgb rgb[256];
    for (int i = 0; i < 256; ++i) {
        const PaletteEntry& p = g_identityPalette.entries[i];
        s->colours[i] = {p.blue, p.green, p.red, 0};
        rgb[i] = {p.red, p.green, p.blue};
    }
    if (paletteOut) *paletteOut = plat::CreatePalette(rgb);
    if (g_backEnd == kBackEndDirectDraw && s->ddPalette) {
        plat::SetPaletteEntries(s->ddPalette, 0, 256, rgb);
        if (g_fullScreenOrlix == s) plat::SetScreenPalette(s->hwnd, rgb);
    }
}

void FillHeader(Orlix::ORLIX* s) {
    s->header.size = 40;
    s->header.planes = 1;
    s->header.bitCount = 8;
    s->header.compression = 0;
    s->header.sizeImage = 0;
    s->header.clrUsed = 0;
    s->header.clrImportant = 0;
    s->heightSign = 1;
}

}  // namespace

// A width or height of 0 keeps the current size, which allows a call for the palette alone. The
// palette comes first because a DIB section takes its colours when it is made.
void OrlixSize(Orlix::ORLIX* s, int width, int height, int palettePattern, plat::Palette* paletteOut) {
    if (!IsOrlixValid(s)) {
        OrlixError(-8, "OrlixSize");
        return;
    }
    SizePalette(s, palettePattern, paletteOut);
    bool sameSize = width == 0 || height == 0 || (width == s->width && height == s->height);
    if (sameSize) {
        // A DIB section takes its colours when it is made: rebuild it at the current size.
        if (g_backEnd != kBackEndDibSection || !s->bits) return;
        width = s->width;
        height = s->height;
    }
    if (g_fullScreenOrlix == s) {
        // The flags are saved before the mode changes so that the same mode can be restored. The
        // inner call relies on this surface no longer being g_fullScreenOrlix, or it would enter
        // this branch again.
        uint32_t flags = g_fullScreenFlags;
        OrlixScreenMode(s, kScreenKeepMode);
        OrlixSize(s, width, height, palettePattern, paletteOut);
        OrlixScreenMode(s, flags);
        return;
    }
    s->width = width;
    s->height = height;
    int rowBytes = ((8 * width + 31) & ~31) / 8;
    if (!s->bits && !s->sectionBits) {
        FillHeader(s);
        s->header.width = width;
        s->header.height = height * s->heightSign;
        if (g_backEnd == kBackEndPlainDib) {
            // Cleared memory, so a new plain buffer shows colour 0 throughout.
            s->bits = static_cast<uint8_t*>(std::calloc(static_cast<size_t>(rowBytes) * height, 1));
        } else if (!CreateSection(s)) {
            s->bits = nullptr;
        } else {
            s->bits = s->sectionBits;
            s->memDC = s->sectionDC;
        }
    } else {
        int oldWidth = s->header.width, oldHeight = std::abs(s->header.height);
        s->header.width = width;
        s->header.height = height * s->heightSign;
        if (g_backEnd == kBackEndPlainDib) {
            // The old picture is not carried over here, unlike in a DIB section.
            std::free(s->bits);
            s->bits = static_cast<uint8_t*>(std::calloc(static_cast<size_t>(rowBytes) * height, 1));
        } else {
            uint8_t* oldBits = s->sectionBits;
            plat::Dc oldDC = s->sectionDC;
            int oldRowBytes = ((8 * oldWidth + 31) & ~31) / 8;
            // The old buffer and DC are held in locals and the fields emptied, so CreateSection
            // can fill them while the old pixels remain for copying.
            s->sectionBits = nullptr;
            s->sectionDC = nullptr;
            if (CreateSection(s) && oldBits && g_backEnd != kBackEndDirectDraw) {
                // Both are stored bottom-up: the top rows are the last ones of each buffer.
                int copyW = std::min(oldWidth, width), copyH = std::min(oldHeight, height);
                // Keeps the top left part that fits both sizes. Growing from 4 rows to 6, y = 0
                // copies old stored row 3 to new stored row 5.
                for (int y = 0; y < copyH; ++y) {
                    std::memcpy(s->sectionBits + static_cast<size_t>(height - 1 - y) * rowBytes,
                                oldBits + static_cast<size_t>(oldHeight - 1 - y) * oldRowBytes, copyW);
                }
            }
            // Released even if the new section could not be made; bits is then null, and the
            // drawing functions skip their work.
            delete[] oldBits;
            plat::DeleteDC(oldDC);
            if (g_backEnd == kBackEndDirectDraw) {
                FreeBackSurface(s->backSurface);
                s->backSurface = CreateBackSurface(width, height);
            } else {
                s->bits = s->sectionBits;
                s->memDC = s->sectionDC;
            }
        }
    }
    SetSurfaceGeometry(s);
}

// Fills the whole surface regardless of the clip, which OrlixFillRect does respect.
void OrlixClear(Orlix::ORLIX* s, int index) {
    if (!IsOrlixValid(s)) return;
    if (!g_screenOps.Lock(s)) return;
    if (s->bits) {
        uint8_t* top = s->bits + s->topOffset;
        // One memset is enough only when rows have no padding and run forwards; otherwise each row
        // is filled by itself and the padding is left alone.
        if (s->width == s->rowBytes && s->rowStep > 0) {
            std::memset(top, index, static_cast<size_t>(s->width) * s->height);
        } else {
            for (int y = 0; y < s->height; ++y)
                std::memset(top + static_cast<intptr_t>(y) * s->rowStep, index, s->width);
        }
    }
    g_screenOps.Unlock(s);
}

namespace {
// Right and bottom are exclusive, so rectangles that only share an edge do not meet: 0 to 10 and
// 10 to 20 give left 10, right 10, which is empty.
bool Intersect(const plat::Rect& a, const plat::Rect& b, plat::Rect* out) {
    out->left = std::max(a.left, b.left);
    out->top = std::max(a.top, b.top);
    out->right = std::min(a.right, b.right);
    out->bottom = std::min(a.bottom, b.bottom);
    return out->left < out->right && out->top < out->bottom;
}
}  // namespace

int OrlixFillRect(Orlix::ORLIX* s, const plat::Rect* rect, int index) {
    if (!IsOrlixValid(s) || !rect) return 0;
    plat::Rect r;
    if (!Intersect(*rect, s->clip, &r)) return 0;
    if (!g_screenOps.Lock(s)) return 0;
    if (s->bits) {
        RectFill8(s->bits + s->topOffset + static_cast<intptr_t>(r.top) * s->rowStep + r.left, s->rowStep,
                  r.right - r.left, r.bottom - r.top, static_cast<uint8_t>(index));
    }
    g_screenOps.Unlock(s);
    return 1;
}

// Takes no lock itself: the description must come from a surface that is still locked, as
// GetSurfaceInfo leaves it.
int SurfaceFillRect(const SurfaceInfo* info, const plat::Rect* rect, uint32_t colour) {
    if (!info || !rect || !info->bits) return 0;
    plat::Rect clip{info->clipLeft, info->clipTop, info->clipRight, info->clipBottom}, r;
    if (!Intersect(*rect, clip, &r)) return 0;
    uint8_t* at = info->At(r.left, r.top);
    if (info->bytesPerPixel <= 1) {
        RectFill8(at, info->pitch, r.right - r.left, r.bottom - r.top, static_cast<uint8_t>(colour));
    } else {
        FillRectRaw(at, info->pitch, r.right - r.left, r.bottom - r.top, colour, info->bytesPerPixel);
    }
    return 1;
}

// Does no clipping, and a negative pitch walks up through memory. The lowest byte is written
// first: 0x123456 at 3 bytes per pixel becomes 56 34 12. More than 4 bytes per pixel would shift
// beyond the width of colour.
void FillRectRaw(uint8_t* address, int pitch, int width, int rows, uint32_t colour, int bytesPerPixel) {
    for (int y = 0; y < rows; ++y) {
        uint8_t* p = address + static_cast<intptr_t>(y) * pitch;
        for (int x = 0; x < width; ++x) {
            for (int b = 0; b < bytesPerPixel; ++b) *p++ = static_cast<uint8_t>(colour >> (8 * b));
        }
    }
}

// On 1 the lock is still held; on 0 there is nothing to unlock. The fields are read after locking
// because bits may be null before it.
int GetSurfaceInfo(SurfaceInfo* info, Orlix::ORLIX* s) {
    if (!info) return 0;
    *info = SurfaceInfo{};
    if (!IsOrlixValid(s) || !g_screenOps.Lock(s)) return 0;
    info->width = s->width;
    info->height = s->height;
    info->bits = s->bits;
    info->offset = s->topOffset;
    info->pitch = s->rowStep;
    info->clipLeft = s->clip.left;
    info->clipTop = s->clip.top;
    info->clipRight = s->clip.right;
    info->clipBottom = s->clip.bottom;
    info->bytesPerPixel = g_bytesPerPixel;
    return 1;
}

uint32_t DeviceColour(Orlix::ORLIX*, int index) {
    return static_cast<uint32_t>(index);
}

Orlix::ORLIX* GetFullScreenOrlix() {
    return g_fullScreenOrlix;
}

// Does no clipping, so both areas must lie inside their surfaces. The target's pixel size sets the
// byte width for both, so the two must agree.
void SurfaceCopy(const SurfaceInfo& t, int x, int y, int w, int h, const SurfaceInfo& src, int sx, int sy) {
    if (!t.bits || !src.bits || w <= 0 || h <= 0) return;
    RectCopy8(t.At(x, y), t.pitch, src.At(sx, sy), src.pitch, w * t.bytesPerPixel, h);
}

int CopyScreenToClipboard(Orlix::ORLIX* s) {
    SurfaceInfo info;
    if (!GetSurfaceInfo(&info, s)) return 0;
    int rowSize = (s->width + 3) & ~3;
    // A 40-byte header, 256 colours of 4 bytes, then the pixels from offset 1064. Rows are padded
    // to 4 bytes, so a width of 10 takes 12.
    std::vector<uint8_t> dib(40 + 1024 + static_cast<size_t>(rowSize) * s->height, 0);
    DibHeader header = s->header;
    // The copy is written bottom-up whatever the surface's own order, so the height must be
    // positive.
    if (header.height < 0) header.height = -header.height;
    std::memcpy(dib.data(), &header, 40);
    for (int i = 0; i < 256; ++i) {
        RgbQuad q = s->colours[i];
        q.reserved = 0;
        std::memcpy(dib.data() + 40 + 4 * i, &q, 4);
    }
    // Bottom-up: the buffer's top row is the DIB's last row.
    uint8_t* last = dib.data() + 1064 + static_cast<size_t>(rowSize) * (s->height - 1);
    if (s->height > 0) RectCopy8(last, -rowSize, info.At(0, 0), info.pitch, s->width, s->height);
    g_screenOps.Unlock(s);
    return plat::SetClipboardDib(std::move(dib)) ? 1 : 0;
}

// The source position is relative to the surface's origin, which is added without the wrapping
// that OrlixPresent does.
void OrlixPresentRect(plat::Dc dc, int x, int y, int w, int h, Orlix::ORLIX* s, int sx, int sy) {
    if (!IsOrlixValid(s)) return;
    g_screenOps.Present(dc, x, y, w, h, s, sx + s->originX, sy + s->originY);
}

void OrlixBlt(Orlix::ORLIX* t, int x, int y, int w, int h, Orlix::ORLIX* src, int sx, int sy) {
    if (!IsOrlixValid(t) || !IsOrlixValid(src)) return;
    g_screenOps.Blt(t, x, y, w, h, src, sx + src->originX, sy + src->originY);
}

// Shows the view as a window onto a buffer that wraps at its edges, in up to four pieces: the main
// one, its right and bottom continuations, and the corner.
void OrlixPresent(Orlix::ORLIX* s, plat::Dc dc, int x, int y) {
    if (!IsOrlixValid(s) || !s->width || !s->height) return;
    // A window that is gone has nothing to present to.
    if (s->hwnd && !plat::IsWindow(s->hwnd)) return;
    int W = s->width, H = s->height;
    // A view size of 0 stands for the whole buffer.
    int VW = s->viewWidth ? s->viewWidth : W, VH = s->viewHeight ? s->viewHeight : H;
    if (VW <= 0 || VH <= 0) return;
    int ox = s->originX, oy = s->originY;
    int w1 = VW, h1 = VH;
    if (ox != 0 || oy != 0 || VW > W || VH > H) {
        // A true modulo: any origin, however far out, lands inside the buffer.
        ox = ((ox % W) + W) % W;
        oy = ((oy % H) + H) % H;
        // With a buffer and view 640 wide and origin 700, ox becomes 60: w1 is 580 columns from 60
        // on, and w2 the remaining 60 from column 0. Origin -10 becomes 630, giving 10 and 630.
        w1 = std::min(VW, W - ox);
        // The continuation is at most one buffer wide, so a view of 250 over a buffer of 100 is
        // covered for 200 columns at origin 0.
        int w2 = std::min(VW - w1, W);
        h1 = std::min(VH, H - oy);
        int h2 = std::min(VH - h1, H);
        if (w2 > 0) g_screenOps.Present(dc, x + w1, y, w2, h1, s, 0, oy);
        if (h2 > 0) {
            g_screenOps.Present(dc, x, y + h1, w1, h2, s, ox, 0);
            if (w2 > 0) g_screenOps.Present(dc, x + w1, y + h1, w2, h2, s, 0, 0);
        }
    }
    g_screenOps.Present(dc, x, y, w1, h1, s, ox, oy);
}

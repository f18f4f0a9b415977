// Drawing one display command onto the screen surface, by its mode.
#include <algorithm>
#include <cstdint>

#include "game/services/draw.h"
#include "orlix/blit.h"
#include "orlix/orlix.h"
#include "orlix/pattern.h"
#include "orlix/pattern_pixels.h"
#include "orlix/rotate.h"
#include "orlix/tables.h"
#include "platform/display.h"

namespace {

// The range test comes first so that g_patterns is not indexed outside its slots; a slot with a
// null header counts as empty.
bool PatternInUse(int32_t pattern) {
    return pattern >= 0 && pattern < kPatternLimit && g_patterns[pattern].header != nullptr;
}

// Answers with an index into the surface's own 256 colours, so the result holds only while that
// palette stays as it is.
uint8_t NearestColour(const Orlix::ORLIX* surface, int32_t red, int32_t green, int32_t blue) {
    plat::Rgb colours[256];
    for (int i = 0; i < 256; ++i)
        colours[i] = {surface->colours[i].red, surface->colours[i].green, surface->colours[i].blue};
    // Just the low byte of each component counts: 256 becomes 0 and -1 becomes 255.
    const plat::Rgb want{static_cast<uint8_t>(red & 0xFF), static_cast<uint8_t>(green & 0xFF),
                         static_cast<uint8_t>(blue & 0xFF)};
    return static_cast<uint8_t>(plat::NearestPaletteIndex(colours, 256, want));
}

}  // namespace

// The mode picks the drawing routine and, through the blit function handed to it, how pixels are
// stored. The index i is used unchecked, so it must name an existing command.
void VumiDraw::Execute(Orlix::ORLIX* surface, int32_t i) {
    const DrawCommand& c = commands[i];
    // An index above 25 falls back to table 7, so 25 stays 25 and 26 becomes 7.
    const int32_t rop = c.rop > 25 ? 7 : c.rop;
    const uint8_t* table = nullptr;
    // Below mode 16 the table stays null, which ExecuteRaster and ExecuteWaveColumns take as a
    // plain copy.
    if (c.mode >= 16) {
        // A negative index lies outside the tables; a table not made yet draws nothing either.
        if (rop < 0) return;
        table = g_ropTables[rop];
        if (table == nullptr) return;
    }
    switch (c.mode) {
        case kDrawPlain:
            DrawPattern(surface, c.x, c.y, c.pattern, 256, BlitCopy, nullptr);
            break;
        case kDrawPlainRop:
            DrawPattern(surface, c.x, c.y, c.pattern, 256, BlitRop, table);
            break;
        case kDrawScaled:
            RasterBlit(surface, c.x, c.y, c.pattern, c.scaleX, c.scaleY, BlitCopyScaled, nullptr);
            break;
        case kDrawScaledRop:
            RasterBlit(surface, c.x, c.y, c.pattern, c.scaleX, c.scaleY, BlitRopScaled, table);
            break;
        case kDrawWaveV:
            WaveRasterDraw(surface, c.x, c.y, c.pattern, 256, c.param3, c.param4, BlitCopy, nullptr);
            break;
        case kDrawWaveVRop:
            WaveRasterDraw(surface, c.x, c.y, c.pattern, 256, c.param3, c.param4, BlitRop, table);
            break;
        case kDrawWaveH:
            // The low byte of param5 is passed on as a signed value: 200 arrives as -56.
            WaveRasterDraw2(surface, c.x, c.y, c.pattern, 256, c.param3, static_cast<int8_t>(c.param5 & 0xFF),
                            c.param4, BlitCopy, nullptr);
            break;
        case kDrawWaveHRop:
            WaveRasterDraw2(surface, c.x, c.y, c.pattern, 256, c.param3, static_cast<int8_t>(c.param5 & 0xFF),
                            c.param4, BlitRop, table);
            break;
        case kDrawRotate:
            RotateDraw(surface, c.x, c.y, c.pattern, c.param1, c.param2, c.angle, c.scaleX);
            break;
        case kDrawRotateRop:
            RotateDrawRop(surface, c.x, c.y, c.pattern, c.param1, c.param2, c.angle, c.scaleX, table);
            break;
        case kDrawRaster:
        case kDrawRasterRop:
            ExecuteRaster(surface, c, table);
            break;
        case kDrawWaveColumns:
        case kDrawWaveColumnsRop:
            ExecuteWaveColumns(surface, c, table);
            break;
        case kDrawLine:
        case kDrawBox:
        case kDrawCircle:
            ExecuteShape(surface, c);
            break;
        default:
            break;  // modes without a drawing
    }
}

// Copies the picture column by column, each column shifted up or down by a sine value. Both
// surfaces are held while it runs, so every way out after the first one is obtained has to give
// back what is held.
void VumiDraw::ExecuteWaveColumns(Orlix::ORLIX* surface, const DrawCommand& c, const uint8_t* ropTable) {
    if (!PatternInUse(c.pattern)) return;
    const PatternEntry& e = g_patterns[c.pattern];
    SurfaceInfo pic;
    if (!PatGetSurface(&pic, c.pattern)) return;
    SurfaceInfo screen;
    if (!GetSurfaceInfo(&screen, surface)) {
        PatReleaseSurface(&pic, c.pattern);
        return;
    }
    // The smaller of the recorded and the real size keeps reads and writes inside both.
    const int32_t w = std::min<int32_t>(e.width, pic.width);
    const int32_t h = std::min<int32_t>(e.height, pic.height);
    const int32_t screenW = std::min(surface->width, screen.width);
    const int32_t screenH = std::min(surface->height, screen.height);
    const int32_t transparent = e.transparent;
    for (int32_t col = 0; col < w; ++col) {
        // Screen positions are worked out in 64 bits, so a far-off command cannot overflow.
        // Columns run left to right, so the first one past the right edge ends the loop, while one
        // left of the screen is merely skipped.
        const int64_t sx = static_cast<int64_t>(c.x) + col;
        if (sx >= screenW) break;
        if (sx < 0) continue;
        // The mask wraps the phase into 0..255 for negative values too: -1 reads entry 255.
        const int64_t phase = static_cast<int64_t>(c.param3) * col + c.param4;
        // With param5 at 10, a sine value of 128 moves the column down by 128 * 10 / 256 = 5
        // pixels.
        const int64_t offset = static_cast<int64_t>(g_sinTable[phase & 255]) * c.param5 / 256;
        const int64_t top = c.y + offset;
        for (int32_t r = 0; r < h; ++r) {
            const int64_t sy = top + r;
            if (sy < 0 || sy >= screenH) continue;
            const uint8_t s = *pic.At(col, r);
            // A negative transparent index switches the key test off.
            if (transparent >= 0 && s == transparent) continue;
            // The ROP table has one row of 256 per picture index and one column per screen index:
            // picture 2 over screen 5 reads entry 517.
            uint8_t* d = screen.At(static_cast<int>(sx), static_cast<int>(sy));
            *d = ropTable == nullptr ? s : ropTable[s * 256 + *d];
        }
    }
    PatReleaseSurface(&pic, c.pattern);
    g_screenOps.Unlock(surface);
}

// Draws the outline through a device context, which must be released before the method ends; after
// it is obtained there is no early return.
void VumiDraw::ExecuteShape(Orlix::ORLIX* surface, const DrawCommand& c) {
    if (g_screenOps.GetDC == nullptr) return;
    plat::Dc dc = g_screenOps.GetDC(surface);
    if (dc == nullptr) return;
    // Red, green and blue come from param3, param5 and param4, in that order.
    const uint8_t colour = NearestColour(surface, c.param3, c.param5, c.param4);
    plat::SetPenColour(dc, colour, c.mode == kDrawCircle ? c.param2 : 1);
    plat::MoveTo(dc, c.x, c.y);
    if (c.mode == kDrawLine) {
        plat::LineTo(dc, c.param1, c.param2);
    } else if (c.mode == kDrawBox) {
        // Four lines, each without its end point, close the outline.
        plat::LineTo(dc, c.x, c.param2);
        // From (10, 20) to (50, 60) the pen visits (10, 60), (50, 60), (50, 20) and then (10, 20)
        // again.
        plat::LineTo(dc, c.param1, c.param2);
        plat::LineTo(dc, c.param1, c.y);
        plat::LineTo(dc, c.x, c.y);
    } else {
        // The ellipse is given by its bounding box: centre 100 and param1 30 span 70 to 130.
        plat::EllipseOutline(dc, c.x - c.param1, c.y - c.param1, c.x + c.param1, c.y + c.param1);
    }
    g_screenOps.ReleaseDC(surface);
}

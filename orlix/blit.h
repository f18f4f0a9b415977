#pragma once
// Pattern drawing onto 8-bit surfaces: clipping and the 30 run-length blitters.
#include <cstdint>

#include "orlix/surface_info.h"
#include "platform/types.h"

namespace Orlix {
struct ORLIX;
}

struct BlitParams {
    int32_t x = 0;  // target position (hotspot), or the unclipped left/top edges of a flagged draw
    int32_t y = 0;
    int32_t pattern = 0;
    int32_t scaleX = 256;
    int32_t scaleY = 256;
    const uint8_t* table = nullptr;  // ROP table (65,536 bytes) or 256-byte translation table
    int32_t width = 0;               // visible width in target pixels
    int32_t rows = 0;                // target rows to draw
    const uint8_t* src = nullptr;    // first byte of the first stored row to draw
    uint8_t* dst = nullptr;          // left visible pixel of the first target row
    int32_t dstStep = 0;             // added to dst after each row
    int32_t srcStride = 0;           // added to src after each row (0 repeats one stored row)
    int32_t leftCut = 0;
    int32_t rightCut = 0;
    int32_t bottomCut = 0;
    int32_t scratch[2] = {0, 0};
    uint32_t stipple = 0;
};

using Blitter = void (*)(BlitParams* params);

// A block for a draw at (x, y), before clipping fills in the rest.
inline BlitParams BlitParamsFor(int x, int y, int pattern, int scaleX, int scaleY, const uint8_t* table) {
    BlitParams p;
    p.x = x;
    p.y = y;
    p.pattern = pattern;
    p.scaleX = scaleX;
    p.scaleY = scaleY;
    p.table = table;
    return p;
}

void BlitCopy(BlitParams* p);
void BlitCopyMirror(BlitParams* p);
void BlitCopyScaled(BlitParams* p);
void BlitCopyScaledMirror(BlitParams* p);
void BlitCopySpread(BlitParams* p);
void BlitCopySpreadMirror(BlitParams* p);
void BlitRop(BlitParams* p);
void BlitRopMirror(BlitParams* p);
void BlitRopScaled(BlitParams* p);
void BlitRopScaledMirror(BlitParams* p);
void BlitRopSpread(BlitParams* p);
void BlitRopSpreadMirror(BlitParams* p);
void BlitSrcMap(BlitParams* p);
void BlitSrcMapMirror(BlitParams* p);
void BlitSrcMapScaled(BlitParams* p);
void BlitSrcMapScaledMirror(BlitParams* p);
void BlitSrcMapSpread(BlitParams* p);
void BlitSrcMapSpreadMirror(BlitParams* p);
void BlitStipple(BlitParams* p);
void BlitStippleMirror(BlitParams* p);
void BlitStippleScaled(BlitParams* p);
void BlitStippleScaledMirror(BlitParams* p);
void BlitStippleSpread(BlitParams* p);
void BlitStippleSpreadMirror(BlitParams* p);
void BlitDstMap(BlitParams* p);
void BlitDstMapMirror(BlitParams* p);
void BlitDstMapScaled(BlitParams* p);
void BlitDstMapScaledMirror(BlitParams* p);
void BlitDstMapSpread(BlitParams* p);
void BlitDstMapSpreadMirror(BlitParams* p);

// Clipping against a surface that is already locked and described.
int ClipPatternInfo(const SurfaceInfo& info, BlitParams* params);
// The same on a screen surface; on success the surface stays locked for the caller to unlock.
int ClipPattern(Orlix::ORLIX* surface, BlitParams* params);
void DrawPattern(Orlix::ORLIX* surface, int x, int y, int pattern, int scale, Blitter blitter,
                 const uint8_t* table);
void RasterBlit(Orlix::ORLIX* surface, int x, int y, int pattern, int scaleX, int scaleY, Blitter blitter,
                const uint8_t* table);
// The same two on a described surface (a locked screen, a pattern's pixels, a bitmap).
void DrawPatternInfo(const SurfaceInfo& info, int x, int y, int pattern, int scale, Blitter blitter,
                     const uint8_t* table);
void RasterBlitInfo(const SurfaceInfo& info, int x, int y, int pattern, int scaleX, int scaleY,
                    Blitter blitter, const uint8_t* table);

// Rectangles are the platform layer's: left, top, right, bottom (right and bottom exclusive).
using BlitRect = plat::Rect;

struct ScreenSave {
    BlitRect rect;
    int32_t rowBytes = 0;
    int32_t bytesPerPixel = 0;
    uint8_t* buffer = nullptr;
};

int SaveScreenRect(Orlix::ORLIX* surface, const BlitRect* rect, ScreenSave* save);
int RestoreScreenRect(Orlix::ORLIX* surface, ScreenSave* save, int flags);

void RectCopy8(uint8_t* dst, int dstPitch, const uint8_t* src, int srcPitch, int widthBytes, int rows);
void RectFill8(uint8_t* dst, int pitch, int widthBytes, int rows, uint8_t value);

#pragma once
// Rotated and zoomed draws, and the two raster waves.
#include <cstdint>

#include "orlix/blit.h"

namespace Orlix {
struct ORLIX;
}

struct RotateRowArgs {
    uint8_t* dst = nullptr;        // first target row
    const uint8_t* src = nullptr;  // source's top-left pixel
    int32_t rows = 0;
    int32_t dstPitch = 0;
    int32_t dstWidth = 0;
    int32_t srcPitch = 0;
    int32_t sz = 0;  // 14.18 source steps
    int32_t cz = 0;
    int32_t u0 = 0;  // 14.18 source position of target column 0 on the first row
    int32_t v0 = 0;
    int32_t aStart = 0, aWidth = 0, aStep = 0;  // edge strips in 22.10
    int32_t bStart = 0, bWidth = 0, bStep = 0;
    int32_t transparent = -1;
    // Bounds of the source, so that a rounding step can never read outside the pattern.
    int32_t srcWidth = 0;
    int32_t srcHeight = 0;
};

using RotateRowsFn = void (*)(const RotateRowArgs& args);

void RotateInit();
void RotateRows8(const RotateRowArgs& args);
void RotateRows16(const RotateRowArgs& args);
void RotateRows8Mmx(const RotateRowArgs& args);
void RotateRows16Mmx(const RotateRowArgs& args);
void RotateRowsRop(const RotateRowArgs& args, const uint8_t* rop);

void RotateDraw(Orlix::ORLIX* surface, int x, int y, int pattern, int cx, int cy, int angle, int zoom);
void RotateDrawRop(Orlix::ORLIX* surface, int x, int y, int pattern, int cx, int cy, int angle, int zoom,
                   const uint8_t* rop);
void WaveRasterDraw(Orlix::ORLIX* surface, int x, int y, int pattern, int scale, int period, int phase,
                    Blitter blitter, const uint8_t* table);
void WaveRasterDraw2(Orlix::ORLIX* surface, int x, int y, int pattern, int scale, int period, int amplitude,
                     int phase, Blitter blitter, const uint8_t* table);

// The same draws on a described (locked) surface.
void RotateDrawInfo(const SurfaceInfo& info, int x, int y, int pattern, int cx, int cy, int angle, int zoom);
void RotateDrawRopInfo(const SurfaceInfo& info, int x, int y, int pattern, int cx, int cy, int angle,
                       int zoom, const uint8_t* rop);
void WaveRasterDrawInfo(const SurfaceInfo& info, int x, int y, int pattern, int scale, int period, int phase,
                        Blitter blitter, const uint8_t* table);
void WaveRasterDraw2Info(const SurfaceInfo& info, int x, int y, int pattern, int scale, int period,
                         int amplitude, int phase, Blitter blitter, const uint8_t* table);

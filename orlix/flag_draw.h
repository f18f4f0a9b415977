#pragma once
// Flagged pattern draws: a whole draw described by one record, rendered through a replaceable hook.
#include <cstdint>

#include "orlix/blit.h"
#include "orlix/surface_info.h"

namespace Orlix {
struct ORLIX;
}

struct PatDrawRecord {
    int32_t flags = 0;
    int32_t pattern = 0;
    int32_t x = 0;
    int32_t y = 0;
    int32_t scaleX = 256;
    int32_t scaleY = 256;
    int32_t period = 0;
    int32_t amplitude = 0;
    int32_t phase = 0;
    const uint8_t* table = nullptr;
    int32_t stipple = -1;
    int32_t reserved = 0;
};

// flags bits
enum : int32_t {
    kDrawMirror = 1 << 0,
    kDrawScaleX = 1 << 1,
    kDrawKindShift = 2,  // bits 2-4: 0 copy, 1 ROP, 2 source remap, 3 stipple, 4 target remap
    kDrawKindMask = 7 << 2,
    kDrawSpread = 1 << 5,
    kDrawFlip = 1 << 7,
    kDrawModeShift = 8,  // bits 8-10: vertical mode
    kDrawModeMask = 7 << 8,
};

using FlagDrawHook = void (*)(const SurfaceInfo& target, const PatDrawRecord& record);

void RenderPatternDefault(const SurfaceInfo& target, const PatDrawRecord& record);
int ClipPatternRect(const BlitRect& clip, const PatDrawRecord& record, BlitRect* out);
void PatDrawFlags(Orlix::ORLIX* surface, const PatDrawRecord& record);
void RenderPatternPrepared(const uint8_t* bitmapHeader, uint8_t* bits, const PatDrawRecord& record);
void RenderPatternToSurface(int targetPattern, const PatDrawRecord& record);

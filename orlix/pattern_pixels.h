#pragma once
// Pixel access to patterns and patterns the program makes itself.
#include <cstdint>

#include "orlix/flag_draw.h"
#include "orlix/surface_info.h"
#include "platform/display.h"
#include "platform/png.h"

constexpr int kBitmapHeaderSize = 40;

int PatAlloc2(SurfaceInfo* out, int number, int width, int height, const uint8_t* palette, int fill,
              int transparent, int bytesPerPixel);
int PatAlloc(SurfaceInfo* out, int number, int width, int height, const uint8_t* palette, int fill,
             int transparent);
int PatCreate(int number, int width, int height, int fill, int transparent);
int PatGetSurface(SurfaceInfo* out, int number);
int PatReleaseSurface(const SurfaceInfo* surface, int number);
int PatPrepareScreenCopy(int number);
int PatAllocScreenCopy(const uint8_t* colours, int number, int fill, int rows, int packed, int bytesPerPixel);
int SurfaceFromDib(SurfaceInfo* out, const uint8_t* bitmapHeader, uint8_t* bits);
int PatRenderCopy(int number, const PatDrawRecord& record, int wholeStrip);
// Drops a pattern's pixel copy (kept in the pattern's own block or freed).
void PatDropScreenCopy(int number);

// Drawing on a pattern with the platform's pen, box and ellipse calls. The context draws straight
// into the selected pattern's pixel copy; the rows are rebuilt when it is deselected.
struct PatternDC {
    int32_t current = -1;  // selected pattern, -1 none
    int32_t reserved = 0;
    plat::Dc dc = nullptr;
    uint8_t idle[4] = {};         // the 1 x 1 picture selected while no pattern is
    plat::Rgb colours[256] = {};  // the selected pattern's colours, as the context reads them
};

int PatDCCreate(PatternDC* context);
// Selects a pattern (with a pixel copy), or none for a number below 0; returns the previous one.
int PatDCSelect(PatternDC* context, int number);
void PatDCDelete(PatternDC* context);

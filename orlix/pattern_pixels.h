#pragma once
// Pixel access to patterns and patterns the program makes itself.
#include <cstdint>

#include "orlix/flag_draw.h"
#include "orlix/surface_info.h"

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

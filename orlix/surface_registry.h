#pragma once
// The process-wide list of initialised screen surfaces, shared by the surface's own files.
#include <cstdint>
#include <vector>

#include "orlix/blit.h"
#include "orlix/orlix.h"

struct SurfaceRecord {
    Orlix::ORLIX* surface = nullptr;  // null = free record
    ScreenSave save;
    int32_t inVideoMemory = 0;
    plat::Rgb sectionColours[256] = {};  // the DIB section's colour table, fixed when it is made
};

extern std::vector<SurfaceRecord> g_surfaceRegistry;
SurfaceRecord* FindSurfaceRecord(const Orlix::ORLIX* surface);

// The back ends' operation tables (present_gdi.cpp, present_ddraw.cpp).
extern const ScreenOps g_plainDibOps;
extern const ScreenOps g_wingOps;
extern const ScreenOps g_dibSectionOps;
extern const ScreenOps g_directDrawOps;

// Makes the surface's DIB section (pixels and memory context) at the header's size and colours.
bool CreateSection(Orlix::ORLIX* surface);
void FreeSection(Orlix::ORLIX* surface);
Orlix::BackSurface* CreateBackSurface(int width, int height);
void FreeBackSurface(Orlix::BackSurface* back);
plat::PixelArea BackArea(const Orlix::BackSurface* back);
plat::PixelArea SectionArea(const Orlix::ORLIX* surface);
void QuadsToRgb(const RgbQuad* quads, plat::Rgb* rgb);

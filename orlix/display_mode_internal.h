#pragma once
// Full-screen state that only the library reads: the mode list, the primary and where presents go.
#include "orlix/display_mode.h"

extern OrlixSystemPieces g_systemPieces;
extern DisplayMode g_displayModes[64];
extern int g_displayModeCount;
extern DirectDrawState* g_directDraw;
extern Orlix::BackSurface* g_primarySurface;
extern Orlix::BackSurface* g_flipBackSurface;
extern Orlix::BackSurface* g_blitTarget;
extern int32_t g_screenOffsetX;
extern int32_t g_screenOffsetY;
extern Orlix::ORLIX* g_fullScreenOrlix;
extern uint32_t g_fullScreenFlags;

#pragma once
// The identity palette every back end presents with: the surface's own colours, with the system's
// 20 static colours kept in their places where the display reserves them.
#include <cstdint>

#include "orlix/dib.h"

struct PaletteEntry {
    uint8_t red = 0;
    uint8_t green = 0;
    uint8_t blue = 0;
    uint8_t flags = 0;
};
constexpr uint8_t kPcNoCollapse = 0x04;

struct LogPalette {
    uint16_t version = 0x300;
    uint16_t count = 256;
    PaletteEntry entries[256];
};

extern LogPalette g_identityPalette;

// Rebuilds g_identityPalette from colours (and with writeBack writes the system's colours into
// them). staticKept: the display reserves the static colours (StaticColoursKept, display_mode.h).
void BuildIdentityPalette(RgbQuad* colours, int writeBack, bool staticKept);

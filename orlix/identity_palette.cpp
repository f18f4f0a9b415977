/*
 * Fills the global 256-entry palette from a surface's colours, taking the first and last ten
 * entries from the system palette if they are reserved, then alters free entries that equal a
 * neighbouring static colour.
 */
#include "orlix/identity_palette.h"

#include "platform/display.h"

LogPalette g_identityPalette;

void BuildIdentityPalette(RgbQuad* colours, int writeBack, bool staticKept) {
    g_identityPalette.version = 0x300;
    g_identityPalette.count = 256;
    plat::Rgb system[256];
    plat::GetSystemPaletteEntries(0, 256, system);
    for (int i = 0; i < 256; ++i) {
        PaletteEntry& e = g_identityPalette.entries[i];
        bool isStatic = i < 10 || i >= 246;
        if (staticKept && isStatic) {
            e = {system[i].r, system[i].g, system[i].b, 0};
            if (writeBack) colours[i] = {system[i].b, system[i].g, system[i].r, 0};
        } else {
            e = {colours[i].red, colours[i].green, colours[i].blue, kPcNoCollapse};
        }
    }
    if (!staticKept) return;
    // Copies of the static colours next to the free range would collapse onto them: move each off.
    const int watched[4] = {8, 9, 246, 247};
    for (int w : watched) {
        const PaletteEntry st = g_identityPalette.entries[w];
        int n = 0;
        for (int i = 10; i < 246; ++i) {
            PaletteEntry& e = g_identityPalette.entries[i];
            if (e.red != st.red || e.green != st.green || e.blue != st.blue) continue;
            ++n;
            // Successive copies get different blues: 200 becomes 199, then 198. Near zero the step
            // goes upward, so with blue 1 the first copy gets 0 and the second 1 + 2 = 3.
            int blue = e.blue - n < 0 ? e.blue + n : e.blue - n;
            e.blue = static_cast<uint8_t>(blue);
            if (writeBack) colours[i].blue = static_cast<uint8_t>(blue);
        }
    }
}

#pragma once
// The screen palette shared by every pattern archive, designed in assets/palette/palette.txt.
#include <array>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "platform/png.h"

namespace assets {

// A run of palette entries from a very dark shade through the full hue (at 70 %) to near white.
struct PaletteRamp {
    std::string name;
    int first = 0;   // palette index of the darkest level
    int levels = 0;  // number of entries
    plat::Rgb key{};
};

struct PaletteDesign {
    std::array<plat::Rgb, 256> colours{};
    std::vector<PaletteRamp> ramps;

    // Index into `ramps` of the named ramp; throws std::runtime_error when there is none.
    int RampIndex(std::string_view name) const;
    // Palette index of a ramp's shade at brightness 0..1 (1 = the ramp's top).
    uint8_t Shade(int ramp, double brightness) const;
};

// First and last palette index the art may use freely; the rest are the display's fixed colours.
inline constexpr int kFirstArtColour = 10;
inline constexpr int kLastArtColour = 245;

// Reads <assetsDir>/palette/palette.txt. Throws std::runtime_error on a malformed or incomplete design.
PaletteDesign LoadPalette(const std::filesystem::path& assetsDir);

// The 1,024-byte colour table of an archive: blue, green, red, 0 for each entry.
std::vector<uint8_t> PaletteToBgrx(const PaletteDesign& palette);

}  // namespace assets

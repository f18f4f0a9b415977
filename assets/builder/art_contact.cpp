/*
 * Draws patterns into a grid of cells on one sheet, scaled by whole factors, framed and labelled
 * with number and size, and writes it as a PNG. The sheet holds palette indices, so pattern pixels
 * are copied without conversion; the patterns must therefore have been quantised with the palette
 * passed in.
 */
#include "assets/builder/art_contact.h"

#include <algorithm>
#include <string>

#include "assets/builder/art_fonts.h"
#include "platform/png.h"

namespace assets::art {

namespace {
constexpr int kBox = 80;  // a pattern is shown within this square, shrunk by a whole factor
// The width leaves 3 pixels on either side of the box. The height also takes the label: 3 + 80 + 3
// + 5 rows use 91 of the 94.
constexpr int kCellW = 86;
constexpr int kCellH = 94;
constexpr int kColumns = 12;
}  // namespace

bool WriteContactSheet(const std::filesystem::path& path, int firstNumber,
                       const std::vector<DarPattern>& patterns, const PaletteDesign& palette) {
    const int count = static_cast<int>(patterns.size());
    const int rows = (count + kColumns - 1) / kColumns;
    // An empty list still gives a sheet one row high.
    const int width = kColumns * kCellW, height = std::max(1, rows) * kCellH;
    const uint8_t paper = palette.Shade(palette.RampIndex("grey"), 0.12);
    const uint8_t keyed = palette.Shade(palette.RampIndex("steel"), 0.08);
    const uint8_t ink = 255;
    std::vector<uint8_t> sheet(static_cast<size_t>(width) * height, paper);
    auto put = [&](int x, int y, uint8_t c) {
        if (x >= 0 && y >= 0 && x < width && y < height) sheet[static_cast<size_t>(y) * width + x] = c;
    };
    for (int i = 0; i < count; ++i) {
        const DarPattern& p = patterns[static_cast<size_t>(i)];
        const int cx = (i % kColumns) * kCellW + 3, cy = (i / kColumns) * kCellH + 3;
        // Rounds up so that the result fits: 200 pixels give a factor of 3 and are shown as 66.
        // Doubling below applies up to 26 pixels, where the factor is 1, so the two never combine.
        const int shrink = std::max(1, (std::max(p.width, p.height) + kBox - 1) / kBox);
        const int zoom = std::max(p.width, p.height) * 3 <= kBox ? 2 : 1;  // small sprites shown doubled
        const int w = p.width * zoom / shrink, h = p.height * zoom / shrink;
        const int ox = cx + (kBox - w) / 2, oy = cy + (kBox - h) / 2;
        // Runs one pixel past each side to draw the frame. A thin pattern can shrink to zero rows
        // or columns and then shows as a bare frame.
        for (int y = -1; y <= h; ++y)
            for (int x = -1; x <= w; ++x) {
                if (x < 0 || y < 0 || x >= w || y >= h) {
                    put(ox + x, oy + y, palette.Shade(palette.RampIndex("grey"), 0.35));
                    continue;
                }
                const int sx = x * shrink / zoom, sy = y * shrink / zoom;
                const uint8_t v = p.pixels[static_cast<size_t>(sy) * p.width + sx];
                put(ox + x, oy + y, p.transparent >= 0 && v == p.transparent ? keyed : v);
            }
        const std::string label =
            std::to_string(firstNumber + i) + " " + std::to_string(p.width) + "X" + std::to_string(p.height);
        for (size_t k = 0; k < label.size(); ++k) {
            const char* g = Glyph3x5(label[k]);
            // A character without a glyph still takes up its four pixels, so the gap in the label
            // remains.
            if (g == nullptr) continue;
            for (int r = 0; r < 5; ++r)
                for (int c = 0; c < 3; ++c)
                    if (g[r * 3 + c] == '#') put(cx + static_cast<int>(k) * 4 + c, cy + kBox + 3 + r, ink);
        }
    }
    std::vector<plat::Rgb> colours(palette.colours.begin(), palette.colours.end());
    return plat::WritePng8(path.string(), sheet.data(), width, height, width, colours.data());
}

}  // namespace assets::art

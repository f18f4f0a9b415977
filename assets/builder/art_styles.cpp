/*
 * Keeps the table of painters by style name and the drawing helpers they share. Painters enter
 * themselves through RegisterStyle while the program starts up, and FindStyle looks them up
 * afterwards.
 */
#include "assets/builder/art_styles.h"

#include <cctype>
#include <map>

#include "assets/builder/art_fonts.h"

namespace assets::art {

namespace {
std::map<std::string, Style>& Styles() {
    // Created on first use, so registrations from other source files work whatever order their
    // constants are initialised in.
    static std::map<std::string, Style> styles;
    return styles;
}
}  // namespace

bool RegisterStyle(const char* name, PainterFn fn, bool opaque) {
    // Registering a name again replaces the earlier painter.
    Styles()[name] = Style{fn, opaque};
    return true;
}

const Style* FindStyle(const std::string& name) {
    const auto it = Styles().find(name);
    // Map entries do not move when others are added, so the pointer stays valid.
    return it == Styles().end() ? nullptr : &it->second;
}

Colour RampColour(const PaletteDesign& palette, const std::string& ramp) {
    if (ramp == "white") return kWhite;
    const plat::Rgb k = palette.ramps.at(static_cast<size_t>(palette.RampIndex(ramp))).key;
    return {k.r / 255.0f, k.g / 255.0f, k.b / 255.0f};
}

void DrawText5(Canvas& canvas, const std::string& text, int x, int y, Colour colour, int scale, bool small,
               int rowRepeat) {
    const int advance = (small ? 4 : 6) * scale;
    for (size_t i = 0; i < text.size(); ++i) {
        const char* g = small ? Glyph3x5(text[i]) : Glyph5x5(text[i]);
        // The small font falls back to the capital when it lacks a lower-case letter.
        if (g == nullptr) g = small ? Glyph3x5(static_cast<char>(std::toupper(text[i]))) : nullptr;
        if (g == nullptr) continue;
        const int w = small ? 3 : 5;
        int py = y;
        for (int row = 0; row < 5; ++row) {
            // rowRepeat stretches the font to seven rows by doubling its second and fourth rows.
            const int repeat = rowRepeat != 0 && (row == 1 || row == 3) ? 2 : 1;
            for (int k = 0; k < repeat; ++k) {
                for (int col = 0; col < w; ++col)
                    if (g[row * w + col] == '#')
                        for (int sy = 0; sy < scale; ++sy)
                            for (int sx = 0; sx < scale; ++sx)
                                canvas.Pixel(x + static_cast<int>(i) * advance + col * scale + sx, py + sy,
                                             colour);
                py += scale;
            }
        }
    }
}

void NeonStroke(Canvas& canvas, const Sdf& shape, Colour colour, float glowRadius, float core) {
    // The glow goes first because the opaque fill would otherwise be tinted by it; the core goes
    // last, on top.
    canvas.Glow(shape, Scale(colour, 0.55f), glowRadius, 0.8f);
    canvas.Fill(shape, colour);
    if (core > 0) {
        // Adding to the distance shrinks the shape: a stroke of half-width 0.7 with core 0.5
        // leaves an inner line of half-width 0.2.
        Sdf inner = [shape, core](float x, float y) { return shape(x, y) + core; };
        canvas.Fill(inner, Mix(colour, kWhite, 0.6f), 0.9f);
    }
}

}  // namespace assets::art

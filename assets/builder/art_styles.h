#pragma once
// Painters of the pattern generator, one per catalogue style. A painter draws one pattern of a
// catalogue entry (frame = number - first) onto a canvas of the entry's size.
#include <string>

#include "assets/builder/art_canvas.h"
#include "assets/builder/art_catalogue.h"

namespace assets::art {

struct PaintJob {
    const CatalogueEntry& entry;
    int number;     // pattern number
    int frame;      // number - entry.first
    int frames;     // entry.last - entry.first + 1
    Colour hue;     // the entry's ramp at full hue
    Colour accent;  // option accent=<ramp>, else the same hue
    const PaletteDesign& palette;
};

using PainterFn = void (*)(Canvas&, const PaintJob&);

struct Style {
    PainterFn paint = nullptr;
    bool opaque = false;  // pictures without a transparent key
};

// Returns true so that it can initialise a namespace-scope constant.
bool RegisterStyle(const char* name, PainterFn fn, bool opaque);
// Null when no painter has that name.
const Style* FindStyle(const std::string& name);

// Shared helpers of the painters.
Colour RampColour(const PaletteDesign& palette, const std::string& ramp);
inline constexpr Colour kWhite{1, 1, 1};
inline constexpr float kPi = 3.14159265f;
// Angle in radians of a game angle (256 steps per turn, 0 right, 64 down).
inline float GameAngle(float steps) {
    return steps * (2 * kPi / 256.0f);
}
// Draws text in the 5 × 5 font (or 3 × 5 with small) with its top-left corner at x, y; scale >= 1.
void DrawText5(Canvas& canvas, const std::string& text, int x, int y, Colour colour, int scale = 1,
               bool small = false, int rowRepeat = 0);
// A neon stroke: a soft additive glow, then the bright line itself with a white-hot core.
void NeonStroke(Canvas& canvas, const Sdf& shape, Colour colour, float glowRadius = 2.5f, float core = 0.5f);

}  // namespace assets::art

#define VUMI_STYLE_CAT2(a, b) a##b
#define VUMI_STYLE_CAT(a, b) VUMI_STYLE_CAT2(a, b)
#define VUMI_STYLE(name, fn, opaque)                                \
    static const bool VUMI_STYLE_CAT(g_styleRegistered, __LINE__) = \
        ::assets::art::RegisterStyle(name, fn, opaque)

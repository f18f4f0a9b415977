#pragma once
// The pixel fonts of the pattern generator: a 5 × 5 set covering printable ASCII and a 3 × 5 set of
// digits, capitals and the few marks the game's small text needs.
#include <string_view>

namespace assets::art {

// Rows of '#' (ink) and '.' (paper), top row first; null when the font has no such character.
const char* Glyph5x5(char c);
const char* Glyph3x5(char c);

// Width in pixels of a text set in the 5 × 5 font with one pixel between characters.
int TextWidth5(std::string_view text);

}  // namespace assets::art

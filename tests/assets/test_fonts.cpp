// The builder's pixel fonts: every character draws a picture of its own, so that no letter reads
// as another (a lower-case letter drawn as its capital, say).
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>

#include "assets/builder/art_fonts.h"

namespace {

TEST(Fonts, NoTwoCharactersOfAFontDrawTheSameRows) {
    struct Font {
        const char* name;
        const char* (*glyph)(char);
        size_t cells;  // columns × 5 rows
        size_t characters;
    };
    const Font fonts[] = {
        {"5 x 5", &assets::art::Glyph5x5, 25, 95},
        {"3 x 5", &assets::art::Glyph3x5, 15, 48},
    };
    for (const Font& font : fonts) {
        SCOPED_TRACE(font.name);
        std::map<std::string, char> drawnBy;
        for (int code = 0; code < 128; ++code) {
            const char c = static_cast<char>(code);
            const char* rows = font.glyph(c);
            if (rows == nullptr) continue;
            EXPECT_EQ(std::strlen(rows), font.cells) << "'" << c << "'";
            EXPECT_EQ(std::strspn(rows, ".#"), std::strlen(rows)) << "'" << c << "'";
            const auto [first, fresh] = drawnBy.emplace(rows, c);
            EXPECT_TRUE(fresh) << "'" << c << "' draws the rows of '" << first->second << "'";
        }
        EXPECT_EQ(drawnBy.size(), font.characters);
    }
}

}  // namespace

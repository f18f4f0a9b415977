// The palette design: complete, the display's fixed colours in place, shade ramps that only brighten.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "assets/builder/palette.h"
#include "tests/support/temp_files.h"

namespace {

// VUMI_SOURCE_DIR must be set, as a path cannot be built from a null pointer.
std::filesystem::path AssetsDir() {
    return std::filesystem::path(std::getenv("VUMI_SOURCE_DIR")) / "assets";
}

// Brightness in thousandths, kept whole so that no small step is rounded away: grey 10 gives
// 10000, and one more unit of blue adds 114.
int Luma(const plat::Rgb& c) {
    return 299 * c.r + 587 * c.g + 114 * c.b;
}

TEST(PaletteDesign, KeepsTheDisplaysFixedColoursAtBothEnds) {
    const assets::PaletteDesign p = assets::LoadPalette(AssetsDir());
    const struct {
        int index;
        plat::Rgb colour;
    } fixed[] = {{0, {0, 0, 0}},         {7, {192, 192, 192}}, {9, {166, 202, 240}},  {246, {255, 251, 240}},
                 {248, {128, 128, 128}}, {249, {255, 0, 0}},   {255, {255, 255, 255}}};
    for (const auto& f : fixed) {
        EXPECT_EQ(p.colours[f.index].r, f.colour.r) << f.index;
        EXPECT_EQ(p.colours[f.index].g, f.colour.g) << f.index;
        EXPECT_EQ(p.colours[f.index].b, f.colour.b) << f.index;
    }
}

TEST(PaletteDesign, RampsCoverTheArtRangeAndBrightenLevelByLevel) {
    const assets::PaletteDesign p = assets::LoadPalette(AssetsDir());
    int covered = 0;
    for (const assets::PaletteRamp& r : p.ramps) {
        EXPECT_GE(r.first, assets::kFirstArtColour) << r.name;
        EXPECT_LE(r.first + r.levels - 1, assets::kLastArtColour) << r.name;
        for (int i = 1; i < r.levels; ++i)
            EXPECT_GT(Luma(p.colours[r.first + i]), Luma(p.colours[r.first + i - 1]))
                << r.name << " level " << i;
        // Shade takes 0.0 to the darkest level and 1.0 to the brightest, both ends included.
        EXPECT_EQ(p.Shade(p.RampIndex(r.name), 0.0), r.first);
        EXPECT_EQ(p.Shade(p.RampIndex(r.name), 1.0), r.first + r.levels - 1);
        covered += r.levels;
    }
    // The sum alone would miss an overlap that hides a gap of the same size; it proves full cover
    // because an index set twice is refused on loading, as the next test holds.
    EXPECT_EQ(covered, assets::kLastArtColour - assets::kFirstArtColour + 1);
    const std::vector<uint8_t> bgrx = assets::PaletteToBgrx(p);
    ASSERT_EQ(bgrx.size(), 1024u);
    // Four bytes an entry, so fixed red, number 249, starts at byte 996 and its red channel is
    // byte 998.
    EXPECT_EQ(bgrx[4 * 249 + 2], 255);  // red sits third in each entry
    EXPECT_EQ(bgrx[4 * 249 + 0], 0);
}

TEST(PaletteDesign, RejectsDesignsThatLeaveGapsOrOverlap) {
    const vumi_test::TempFolder folder("vumi-palette");
    const std::filesystem::path& dir = folder.Path();
    // With an empty path the folder below would be made in the working directory.
    ASSERT_FALSE(dir.empty());
    std::filesystem::create_directories(dir / "palette");
    // The grey ramps span all 256 entries, so in the two-line designs only the second line can be
    // at fault.
    const char* broken[] = {
        "fixed 0 0 0 0\n",                            // most entries unset
        "ramp grey 0 256 10 10 10\nfixed 3 1 1 1\n",  // one index set twice
        "ramp grey 0 256 10 10 10\nbogus 1 2 3\n",    // unknown entry
        "ramp grey 0 256 10 10 300\n",                // channel out of range
    };
    for (const char* text : broken) {
        // The unnamed stream closes at the end of this statement, so the text is on disk before
        // LoadPalette reads it; each pass replaces the text of the one before.
        std::ofstream(dir / "palette" / "palette.txt") << text;
        EXPECT_THROW(assets::LoadPalette(dir), std::runtime_error) << text;
    }
}

}  // namespace

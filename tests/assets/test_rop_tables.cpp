// The blend tables the data builder wrote into rop/, judged against the screen palette.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "assets/builder/palette.h"
#include "tests/assets/test_sound_paths.h"

namespace {

std::vector<uint8_t> ReadRop(const std::string& name) {
    return assets_test::ReadGameFile(std::filesystem::path("rop") / name);
}

class RopTables : public ::testing::Test {
protected:
    void SetUp() override { palette_ = assets::LoadPalette(assets_test::SourceDir() / "assets"); }

    int Brightness(int index) const {
        const auto& c = palette_.colours[index];
        return c.r + c.g + c.b;
    }
    // Distance between two palette colours, channel by channel.
    int Distance(int a, int b) const {
        const auto &x = palette_.colours[a], &y = palette_.colours[b];
        return std::abs(x.r - y.r) + std::abs(x.g - y.g) + std::abs(x.b - y.b);
    }

    assets::PaletteDesign palette_;
};

TEST_F(RopTables, EveryFileTheGameNamesHoldsOneWholeTable) {
    std::vector<std::string> names;
    for (int p = 10; p <= 90; p += 10) names.push_back(std::to_string(p) + ".ROP");
    for (int p = 10; p <= 120; p += 10) names.push_back(std::to_string(p) + "A.ROP");
    for (const char* n : {"BLACK.ROP", "DARKGRAY.ROP", "LIGHTGRAY.ROP", "WHITE.ROP"}) names.push_back(n);
    ASSERT_EQ(names.size(), 25u);
    for (const auto& n : names) EXPECT_EQ(ReadRop(n).size(), 65536u) << n;
}

// Tables 0-8 (10 % ... 90 %) and 9-20 (10 % ... 120 % added) in the order a fade runs through them.
std::vector<std::vector<uint8_t>> FadeSteps(bool additive) {
    std::vector<std::vector<uint8_t>> tables;
    for (int p = 10; p <= (additive ? 120 : 90); p += 10)
        tables.push_back(ReadRop(std::to_string(p) + (additive ? "A.ROP" : ".ROP")));
    return tables;
}

// The tunnel and the stage pictures fade in over the cleared (black) screen: each step must
// be at least as bright as the one before, for every colour the art uses.
TEST_F(RopTables, FadesOverBlackNeverStepBack) {
    for (bool additive : {false, true}) {
        const auto tables = FadeSteps(additive);
        for (int s = assets::kFirstArtColour; s <= assets::kLastArtColour; ++s) {
            int previous = 0;
            for (size_t i = 0; i < tables.size(); ++i) {
                const int now = Brightness(tables[i][s * 256 + 0]);
                // 6 in the sum of three channels is below what the eye can tell apart.
                EXPECT_GE(now, previous - 6)
                    << (additive ? "additive" : "translucent") << " step " << i << " source " << s;
                previous = std::max(previous, now);
            }
        }
    }
}

// Over any other screen colour a fade moves from the target toward the source (translucent) or
// toward light (additive). The library's colour search only looks inside a box around its hint,
// so now and then a step lands on a neighbour of another hue; visible reversals stay rare.
TEST_F(RopTables, FadesOverColoursRarelyStepBackVisibly) {
    constexpr int kVisible = 48;  // about 16 in each channel
    for (bool additive : {false, true}) {
        const auto tables = FadeSteps(additive);
        int reversed = 0, pairs = 0;
        for (int s = assets::kFirstArtColour; s <= assets::kLastArtColour; ++s) {
            for (int d = assets::kFirstArtColour; d <= assets::kLastArtColour; ++d) {
                ++pairs;
                int best = additive ? Brightness(d) : -Distance(d, s);
                for (const auto& t : tables) {
                    const int now = additive ? Brightness(t[s * 256 + d]) : -Distance(t[s * 256 + d], s);
                    if (now < best - kVisible) {
                        ++reversed;
                        break;
                    }
                    best = std::max(best, now);
                }
            }
        }
        EXPECT_LT(reversed * 100, pairs) << (additive ? "additive" : "translucent") << ": " << reversed
                                         << " of " << pairs << " colour pairs step back visibly";
    }
}

// A picture faded in over black through 10A ... 90A ends close to its own colours.
TEST_F(RopTables, FadeInOverBlackReachesTheSourceColours) {
    const auto ninety = ReadRop("90A.ROP");
    for (int s = 10; s <= 245; ++s) EXPECT_LE(Distance(ninety[s * 256 + 0], s), 120) << "source " << s;
}

// The silhouettes ignore the screen: one colour per source, the light one never darker.
TEST_F(RopTables, SilhouettesDependOnTheSourceAlone) {
    const auto dark = ReadRop("DARKGRAY.ROP"), light = ReadRop("LIGHTGRAY.ROP");
    for (const auto* t : {&dark, &light})
        for (int s = 0; s < 256; ++s)
            for (int d = 1; d < 256; ++d) ASSERT_EQ((*t)[s * 256 + d], (*t)[s * 256]) << "source " << s;
    for (int s = 0; s < 256; ++s) EXPECT_GE(Brightness(light[s * 256]), Brightness(dark[s * 256])) << s;
}

}  // namespace

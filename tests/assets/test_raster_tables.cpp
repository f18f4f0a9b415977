// The six raster lookup tables the data builder wrote into data/.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/assets/test_sound_paths.h"

namespace {

struct Entry {
    int u, v;  // picture column and row
};

std::vector<uint8_t> ReadData(const std::string& name) {
    return assets_test::ReadGameFile(std::filesystem::path("data") / name);
}

Entry At(const std::vector<uint8_t>& bytes, int c, int r) {
    const size_t k = (static_cast<size_t>(r) * 240 + c) * 4;
    const uint32_t e =
        bytes[k] | bytes[k + 1] << 8 | bytes[k + 2] << 16 | static_cast<uint32_t>(bytes[k + 3]) << 24;
    return {static_cast<int16_t>(e & 0xFFFF), static_cast<int16_t>(e >> 16)};
}

// Distance between two picture coordinates on the wrapping 240-pixel picture.
int WrapDistance(int a, int b) {
    const int d = std::abs(a - b) % 240;
    return std::min(d, 240 - d);
}

struct TableCase {
    const char* name;
    int maxStep;         // largest jump between neighbouring screen pixels, in picture pixels
    double clearRadius;  // around the screen centre, where a tunnel may jump freely
};

class RasterTables : public ::testing::TestWithParam<TableCase> {};

// The game indexes the picture with these entries after adding its scroll offsets: each must
// name a pixel of the picture, and neighbouring screen pixels must show neighbouring picture
// pixels, or the background tears.
TEST_P(RasterTables, EveryEntryNamesAPicturePixelAndTheMapHasNoTears) {
    const auto& tc = GetParam();
    const auto bytes = ReadData(tc.name);
    ASSERT_EQ(bytes.size(), 230400u);
    for (int r = 0; r < 240; ++r) {
        for (int c = 0; c < 240; ++c) {
            const Entry e = At(bytes, c, r);
            ASSERT_TRUE(e.u >= 0 && e.u < 240 && e.v >= 0 && e.v < 240) << tc.name << " at " << c << "," << r;
            if (std::hypot(c - 119.5, r - 119.5) < tc.clearRadius) continue;
            for (const auto& [dc, dr] : {std::pair{1, 0}, std::pair{0, 1}}) {
                if (c + dc >= 240 || r + dr >= 240) continue;
                const Entry n = At(bytes, c + dc, r + dr);
                EXPECT_LE(std::max(WrapDistance(e.u, n.u), WrapDistance(e.v, n.v)), tc.maxStep)
                    << tc.name << " between " << c << "," << r << " and " << c + dc << "," << r + dr;
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(All, RasterTables,
                         ::testing::Values(TableCase{"PCT.dat", 12, 40.0}, TableCase{"up.dat", 10, 0.0},
                                           TableCase{"rasterX.dat", 2, 0.0}, TableCase{"rasterY.dat", 2, 0.0},
                                           TableCase{"rasterXX.dat", 3, 0.0}, TableCase{"rt-lb.dat", 1, 0.0}),
                         [](const auto& info) {
                             std::string n = info.param.name;
                             n.erase(n.find('.'));
                             std::replace(n.begin(), n.end(), '-', '_');
                             return n;
                         });

// The tunnel turns the picture's rows into depth: further in (nearer the centre) shows rows
// further along, so a vertical scroll flies through it; its columns go round the wall once.
TEST(RasterTunnel, RowsRunAlongTheDepthAndColumnsRoundTheWall) {
    const auto bytes = ReadData("PCT.dat");
    ASSERT_EQ(bytes.size(), 230400u);
    // Along the ray to the right of the centre the column stays; round a ring it covers 0-239.
    const int rayColumn = At(bytes, 200, 120).u;
    for (int c = 170; c < 240; ++c) EXPECT_LE(WrapDistance(At(bytes, c, 120).u, rayColumn), 1) << c;
    std::vector<bool> seen(240);
    for (int a = 0; a < 720; ++a) {
        const double t = a * 3.14159265358979 / 360;
        seen[At(bytes, 120 + static_cast<int>(100 * std::cos(t)), 120 + static_cast<int>(100 * std::sin(t)))
                 .u] = true;
    }
    int covered = 0;
    for (bool s : seen) covered += s;
    EXPECT_GT(covered, 200);
}

}  // namespace

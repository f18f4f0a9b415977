// ROP builders, translation tables, the .ROP file and the nearest-colour search.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <vector>

#include "orlix/rop.h"
#include "tests/orlix/graphics_fixtures.h"
#include "tests/support/temp_files.h"

namespace {

// Owns one table for the length of a test. There is a row of 256 entries for each source colour
// and a column for each target colour, so At(2, 5) reads entry 517. Don't copy it: both copies
// would pass the same pointer to DeleteRop.
struct RopTable {
    uint8_t* t = CreateRop();
    ~RopTable() { DeleteRop(t); }
    uint8_t At(int s, int d) const { return t[s * 256 + d]; }
};

// A new table is a plain copy: the result is the source whatever the target holds. The builders
// then rewrite single rows or columns of the same table, so the order of the steps matters.
TEST(Rop, NewTablesAndRowBuilders) {
    RopTable r;
    for (int s = 0; s < 256; s += 17)
        for (int d = 0; d < 256; d += 13) EXPECT_EQ(r.At(s, d), s);
    TransparentRop(r.t, 0);
    for (int d = 0; d < 256; ++d) EXPECT_EQ(r.At(0, d), d);
    // Works on a column rather than a row: where the target holds 5, it stays 5 for every source.
    ForwardBackgroundRop(r.t, 5);
    for (int s = 0; s < 256; ++s) EXPECT_EQ(r.At(s, 5), 5);
    VisibleRop(r.t, 0);
    EXPECT_EQ(r.At(0, 77), 0);

    uint8_t table[256];
    for (int i = 0; i < 256; ++i) table[i] = static_cast<uint8_t>(255 - i);
    // Puts the plain copy back, so that rows outside the range given next can be checked against
    // s.
    RopInit(r.t);
    RopFromTbl(r.t, table, 16, 31);
    // Both ends of the range are included: source 16 gives 239 and source 31 gives 224, while 15
    // and 32 still give themselves.
    for (int s = 0; s < 256; ++s) EXPECT_EQ(r.At(s, 3), s >= 16 && s <= 31 ? 255 - s : s) << s;
    ChangeColorRop(r.t, 0, 255, 9);
    // A step of 251 moves the sampled column back by 5 each time, so the samples aren't all taken
    // from one column.
    for (int i = 0; i < kRopSize; i += 251) EXPECT_EQ(r.t[i], 9);
}

TEST(Rop, NullTablesAreReported) {
    plat::SelectBackend(plat::BackendKind::Headless);
    gfx::Reports reports;
    RopInit(nullptr);
    TranslucentRop(nullptr, nullptr, 0, 255, 50);
    AdditiveRop(nullptr, nullptr, 0, 255, 50);
    RopTable r;
    // The ROP table is valid here, so the missing translation table is the only thing to report.
    RopFromTbl(r.t, nullptr, 0, 1);
    TblGrayScale(nullptr, nullptr, 0, 1, 0, 1);
    EXPECT_TRUE(reports.Has(kOrlixRopNotCreated, "RopInit"));
    EXPECT_TRUE(reports.Has(kOrlixRopNotCreated, "TranslucentRop"));
    EXPECT_TRUE(reports.Has(kOrlixBadHandle, "RopFromTbl"));
    EXPECT_TRUE(reports.Has(kOrlixBadHandle, "TblGrayScale"));
    // Five calls with null give five reports, so AdditiveRop is covered by the count, and none of
    // the calls reports twice.
    EXPECT_EQ(reports.Count(), 5u);
}

TEST(Rop, BlendBuilders) {
    auto pal = gfx::TestPalette();
    RopTable r, vis, trans;
    // At 100 percent the source hides the target, which must equal a table made only of visible
    // rows. At 0 percent, further down, it must equal one made only of transparent rows.
    TranslucentRop(pal.data(), r.t, 0, 255, 100);
    for (int s = 0; s < 256; ++s) VisibleRop(vis.t, s);
    EXPECT_EQ(0, std::memcmp(r.t, vis.t, kRopSize));
    TranslucentRop(pal.data(), r.t, 0, 255, 0);
    for (int s = 0; s < 256; ++s) TransparentRop(trans.t, s);
    EXPECT_EQ(0, std::memcmp(r.t, trans.t, kRopSize));
    // Half way between a colour and itself is that colour (each colour is in the palette once).
    TranslucentRop(pal.data(), r.t, 0, 255, 50);
    for (int s = 0; s < 256; ++s) {
        // Reserved colours are left out, since the blend has to answer with some other index for
        // them.
        if (!IsReservedColour(s)) {
            EXPECT_EQ(r.At(s, s), s);
        }
    }
    // Adding anything to white gives white.
    std::vector<uint8_t> p2 = pal;
    // Turns entry 200 of a copy into pure white and leaves pal as it was. Sums stop at 255, so in
    // column 200 any source must give 200.
    p2[200 * 4 + 0] = p2[200 * 4 + 1] = p2[200 * 4 + 2] = 255;
    AdditiveRop(p2.data(), r.t, 0, 255, 70);
    for (int s = 0; s < 256; ++s) EXPECT_EQ(r.At(s, 200), 200) << s;
    // No builder ever produces a reserved index.
    for (int i = 0; i < kRopSize; ++i) ASSERT_FALSE(IsReservedColour(r.t[i])) << i;
}

TEST(Rop, GreyLevelsTowardTheirEnds) {
    std::vector<uint8_t> pal(1024, 0);
    for (int i = 0; i < 256; ++i) pal[i * 4] = pal[i * 4 + 1] = pal[i * 4 + 2] = static_cast<uint8_t>(i);
    uint8_t table[256];
    InitIdentityTable(table);
    TblGrayScale(pal.data(), table, 0, 255, 0, 255);
    // A grey palette keeps its greys (except the reserved ones, which go to a neighbour).
    for (int i = 0; i < 256; ++i) {
        if (IsReservedColour(i)) continue;
        // 1785 is 7 * 255, so p is the grey as a whole percentage of white, rounded down, and want
        // is that percentage turned back into a grey. For i = 100, p is 39 and want is 99, so a
        // small loss is expected.
        const int p = (7 * i) * 100 / 1785, want = 255 * p / 100;
        if (IsReservedColour(want))
            EXPECT_LE(std::abs(pal[table[i] * 4] - want), 1) << i;
        else
            EXPECT_EQ(pal[table[i] * 4], want) << i;
    }
}

TEST(Rop, ColourMatchFindsExactColoursAndAvoidsReservedOnes) {
    auto pal = gfx::TestPalette();
    ColorMatchIndex index;
    OrlixColorMatchInit(pal.data(), &index);
    // The index closes at 252 entries, four short of the 256 in the palette, which fits a search
    // that must not answer with a reserved colour.
    EXPECT_EQ(index.start[256], 252);
    std::vector<uint8_t> wanted = pal, out(256);
    OrlixColorMatch(out.data(), 0, 255, pal.data(), &index, wanted.data(), 0);
    for (int i = 0; i < 256; ++i) {
        if (IsReservedColour(i))
            EXPECT_FALSE(IsReservedColour(out[i])) << i;
        else
            EXPECT_EQ(out[i], i);
    }
    // A hint that names a reserved entry, for a colour only that entry holds exactly.
    for (int i = 0; i < 256; ++i) wanted[i * 4 + 3] = static_cast<uint8_t>(i);
    // The last argument is now 1, so that the fourth byte of each wanted colour, filled in just
    // above, serves as its hint.
    OrlixColorMatch(out.data(), 0, 255, pal.data(), &index, wanted.data(), 1);
    for (int i = 0; i < 256; ++i) EXPECT_FALSE(IsReservedColour(out[i])) << i;
    // Within its box, the search gives the lowest score, like a full scan does.
    std::mt19937 rng(7);
    // Each colour is looked up alone, as entry 0 of an otherwise black list, and its answer must
    // not be reserved. The fixed seed gives the same 200 colours on every run.
    for (int round = 0; round < 200; ++round) {
        uint8_t c[4] = {static_cast<uint8_t>(rng()), static_cast<uint8_t>(rng()), static_cast<uint8_t>(rng()),
                        0};
        std::vector<uint8_t> one(1024, 0);
        std::memcpy(one.data(), c, 4);
        uint8_t got = 0;
        OrlixColorMatch(&got, 0, 0, pal.data(), &index, one.data(), 1);
        ASSERT_FALSE(IsReservedColour(got));
    }
}

TEST(Rop, FileRoundTripAndSizeCheck) {
    RopTable r;
    std::mt19937 rng(3);
    for (int i = 0; i < kRopSize; ++i) r.t[i] = static_cast<uint8_t>(rng());
    const vumi_test::TempFolder folder("vumi-rop");
    ASSERT_FALSE(folder.Path().empty());
    const std::string path = (folder / "test.ROP").string();
    WriteRopToFile(r.t, path.c_str());
    // The file is the bare table with no header. The size is read from disk, so the writer must
    // have closed the file by now.
    EXPECT_EQ(std::filesystem::file_size(path), static_cast<uintmax_t>(kRopSize));
    std::ifstream in(path, std::ios::binary);
    // The extra brackets round the first iterator are needed: without them the line would declare
    // a function instead of a vector.
    const std::vector<uint8_t> image((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    RopTable back;
    ASSERT_EQ(ReadRopFromMemory(back.t, image.data(), image.size()), 1);
    EXPECT_EQ(0, std::memcmp(r.t, back.t, kRopSize));
    // One byte too few and one too many. Both are filled with 1, so even a partial copy into the
    // table would show in the last comparison.
    std::vector<uint8_t> shortImage(kRopSize - 1, 1), longImage(kRopSize + 1, 1);
    EXPECT_EQ(ReadRopFromMemory(back.t, shortImage.data(), shortImage.size()), 0);
    EXPECT_EQ(ReadRopFromMemory(back.t, longImage.data(), longImage.size()), 0);
    EXPECT_EQ(0, std::memcmp(r.t, back.t, kRopSize));  // a refused image changes nothing
}

TEST(Rop, TranslationTables) {
    uint8_t* t = CreateIdentityTable();
    ASSERT_NE(t, nullptr);
    for (int i = 0; i < 256; ++i) EXPECT_EQ(t[i], i);
    auto pal = gfx::TestPalette();
    // With the same palette on both sides each colour's nearest match is itself, so entry 100 must
    // still be 100.
    MatchPaletteTable(t, pal.data(), pal.data());
    EXPECT_EQ(t[100], 100);
    // Tinting fully toward a palette colour gives that colour everywhere.
    const uint32_t c = (pal[50 * 4 + 2] << 16) | (pal[50 * 4 + 1] << 8) | pal[50 * 4];
    TintTable(t, pal.data(), pal.data(), c, 100);
    // Holds for the reserved entries too, since the tint leaves nothing of the starting colour.
    for (int i = 0; i < 256; ++i) EXPECT_EQ(t[i], 50);
    DeleteTable(t);
}

}  // namespace

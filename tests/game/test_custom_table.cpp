#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "game/services/custom_table.h"
#include "platform/backend.h"
#include "tests/support/temp_files.h"

namespace {

namespace fs = std::filesystem;

int32_t Identity(int k) {
    return (k / 240) * 65536 + k % 240;
}

// A table file of `entries` little-endian words, entry k holding value(k).
void WriteTable(const fs::path& path, int entries, int32_t (*value)(int)) {
    std::ofstream out(path, std::ios::binary);
    for (int k = 0; k < entries; ++k) {
        const uint32_t v = static_cast<uint32_t>(value(k));
        const char b[4] = {static_cast<char>(v), static_cast<char>(v >> 8), static_cast<char>(v >> 16),
                           static_cast<char>(v >> 24)};
        out.write(b, 4);
    }
}

class RasterTables : public ::testing::Test {
protected:
    void SetUp() override {
        plat::SelectBackend(plat::BackendKind::Headless);
        dir = folder.Path();
        ASSERT_FALSE(dir.empty());
        fs::create_directories(dir / "data");
        previous = fs::current_path();
        fs::current_path(dir);
    }
    void TearDown() override { fs::current_path(previous); }
    const vumi_test::TempFolder folder{"vumi-tables"};
    fs::path dir, previous;
};

TEST_F(RasterTables, FilesFillTheirTablesInOrderAndAMissingOneKeepsTheIdentity) {
    const char* names[] = {"PCT.dat", "up.dat", "rasterX.dat", "rasterY.dat", "rasterXX.dat", "rt-lb.dat"};
    for (int n = 0; n < 6; ++n) {
        if (n == 3) continue;  // table 3 is missing
        // Table 1's file is longer than a table; table 4's holds negative entries.
        const int entries = n == 1 ? 57600 + 100 : 57600;
        WriteTable(
            dir / "data" / names[n], entries,
            n == 4 ? +[](int k) { return -k; } : +[](int k) { return k * 3 + 1; });
    }
    VumiCustomTable t;
    for (int n = 0; n < 6; ++n) EXPECT_EQ(t.loaded[n], n != 3) << n;
    EXPECT_EQ(t.GetTable(0)[0], 1);
    EXPECT_EQ(t.GetTable(0)[57599], 57599 * 3 + 1);
    EXPECT_EQ(t.GetTable(1)[57599], 57599 * 3 + 1);
    EXPECT_EQ(t.GetTable(4)[1000], -1000);
    for (int k : {0, 239, 240, 57599}) EXPECT_EQ(t.GetTable(3)[k], Identity(k));
}

TEST_F(RasterTables, ShortFilesKeepTheIdentityBehindWhatTheyHold) {
    WriteTable(
        dir / "data" / "up.dat", 10, +[](int) { return 7; });
    std::ofstream(dir / "data" / "PCT.dat", std::ios::binary) << "abcdef";  // one word and a half
    VumiCustomTable t;
    EXPECT_TRUE(t.loaded[1]);
    EXPECT_EQ(t.GetTable(1)[9], 7);
    EXPECT_EQ(t.GetTable(1)[10], Identity(10));
    EXPECT_TRUE(t.loaded[0]);
    EXPECT_EQ(t.GetTable(0)[0], 'a' | 'b' << 8 | 'c' << 16 | 'd' << 24);
    EXPECT_EQ(t.GetTable(0)[1], Identity(1));
    EXPECT_FALSE(t.loaded[5]);
    EXPECT_FALSE(t.LoadTable(6, "\\data\\up.dat"));
    EXPECT_TRUE(t.LoadTable(5, "\\data\\up.dat"));  // the separators of the names are the game's own
    EXPECT_EQ(t.GetTable(5)[0], 7);
}

// The draw chooses its loop by these kinds, and the loops for the narrower kinds read without
// range tests: a row must never be called narrower than its entries are.
TEST_F(RasterTables, RowKindsFollowWhereTheEntriesLieAndAnEdit) {
    using Kind = VumiCustomTable::RowKind;
    auto at = [](int32_t u, int32_t v) { return v * 65536 + u; };
    struct Case {
        const char* name;
        int32_t (*entry)(int col);
        Kind kind;
    };
    const Case cases[] = {
        {"identity", [](int col) { return 7 * 65536 + col; }, Kind::Straight},
        {"consecutive round the edge", [](int col) { return 7 * 65536 + (col + 200) % 240; }, Kind::Straight},
        {"mirrored", [](int col) { return 7 * 65536 + 239 - col; }, Kind::OneRow},
        {"straight but for the last", [](int col) { return 7 * 65536 + (col == 239 ? 0 : col); },
         Kind::OneRow},
        {"two rows", [](int col) { return (col & 1) * 65536 + col; }, Kind::Inside},
        {"one row past the picture", [](int col) { return 240 * 65536 + col; }, Kind::Anywhere},
        {"a column of 240", [](int col) { return 7 * 65536 + (col == 100 ? 240 : col); }, Kind::Anywhere},
        {"a column of -1", [](int col) { return 7 * 65536 + (col == 239 ? 0xFFFF : col); }, Kind::Anywhere},
        {"a row of -1", [](int col) { return col == 5 ? -65536 + col : 3 * 65536 + col; }, Kind::Anywhere},
    };
    VumiCustomTable t;
    const int n = static_cast<int>(std::size(cases));
    for (int row = 0; row < n; ++row)
        for (int col = 0; col < 240; ++col) t.EditTable(2)[row * 240 + col] = cases[row].entry(col);
    const VumiCustomTable::RowKind* kinds = t.RowKinds(2);
    for (int row = 0; row < n; ++row) EXPECT_EQ(kinds[row], cases[row].kind) << cases[row].name;
    EXPECT_EQ(kinds[n], Kind::Straight);  // the identity rows behind them

    // An edit after the kinds were asked for is seen at the next asking; a load too.
    t.EditTable(2)[n * 240 + 3] = at(3, 239);
    EXPECT_EQ(t.RowKinds(2)[n], Kind::Inside);
    WriteTable(
        dir / "data" / "up.dat", 240, +[](int col) { return 0x7FFF0000 + col; });
    EXPECT_EQ(t.RowKinds(1)[0], Kind::Straight);
    ASSERT_TRUE(t.LoadTable(1, "\\data\\up.dat"));
    EXPECT_EQ(t.RowKinds(1)[0], Kind::Anywhere);
    EXPECT_EQ(t.RowKinds(1)[1], Kind::Straight);
}

}  // namespace

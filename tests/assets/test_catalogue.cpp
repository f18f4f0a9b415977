// The pattern catalogue: the shipped tables load, and a table that gives one number two pictures is refused.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "assets/builder/art_catalogue.h"
#include "tests/support/temp_files.h"

namespace {

using assets::art::LoadCatalogue;

TEST(PatternCatalogue, ShippedTablesLoadWithinTheirArchives) {
    const auto archives = LoadCatalogue(std::filesystem::path(std::getenv("VUMI_SOURCE_DIR")) / "assets");
    ASSERT_EQ(archives.size(), 10u);
    for (const auto& a : archives) {
        EXPECT_FALSE(a.entries.empty()) << a.file;
        for (const auto& e : a.entries) {
            EXPECT_GE(e.first, a.first) << a.file << " line " << e.line;
            // The last number is inclusive, so it must stay below first + count: an archive at 100
            // with 10 patterns ends at 109.
            EXPECT_LT(e.last, a.first + a.count) << a.file << " line " << e.line;
            EXPECT_FALSE(e.what.empty())
                << a.file << " line " << e.line << " says nothing about what it shows";
        }
    }
}

// Builds a small catalogue in a temporary folder: one archive, x.dar, owning the numbers 100 to
// 109, whose table each test supplies through Table.
class BrokenCatalogue : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(dir_.empty());
        std::filesystem::create_directories(dir_ / "patterns");
        std::ofstream(dir_ / "patterns" / "archives.tsv") << "x.dar\t100\t10\tx.tsv\n";
    }
    // Replaces the table before it; the temporary stream closes at the end of the statement, so
    // the text is on disk before LoadCatalogue reads it.
    void Table(const char* text) { std::ofstream(dir_ / "patterns" / "x.tsv") << text; }
    // Declared before dir_, which refers into it: members are initialised in declaration order.
    const vumi_test::TempFolder folder_{"vumi-catalogue"};
    const std::filesystem::path& dir_ = folder_.Path();
};

TEST_F(BrokenCatalogue, RefusesOverlapsStrayNumbersAndBadFields) {
    // Each table breaks one rule. The third, for example, runs to 110, one past the archive's last
    // number.
    const char* tables[] = {
        "100\t104\t8x8\tfiller\tgrey\t-\ta\n103\t-\t8x8\tfiller\tgrey\t-\tb\n",  // 103 listed twice
        "99\t-\t8x8\tfiller\tgrey\t-\tbefore the archive\n",
        "105\t110\t8x8\tfiller\tgrey\t-\tpast its end\n",
        "100\t-\t8by8\tfiller\tgrey\t-\tsize\n",
        "100\t-\t0x8\tfiller\tgrey\t-\tempty size\n",
        "100\t-\t8x8\tfiller\tgrey\tnoequals\toption\n",
        "100\t-\t8x8\tfiller\n",
        "100\t-\t8x8\tfiller\tgrey\t-\tbad name\tPatA\n",
        "100\t-\t8x8\tfiller\tgrey\t-\tlower case after kPat\tkPatbody\n",
        "100\t-\t8x8\tfiller\tgrey\t-\tsign in a name\tkPatA-B\n",
        "100\t-\t8x8\tfiller\tgrey\t-\ta\tkPatA\n101\t-\t8x8\tfiller\tgrey\t-\tb\tkPatA\n",  // one name twice
    };
    for (const char* t : tables) {
        Table(t);
        EXPECT_THROW(LoadCatalogue(dir_), std::runtime_error) << t;
    }
    // A valid table loads from the same folder, which shows that the refusals above come from the
    // tables and not from the setup.
    Table(
        "100\t101\t8x8\tfiller\tgrey\ttext=A|B;scale=2\tfine\tkPatFine2\n102\t-\t8x8\tfiller\tgrey\t-"
        "\tunnamed\t-\n");
    const auto archives = LoadCatalogue(dir_);
    ASSERT_EQ(archives.at(0).entries.size(), 2u);
    const auto& e = archives[0].entries[0];
    EXPECT_EQ(e.name, "kPatFine2");
    EXPECT_EQ(e.what, "fine");
    // A "-" in the name column reads as no name.
    EXPECT_EQ(archives[0].entries[1].name, "");
    EXPECT_EQ(archives[0].table, "x.tsv");
    EXPECT_EQ(e.ListItem("text", 1), "B");
    EXPECT_EQ(e.ListItem("text", 5), "B");  // a short list repeats its last item
    // The 1 passed in differs from the table's 2, so the result shows that the option was read.
    EXPECT_EQ(e.Number("scale", 1), 2.0f);
}

}  // namespace

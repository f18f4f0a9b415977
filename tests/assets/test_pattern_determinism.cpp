// The pattern generator writes the same bytes on every run, and its contact sheets only where the
// command names a folder for them.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/files.h"
#include "tests/support/temp_files.h"

#ifndef VUMI_CONTACT_DIR
#define VUMI_CONTACT_DIR ""
#endif

namespace {

namespace fs = std::filesystem;

// Runs the builder's pattern step into `root`/game, with `options` before its folders.
void Build(const fs::path& root, const std::string& options = "") {
    const auto assets = fs::path(std::getenv("VUMI_SOURCE_DIR")) / "assets";
    const std::string command = std::string("\"") + VUMI_ASSET_BUILDER + "\" " + options + " \"" +
                                assets.string() + "\" \"" + (root / "game").string() +
                                "\" 10-patterns > /dev/null";
    EXPECT_EQ(std::system(command.c_str()), 0) << command;
}

// How many files of `folder` there are, each found in `other` with the same bytes.
int SameFiles(const fs::path& folder, const fs::path& other) {
    int files = 0;
    for (const auto& entry : fs::directory_iterator(folder)) {
        const auto there = other / entry.path().filename();
        EXPECT_TRUE(fs::exists(there)) << there;
        EXPECT_EQ(vumi_test::ReadBytes(entry.path()), vumi_test::ReadBytes(there)) << entry.path().filename();
        ++files;
    }
    return files;
}

// A run without a folder for the sheets writes into its game folder alone; one with it also writes
// the sheets there. Both write the same archives, and the second the sheets the tree's build wrote.
TEST(PatternGenerator, TwoRunsWriteIdenticalArchivesAndTheSheetsOnlyWhereNamed) {
    ASSERT_STRNE(VUMI_CONTACT_DIR, "") << "the suite needs the build's contact sheet folder";
    const vumi_test::TempFolder first("vumi-patterns"), second("vumi-patterns");
    ASSERT_FALSE(first.Path().empty() || second.Path().empty());
    const fs::path& a = first.Path();
    const fs::path& b = second.Path();
    Build(a);
    Build(b, "--contact-sheets \"" + (b / "sheets").string() + "\"");
    EXPECT_EQ(vumi_test::FolderNames(a), std::vector<std::string>{"game"});
    EXPECT_EQ(vumi_test::FolderNames(a / "game"), std::vector<std::string>{"bmp"});
    EXPECT_EQ(vumi_test::FolderNames(b), (std::vector<std::string>{"game", "sheets"}));
    EXPECT_EQ(SameFiles(a / "game" / "bmp", b / "game" / "bmp"), 10);
    EXPECT_EQ(SameFiles(b / "sheets", VUMI_CONTACT_DIR), 10);
}

}  // namespace

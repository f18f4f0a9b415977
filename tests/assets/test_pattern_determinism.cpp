// The pattern generator writes the same bytes on every run.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/files.h"
#include "tests/support/temp_files.h"

namespace {

// Runs the builder's pattern step into `root` (its game folder and contact sheets).
void Build(const std::filesystem::path& root) {
    const auto game = root / "game";
    const auto assets = std::filesystem::path(std::getenv("VUMI_SOURCE_DIR")) / "assets";
    const std::string command = std::string("\"") + VUMI_ASSET_BUILDER + "\" \"" + assets.string() + "\" \"" +
                                game.string() + "\" 10-patterns > /dev/null";
    EXPECT_EQ(std::system(command.c_str()), 0) << command;
}

TEST(PatternGenerator, TwoRunsWriteIdenticalArchivesAndSheets) {
    const vumi_test::TempFolder first("vumi-patterns"), second("vumi-patterns");
    ASSERT_FALSE(first.Path().empty() || second.Path().empty());
    const std::filesystem::path& a = first.Path();
    const std::filesystem::path& b = second.Path();
    Build(a);
    Build(b);
    int files = 0;
    for (const auto& sub : {std::filesystem::path("game") / "bmp", std::filesystem::path("contact")}) {
        for (const auto& entry : std::filesystem::directory_iterator(a / sub)) {
            const auto other = b / sub / entry.path().filename();
            ASSERT_TRUE(std::filesystem::exists(other)) << other;
            EXPECT_EQ(vumi_test::ReadBytes(entry.path()), vumi_test::ReadBytes(other))
                << entry.path().filename();
            ++files;
        }
    }
    EXPECT_EQ(files, 20);  // ten archives and their ten contact sheets
}

}  // namespace

// The pattern generator writes the same bytes on every run.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tests/support/files.h"

namespace {

std::filesystem::path Build(const std::string& name) {
    // The process id keeps runs of several build trees at once out of each other's folders.
    const auto root =
        std::filesystem::temp_directory_path() / ("vumi_patterns_" + std::to_string(getpid()) + "_" + name);
    std::filesystem::remove_all(root);
    const auto game = root / "game";
    const auto assets = std::filesystem::path(std::getenv("VUMI_SOURCE_DIR")) / "assets";
    const std::string command = std::string("\"") + VUMI_ASSET_BUILDER + "\" \"" + assets.string() + "\" \"" +
                                game.string() + "\" 10-patterns > /dev/null";
    EXPECT_EQ(std::system(command.c_str()), 0) << command;
    return root;
}

TEST(PatternGenerator, TwoRunsWriteIdenticalArchivesAndSheets) {
    const auto a = Build("a"), b = Build("b");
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
    std::filesystem::remove_all(a);
    std::filesystem::remove_all(b);
}

}  // namespace

// The blend tables, raster tables, sounds and music come out the same on every build.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/assets/test_sound_paths.h"
#include "tests/support/files.h"
#include "tests/support/temp_files.h"

#ifndef VUMI_ASSET_BUILDER
#define VUMI_ASSET_BUILDER ""
#endif

namespace {

namespace fs = std::filesystem;

// Runs four builder steps into a scratch folder, then checks each file they wrote byte for byte
// against its namesake in the game directory.
TEST(SoundAndTableRebuild, ASecondBuildWritesTheSameBytes) {
    ASSERT_STRNE(VUMI_ASSET_BUILDER, "") << "the suite needs the builder's path";
    const vumi_test::TempFolder folder("vumi-sound-rebuild");
    ASSERT_FALSE(folder.Path().empty());
    const fs::path out = folder / "game";
    // The inner quotes keep a path with spaces as one argument; only standard output is dropped,
    // so the builder's error messages still show.
    const std::string command = std::string("\"") + VUMI_ASSET_BUILDER + "\" \"" +
                                (assets_test::SourceDir() / "assets").string() + "\" \"" + out.string() +
                                "\" 30-rop 40-raster 50-sound 60-music > /dev/null";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    int compared = 0;
    for (const char* folder : {"rop", "data", "se", "bgm"}) {
        for (const auto& entry : fs::directory_iterator(out / folder)) {
            const fs::path relative = fs::path(folder) / entry.path().filename();
            // Comparing inside EXPECT_TRUE makes a mismatch print the file's name instead of both
            // byte vectors.
            EXPECT_TRUE(vumi_test::ReadBytes(entry.path()) == assets_test::ReadGameFile(relative))
                << relative << " differs";
            ++compared;
        }
    }
    // The loop visits only what the new build wrote, so this total of 82 catches a file it left
    // out.
    EXPECT_EQ(compared, 25 + 6 + 23 + 28);
    fs::remove_all(out);
}

}  // namespace

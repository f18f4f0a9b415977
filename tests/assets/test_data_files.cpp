// The build writes the game folder through one step per generator, each naming the files it
// writes: a file the player removed comes back with the next build, while Config.inf and an
// existing data/score.dat are the player's and stay as they are.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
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

// The list's lines, generator and file, comments left out.
std::vector<std::pair<std::string, std::string>> Listed() {
    std::vector<std::pair<std::string, std::string>> listed;
    std::istringstream lines(vumi_test::ReadFile(assets_test::SourceDir() / "assets" / "data_files.txt"));
    for (std::string line; std::getline(lines, line);) {
        if (line.empty() || line[0] == '#') continue;
        const size_t space = line.find(' ');
        listed.emplace_back(line.substr(0, space), line.substr(space + 1));
    }
    return listed;
}

// Runs `command` with its output kept; its exit status, or -1.
int RunCommand(const std::string& command, const fs::path& log, std::string* said) {
    const int status = std::system((command + " > \"" + log.string() + "\" 2>&1").c_str());
    *said = vumi_test::ReadFile(log);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The list names every file the builder writes into the game folder but the scores: a file left out
// would not come back when it goes, and a file named but not written would build again and again.
TEST(DataFiles, TheListNamesEveryFileTheBuilderWrites) {
    std::set<std::string> listed, written;
    for (const auto& [generator, file] : Listed()) listed.insert(file);
    const fs::path game = assets_test::GameDir();
    for (const char* folder : {"bmp", "rop", "se", "bgm", "data"}) {
        ASSERT_TRUE(fs::is_directory(game / folder)) << game / folder;
        for (const auto& entry : fs::directory_iterator(game / folder))
            if (entry.is_regular_file())
                written.insert(std::string(folder) + "/" + entry.path().filename().string());
    }
    written.erase("data/score.dat");
    EXPECT_EQ(listed, written);
}

// A built folder loses three of its files; one build brings them back, byte for byte, and leaves the
// player's settings and scores as they were. Removed, the scores come back as the default ranking.
// The music's step is left out of this tree: rendering it is most of the builder's time.
TEST(DataFiles, ABuildWritesAgainWhatIsMissingAndKeepsThePlayersFiles) {
    ASSERT_STRNE(VUMI_ASSET_BUILDER, "") << "the suite needs the builder's path";
    const vumi_test::TempFolder folder("vumi-data-files");
    ASSERT_FALSE(folder.Path().empty());
    const fs::path tree = folder / "tree", build = folder / "build", game = folder / "game";
    fs::create_directories(tree);
    {
        std::ofstream list(tree / "data_files.txt");
        for (const auto& [generator, file] : Listed())
            if (generator != "60-music") list << generator << " " << file << "\n";
        const fs::path source = assets_test::SourceDir();
        std::ofstream(tree / "CMakeLists.txt")
            << "cmake_minimum_required(VERSION 3.25)\nproject(data NONE)\n"
            << "add_executable(vumi-assets IMPORTED)\n"
            << "set_target_properties(vumi-assets PROPERTIES IMPORTED_LOCATION \"" << VUMI_ASSET_BUILDER
            << "\")\n"
            << "include(\"" << (source / "assets" / "data_rules.cmake").string() << "\")\n"
            << "vumi_game_data(TARGET game-data BUILDER vumi-assets LIST \""
            << (tree / "data_files.txt").string() << "\" SOURCES \"" << (source / "assets").string()
            << "\" GAME \"" << game.string() << "\")\n";
    }
    const fs::path log = folder / "log.txt";
    std::string said;
    ASSERT_EQ(
        RunCommand("cmake -S \"" + tree.string() + "\" -B \"" + build.string() + "\" -G Ninja", log, &said),
        0)
        << said;
    const std::string buildCommand = "cmake --build \"" + build.string() + "\"";
    ASSERT_EQ(RunCommand(buildCommand, log, &said), 0) << said;

    const char* const removed[] = {"data/Stage0.ves", "bmp/vumi_title.dar", "rop/10.ROP"};
    std::vector<std::string> built;
    for (const char* name : removed) {
        built.push_back(vumi_test::ReadFile(game / name));
        ASSERT_FALSE(built.back().empty()) << name;
        fs::remove(game / name);
    }
    const std::string settings = "DIFFICULT=2\nSCREENMODE=0\nUNKNOWN=kept\n";
    std::ofstream(game / "Config.inf", std::ios::binary) << settings;
    const std::string scores = vumi_test::ReadFile(game / "data" / "score.dat") + "played";
    std::ofstream(game / "data" / "score.dat", std::ios::binary) << scores;
    const auto old = fs::file_time_type::clock::now() - std::chrono::hours(48);
    for (const char* name : {"Config.inf", "data/score.dat"}) fs::last_write_time(game / name, old);

    ASSERT_EQ(RunCommand(buildCommand, log, &said), 0) << said;
    for (size_t i = 0; i < std::size(removed); ++i)
        EXPECT_EQ(vumi_test::ReadFile(game / removed[i]), built[i]) << removed[i];
    EXPECT_EQ(vumi_test::ReadFile(game / "Config.inf"), settings);
    EXPECT_EQ(vumi_test::ReadFile(game / "data" / "score.dat"), scores) << "the scores are written over";
    for (const char* name : {"Config.inf", "data/score.dat"})
        EXPECT_EQ(fs::last_write_time(game / name), old) << name;

    // Nothing missing, nothing to do.
    ASSERT_EQ(RunCommand(buildCommand, log, &said), 0) << said;
    EXPECT_NE(said.find("no work to do"), std::string::npos) << said;

    fs::remove(game / "data" / "score.dat");
    ASSERT_EQ(RunCommand(buildCommand, log, &said), 0) << said;
    EXPECT_EQ(vumi_test::ReadFile(game / "data" / "score.dat").size(),
              scores.size() - std::string("played").size())
        << "no default ranking";
    EXPECT_EQ(vumi_test::ReadFile(game / "Config.inf"), settings);
}

}  // namespace

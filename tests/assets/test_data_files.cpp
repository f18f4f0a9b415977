// The build writes the game folder through one step per generator, each naming the files it
// writes: a file the player removed comes back with the next build, while Config.inf and an
// existing data/score.dat are the player's and stay as they are.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "tests/assets/test_sound_paths.h"
#include "tests/support/files.h"
#include "tests/support/process.h"
#include "tests/support/temp_files.h"
#include "tests/support/wait.h"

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

// A game folder built in `folder` by the build's own rules (data_rules.cmake) from the lines of the
// list that `wanted` keeps: the source tree, its build folder and the game folder `folder`/game.
// The build command goes to *build.
void ConfigureTree(const fs::path& folder, const std::function<bool(const std::string&)>& wanted,
                   std::string* build) {
    ASSERT_STRNE(VUMI_ASSET_BUILDER, "") << "the suite needs the builder's path";
    const fs::path tree = folder / "tree";
    fs::create_directories(tree);
    {
        std::ofstream list(tree / "data_files.txt");
        for (const auto& [generator, file] : Listed())
            if (wanted(generator)) list << generator << " " << file << "\n";
        const fs::path source = assets_test::SourceDir();
        std::ofstream(tree / "CMakeLists.txt")
            << "cmake_minimum_required(VERSION 3.25)\nproject(data NONE)\n"
            << "add_executable(vumi-assets IMPORTED)\n"
            << "set_target_properties(vumi-assets PROPERTIES IMPORTED_LOCATION \"" << VUMI_ASSET_BUILDER
            << "\")\n"
            << "include(\"" << (source / "assets" / "data_rules.cmake").string() << "\")\n"
            << "vumi_game_data(TARGET game-data BUILDER vumi-assets LIST \""
            << (tree / "data_files.txt").string() << "\" SOURCES \"" << (source / "assets").string()
            << "\" GAME \"" << (folder / "game").string() << "\")\n";
    }
    std::string said;
    ASSERT_EQ(
        RunCommand("cmake -S \"" + tree.string() + "\" -B \"" + (folder / "build").string() + "\" -G Ninja",
                   folder / "log.txt", &said),
        0)
        << said;
    // Not bounded: painting the patterns under the sanitizers is slow on a loaded machine, and a
    // build cannot wait for good, since the builder writes through plat::ReplaceFile, which never
    // opens the name it replaces.
    *build = "cmake --build \"" + (folder / "build").string() + "\" -- -k 0";
}

// A built folder loses three of its files; one build brings them back, byte for byte, and leaves the
// player's settings and scores as they were. Removed, the scores come back as the default ranking.
// The music's step is left out of this tree: rendering it is most of the builder's time.
TEST(DataFiles, ABuildWritesAgainWhatIsMissingAndKeepsThePlayersFiles) {
    const vumi_test::TempFolder folder("vumi-data-files");
    ASSERT_FALSE(folder.Path().empty());
    const fs::path game = folder / "game";
    std::string buildCommand;
    ASSERT_NO_FATAL_FAILURE(ConfigureTree(
        folder.Path(), [](const std::string& generator) { return generator != "60-music"; }, &buildCommand));
    const fs::path log = folder / "log.txt";
    std::string said;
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

    // Nothing missing, nothing written: only the scores are looked at.
    ASSERT_EQ(RunCommand(buildCommand, log, &said), 0) << said;
    EXPECT_EQ(said.find("Building the game data"), std::string::npos) << said;

    fs::remove(game / "data" / "score.dat");
    ASSERT_EQ(RunCommand(buildCommand, log, &said), 0) << said;
    EXPECT_EQ(vumi_test::ReadFile(game / "data" / "score.dat").size(),
              scores.size() - std::string("played").size())
        << "no default ranking";
    EXPECT_EQ(vumi_test::ReadFile(game / "Config.inf"), settings);
}

bool InSmallTree(const std::string& generator) {
    return generator == "30-rop" || generator == "55-stages";
}

// What a player put at the names of data files, with one file of each set removed so that the build
// writes both sets again. A link, whether to a file of the player's outside the tree or to nothing,
// is replaced by the data file and its target is left alone; a folder or a FIFO is named and left,
// and fails the build.
TEST(DataFiles, ABuildReplacesALinkAtADataFilesNameAndLeavesWhatIsNoFile) {
    const vumi_test::TempFolder folder("vumi-data-files");
    ASSERT_FALSE(folder.Path().empty());
    const fs::path game = folder / "game", elsewhere = folder / "elsewhere";
    std::string buildCommand, said;
    ASSERT_NO_FATAL_FAILURE(ConfigureTree(folder.Path(), InSmallTree, &buildCommand));
    const fs::path log = folder / "log.txt";
    ASSERT_EQ(RunCommand(buildCommand, log, &said), 0) << said;
    std::vector<std::pair<std::string, std::string>> built;
    for (const auto& [generator, file] : Listed())
        if (InSmallTree(generator)) built.emplace_back(file, vumi_test::ReadFile(game / file));
    const std::string settings = "DIFFICULT=2\nUNKNOWN=kept\n";
    std::ofstream(game / "Config.inf", std::ios::binary) << settings;

    fs::create_directories(elsewhere);
    for (const char* name : {"data/Stage1.ves", "data/Stage2.ves", "rop/10.ROP", "rop/30.ROP"}) {
        const fs::path own = elsewhere / fs::path(name).filename();
        std::ofstream(own, std::ios::binary) << vumi_test::ReadFile(game / name) << "edited";
        fs::remove(game / name);
        fs::create_symlink(own, game / name);
    }
    fs::remove(game / "rop" / "40.ROP");
    fs::create_symlink(elsewhere / "nothing", game / "rop" / "40.ROP");
    for (const char* name : {"data/Stage0.ves", "rop/20.ROP"}) fs::remove(game / name);
    const auto players = vumi_test::FolderListing(elsewhere);

    ASSERT_EQ(RunCommand(buildCommand, log, &said), 0) << said;
    EXPECT_EQ(vumi_test::FolderListing(elsewhere), players) << "written through a link";
    for (const auto& [file, bytes] : built) {
        EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(game / file))) << file;
        EXPECT_EQ(vumi_test::ReadFile(game / file), bytes) << file;
    }
    EXPECT_EQ(vumi_test::ReadFile(game / "Config.inf"), settings);
    std::set<std::string> listed{"data/score.dat"};
    for (const auto& [generator, file] : Listed()) listed.insert(file);
    for (const char* dir : {"data", "rop"})
        for (const std::string& name : vumi_test::FolderNames(game / dir))
            EXPECT_EQ(listed.count(std::string(dir) + "/" + name), 1u)
                << dir << "/" << name << " is left behind";

    // A folder in one set, a FIFO in the other: each is named and left, and the build fails.
    fs::remove(game / "data" / "Stage1.ves");
    fs::create_directories(game / "data" / "Stage1.ves");
    std::ofstream(game / "data" / "Stage1.ves" / "inside") << "kept";
    fs::remove(game / "rop" / "10.ROP");
    ASSERT_EQ(mkfifo((game / "rop" / "10.ROP").c_str(), 0644), 0);
    for (const char* name : {"data/Stage0.ves", "rop/20.ROP"}) fs::remove(game / name);
    // Bounded, this build alone: one that opened the FIFO to write would wait for a reader for good.
    EXPECT_NE(
        RunCommand("timeout " + std::to_string(vumi_test::kHangSeconds) + " " + buildCommand, log, &said), 0)
        << said;
    EXPECT_NE(said.find((game / "data" / "Stage1.ves").string() + " is a folder"), std::string::npos) << said;
    EXPECT_NE(said.find((game / "rop" / "10.ROP").string() + " is a FIFO"), std::string::npos) << said;
    EXPECT_EQ(vumi_test::ReadFile(game / "data" / "Stage1.ves" / "inside"), "kept");
    EXPECT_TRUE(fs::is_fifo(fs::symlink_status(game / "rop" / "10.ROP")));
}

// Every file below `folder` and its bytes, by its path there.
std::map<std::string, std::string> Contents(const fs::path& folder) {
    std::map<std::string, std::string> contents;
    for (const auto& entry : fs::recursive_directory_iterator(folder))
        contents[fs::relative(entry.path(), folder).string()] =
            entry.is_regular_file() ? vumi_test::ReadFile(entry.path()) : "(not a file)";
    return contents;
}

// Two builds at once in one folder (two ./play.sh started together) both succeed, and leave the
// folder as one build alone does: neither publishes the other's half-written file nor takes away
// a file the other is writing.
TEST(DataFiles, TwoBuildsAtOnceInOneFolderBothSucceedAndLeaveOneBuildsFiles) {
    const vumi_test::TempFolder folder("vumi-data-files");
    ASSERT_FALSE(folder.Path().empty());
    // The generators that write the most files.
    const std::vector<std::string> generators = {"30-rop", "40-raster", "55-stages"};
    const auto build = [&](const fs::path& into, const std::string& log) {
        std::vector<std::string> args = {"vumi-assets", assets_test::SourceDir().string() + "/assets",
                                         into.string()};
        args.insert(args.end(), generators.begin(), generators.end());
        return vumi_test::StartProgram(VUMI_ASSET_BUILDER, args, folder.Path().string(), {}, {},
                                       (folder / log).string());
    };
    vumi_test::Child alone(build(folder / "alone", "alone.txt"));
    ASSERT_TRUE(alone.Ends());
    ASSERT_EQ(alone.status, 0) << vumi_test::ReadFile(folder / "alone.txt");
    const auto expected = Contents(folder / "alone");
    const fs::path together = folder / "together";
    // Into an empty folder, then over what the round before left.
    for (int round = 0; round < 4; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        if (round % 2 == 0) fs::remove_all(together);
        vumi_test::Child first(build(together, "first.txt")), second(build(together, "second.txt"));
        ASSERT_TRUE(first.Ends());
        ASSERT_TRUE(second.Ends());
        EXPECT_EQ(first.status, 0) << vumi_test::ReadFile(folder / "first.txt");
        EXPECT_EQ(second.status, 0) << vumi_test::ReadFile(folder / "second.txt");
        const auto left = Contents(together);
        EXPECT_TRUE(left == expected) << left.size() << " entries, one build leaves " << expected.size();
        for (const auto& [name, bytes] : left) {
            const auto found = expected.find(name);
            EXPECT_TRUE(found != expected.end() && found->second == bytes) << name << " is not one build's";
        }
    }
}

// Every build looks at the score file, also one with nothing else to do, and names what stands there
// that the game cannot read, leaving it.
TEST(DataFiles, EveryBuildNamesAFolderAtTheScoreFile) {
    const vumi_test::TempFolder folder("vumi-data-files");
    ASSERT_FALSE(folder.Path().empty());
    const fs::path game = folder / "game", score = game / "data" / "score.dat";
    std::string buildCommand, said;
    ASSERT_NO_FATAL_FAILURE(ConfigureTree(
        folder.Path(), [](const std::string& generator) { return generator == "55-stages"; }, &buildCommand));
    const fs::path log = folder / "log.txt";
    ASSERT_EQ(RunCommand(buildCommand, log, &said), 0) << said;
    ASSERT_TRUE(fs::is_regular_file(score));
    fs::remove(score);
    fs::create_directories(score);
    std::ofstream(score / "inside") << "kept";
    for (int build = 0; build < 2; ++build) {
        SCOPED_TRACE(build == 0 ? "the first build" : "a build with nothing else to do");
        ASSERT_EQ(RunCommand(buildCommand, log, &said), 0) << said;
        EXPECT_NE(said.find(score.string() + " is not a file the game can read"), std::string::npos) << said;
        EXPECT_EQ(vumi_test::ReadFile(score / "inside"), "kept");
    }
}

}  // namespace

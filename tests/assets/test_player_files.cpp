// A rebuild of the data keeps what is the player's (the ranking in data/score.dat, the settings in
// Config.inf) and rewrites what is the game's own (demos, schedules, tables).
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <system_error>
#include <vector>

#include "game/services/ranking.h"
#include "tests/assets/test_sound_paths.h"
#include "tests/support/files.h"
#include "tests/support/temp_files.h"

#ifndef VUMI_ASSET_BUILDER
#define VUMI_ASSET_BUILDER ""
#endif

namespace {

namespace fs = std::filesystem;

using Bytes = std::vector<uint8_t>;

// The generators that write into data/; without any, every generator (as the build runs it).
const char* const kDataGenerators = "40-raster 55-stages 56-demos 60-score";

// Runs the builder into `game`, after `prefix` on its command line; its standard error goes to
// *said. The exit status, or -1.
int Build(const fs::path& game, const std::string& generators, std::string* said,
          const std::string& prefix = "") {
    const fs::path errors = game.parent_path() / "builder-stderr.txt";
    const std::string command = prefix + "\"" + VUMI_ASSET_BUILDER + "\" \"" +
                                (assets_test::SourceDir() / "assets").string() + "\" \"" + game.string() +
                                "\" " + generators + " > /dev/null 2> \"" + errors.string() + "\"";
    const int status = std::system(command.c_str());
    std::ifstream in(errors);
    said->assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

Bytes Read(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void Write(const fs::path& path, const Bytes& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

Bytes DefaultRanking() {
    VumiRanking ranking(nullptr, 128);
    ranking.SetDefaults();
    return ranking.Serialize();
}

// A ranking after some play: a run recorded and the system log's totals counted up.
Bytes PlayedRanking() {
    VumiRanking ranking(nullptr, 128);
    ranking.SetDefaults();
    RankingRecord run{{'A', 'B', 'C', 0}, 2, 1, 0, 0, 54321};
    ranking.Insert(run);
    ranking.playCount = 7;
    ranking.playTime = 123456;
    ranking.totalScore = 987654;
    ranking.totalCubes = 42;
    ranking.achievements = 0x15;
    return ranking.Serialize();
}

// A command prefix under which a file of mode 000 cannot be read, as a player cannot: nothing for
// a user who is not root; for root, setpriv without the capabilities to read and search any file.
// False when root has no way to drop them here.
bool PlayerPrefix(std::string* prefix) {
    prefix->clear();
    if (geteuid() != 0) return true;
    *prefix = "setpriv --inh-caps=-all --bounding-set=-dac_override,-dac_read_search -- ";
    const vumi_test::TempFolder folder("vumi-player-files");
    const fs::path probe = folder / "probe";
    Write(probe, {1});
    fs::permissions(probe, fs::perms::none);
    const std::string quiet = " > /dev/null 2>&1";
    return std::system((*prefix + "true" + quiet).c_str()) == 0 &&
           std::system((*prefix + "cat \"" + probe.string() + "\"" + quiet).c_str()) != 0;
}

TEST(PlayerFiles, ARebuildKeepsTheScoresAndTheSettingsAndRewritesTheGamesOwnFiles) {
    ASSERT_STRNE(VUMI_ASSET_BUILDER, "") << "the suite needs the builder's path";
    const vumi_test::TempFolder folder("vumi-player-files");
    ASSERT_FALSE(folder.Path().empty());
    const fs::path game = folder / "game";
    std::string said;
    ASSERT_EQ(Build(game, kDataGenerators, &said), 0) << said;
    const fs::path score = game / "data" / "score.dat";
    EXPECT_TRUE(Read(score) == DefaultRanking()) << "a fresh folder gets the default ranking";

    // The game's own files, damaged or gone; the build must put them back.
    const char* const ours[] = {"data/Demo0.rep", "data/Stage0.ves", "data/rasterX.dat"};
    std::vector<Bytes> built;
    for (const char* name : ours) built.push_back(Read(game / name));
    Write(game / "data" / "Demo0.rep", {1, 2, 3});
    Write(game / "data" / "Stage0.ves", {});
    fs::remove(game / "data" / "rasterX.dat");

    // The player's, played and older than the build.
    const Bytes played = PlayedRanking();
    ASSERT_NE(played, DefaultRanking());
    Write(score, played);
    const std::string text = "DIFFICULT=2\nSCREENMODE=0\n";
    Write(game / "Config.inf", Bytes(text.begin(), text.end()));
    const auto old = fs::file_time_type::clock::now() - std::chrono::hours(48);
    fs::last_write_time(score, old);
    fs::last_write_time(game / "Config.inf", old);

    // The build step's own command line: every generator.
    ASSERT_EQ(Build(game, "", &said), 0) << said;
    EXPECT_TRUE(Read(score) == played) << "the ranking is lost";
    EXPECT_EQ(fs::last_write_time(score), old) << "the score file is written";
    EXPECT_TRUE(Read(game / "Config.inf") == Bytes(text.begin(), text.end())) << "the settings are lost";
    EXPECT_EQ(fs::last_write_time(game / "Config.inf"), old);
    EXPECT_EQ(vumi_test::NamesBeside(game / "data" / "score.dat"), std::vector<std::string>{});
    for (size_t i = 0; i < std::size(ours); ++i) EXPECT_TRUE(Read(game / ours[i]) == built[i]) << ours[i];
}

// Whatever stands at the score file's name is kept; what the game cannot read is told on stderr.
TEST(PlayerFiles, WhatStandsAtTheScoreFileIsLeftAsItIs) {
    ASSERT_STRNE(VUMI_ASSET_BUILDER, "") << "the suite needs the builder's path";
    struct Case {
        const char* what;
        // Puts it in data/ (`elsewhere` is a folder beside the game folder).
        void (*make)(const fs::path& data, const fs::path& elsewhere);
        // Holds that it is as it was.
        void (*check)(const fs::path& data, const fs::path& elsewhere);
        bool told;
        bool asPlayer = false;  // built as a player, to whom a file of mode 000 is unreadable
    };
    static const Case cases[] = {
        {"a folder",
         [](const fs::path& data, const fs::path&) {
             fs::create_directories(data / "score.dat");
             Write(data / "score.dat" / "inside", {7});
         },
         [](const fs::path& data, const fs::path&) {
             EXPECT_TRUE(fs::is_directory(data / "score.dat"));
             EXPECT_EQ(Read(data / "score.dat" / "inside"), Bytes{7});
         },
         true},
        {"a link to nothing",
         [](const fs::path& data, const fs::path& elsewhere) {
             fs::create_symlink(elsewhere / "scores", data / "score.dat");
         },
         [](const fs::path& data, const fs::path& elsewhere) {
             EXPECT_TRUE(fs::is_symlink(data / "score.dat"));
             std::error_code failed;
             EXPECT_EQ(fs::read_symlink(data / "score.dat", failed), elsewhere / "scores");
             EXPECT_FALSE(fs::exists(fs::symlink_status(elsewhere / "scores")));
         },
         true},
        {"a link to the player's file",
         [](const fs::path& data, const fs::path& elsewhere) {
             Write(elsewhere / "scores", PlayedRanking());
             fs::create_symlink(elsewhere / "scores", data / "score.dat");
         },
         [](const fs::path& data, const fs::path& elsewhere) {
             EXPECT_TRUE(fs::is_symlink(data / "score.dat"));
             EXPECT_TRUE(Read(elsewhere / "scores") == PlayedRanking());
         },
         false},
        {"the file under another case of its name, which the game reads",
         [](const fs::path& data, const fs::path&) { Write(data / "Score.DAT", PlayedRanking()); },
         [](const fs::path& data, const fs::path&) {
             EXPECT_TRUE(Read(data / "Score.DAT") == PlayedRanking());
             EXPECT_FALSE(fs::exists(data / "score.dat")) << "a default hides the player's";
         },
         false},
        {"a file the game may not open",
         [](const fs::path& data, const fs::path&) {
             Write(data / "score.dat", PlayedRanking());
             fs::permissions(data / "score.dat", fs::perms::none);
         },
         [](const fs::path& data, const fs::path&) {
             EXPECT_EQ(fs::status(data / "score.dat").permissions(), fs::perms::none);
             EXPECT_EQ(fs::file_size(data / "score.dat"), PlayedRanking().size());
         },
         true, true},
    };
    std::string player;
    const bool playerPossible = PlayerPrefix(&player);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.asPlayer && !playerPossible) continue;
        const vumi_test::TempFolder folder("vumi-player-files");
        ASSERT_FALSE(folder.Path().empty());
        const fs::path data = folder / "game" / "data";
        const fs::path elsewhere = folder / "elsewhere";
        fs::create_directories(data);
        fs::create_directories(elsewhere);
        c.make(data, elsewhere);
        std::string said;
        EXPECT_EQ(Build(folder / "game", "60-score", &said, c.asPlayer ? player : ""), 0) << said;
        c.check(data, elsewhere);
        EXPECT_EQ(vumi_test::NamesBeside(data / "score.dat"), std::vector<std::string>{});
        EXPECT_EQ(said.find("score.dat is not a file the game can read") != std::string::npos, c.told)
            << said;
    }
    if (!playerPossible)
        GTEST_SKIP() << "run as root, and setpriv (util-linux) cannot drop root's right to read any file "
                        "here: run the suite as an ordinary user";
}

}  // namespace

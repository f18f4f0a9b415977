#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/files.h"
#include "platform/system.h"
#include "tests/support/files.h"

namespace {

TEST(Files, NormalisedSpelling) {
    struct Case {
        const char* in;
        const char* out;
    };
    const Case cases[] = {
        {".\\data\\score.dat", "data/score.dat"},
        {"\\data\\PCT.dat", "data/PCT.dat"},
        {"bmp/vumi_main.DAR", "bmp/vumi_main.DAR"},
        {"se\\\\a.wav", "se/a.wav"},
        {"./././x", "x"},
        {"/tmp/abs", "/tmp/abs"},
        // An absolute path is the system's own spelling: a '\\' in it is part of a name.
        {"/home/back\\slash/game/bmp/a.dar", "/home/back\\slash/game/bmp/a.dar"},
        {"Config.inf", "Config.inf"},
        {"", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(plat::NormalisePath(c.in), c.out) << c.in;
}

TEST(Files, MissingNamesMatchWithoutCase) {
    std::string root = plat::NormalisePath(::testing::TempDir() + "/files_case_" + std::to_string(getpid()));
    mkdir(root.c_str(), 0700);
    mkdir((root + "/Data").c_str(), 0700);
    FILE* f = std::fopen((root + "/Data/Stage0.ves").c_str(), "w");
    ASSERT_NE(f, nullptr);
    std::fputs("x", f);
    std::fclose(f);
    EXPECT_EQ(plat::ResolvePath(root + "/data/STAGE0.VES"), root + "/Data/Stage0.ves");
    EXPECT_EQ(plat::ResolvePath(root + "/Data/Stage0.ves"), root + "/Data/Stage0.ves");
    EXPECT_TRUE(plat::FileExists(root + "/DATA/stage0.ves"));
    EXPECT_FALSE(plat::FileExists(root + "/data/stage9.ves"));
    // A file that does not exist yet keeps the spelling it was given.
    EXPECT_EQ(plat::ResolvePath(root + "/data/new.txt"), root + "/data/new.txt");
    FILE* g = plat::OpenFile(root + "/DATA/stage0.ves", "rb");
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(std::fgetc(g), 'x');
    std::fclose(g);
}

// With a save folder set, the files the game writes are read and written there, whatever case or
// separators the game names them with, and the game folder's stay as they are; a demo is read from
// the game folder until one is written. Unset, every path means what it always did.
TEST(Files, ASaveFolderTakesTheFilesTheGameWrites) {
    namespace fs = std::filesystem;
    const fs::path root = fs::path(::testing::TempDir()) / ("files_save_" + std::to_string(getpid()));
    const fs::path game = root / "game";
    const std::string save = (root / "save").string();
    fs::create_directories(game / "data");
    fs::create_directories(save);
    std::ofstream(game / "Config.inf") << "game settings";
    std::ofstream(game / "data" / "score.dat") << "game scores";
    std::ofstream(game / "data" / "Demo0.rep") << "shipped demo";
    std::ofstream(game / "VECAnalizy.txt") << "old log";
    std::ofstream(fs::path(save) / "Config.inf") << "saved settings";
    const fs::path was = fs::current_path();
    fs::current_path(game);
    plat::SetSaveFolder(save, {{"Config.inf", "Config.inf"},
                               {".\\data\\score.dat", "score.dat"},
                               {"VECAnalizy.txt", "VECAnalizy.txt"},
                               {"data/Demo0.rep", "Demo0.rep", true}});
    struct Case {
        const char* path;
        std::string resolved;
    };
    const Case cases[] = {
        {"Config.inf", save + "/Config.inf"},
        {"config.INF", save + "/Config.inf"},
        {".\\Config.inf", save + "/Config.inf"},
        {".\\data\\score.dat", save + "/score.dat"},
        {"DATA/Score.dat", save + "/score.dat"},
        {"data/Demo0.rep", "data/Demo0.rep"},  // not recorded yet
        {"data/Stage0.ves", "data/Stage0.ves"},
        {"data", "data"},
        {"/elsewhere/Config.inf", "/elsewhere/Config.inf"},
    };
    for (const Case& c : cases) EXPECT_EQ(plat::ResolvePath(c.path), c.resolved) << c.path;
    // Read there, written there.
    FILE* settings = plat::OpenRegularFile("Config.inf");
    ASSERT_NE(settings, nullptr);
    char line[32] = {};
    EXPECT_NE(std::fgets(line, sizeof line, settings), nullptr);
    std::fclose(settings);
    EXPECT_STREQ(line, "saved settings");
    EXPECT_EQ(plat::ReplaceFile("Config.inf", "new", 3), plat::ReplaceResult::Replaced);
    EXPECT_EQ(plat::ReplaceFile(plat::ResolvePath(".\\data\\score.dat"), "scores", 6),
              plat::ReplaceResult::Replaced);
    FILE* log = plat::OpenFile("VECAnalizy.txt", "ab");
    ASSERT_NE(log, nullptr);
    std::fputs("x", log);
    std::fclose(log);
    FILE* demo = plat::OpenFile("data/Demo0.rep", "rb");
    ASSERT_NE(demo, nullptr);
    EXPECT_EQ(std::fgetc(demo), 's') << "the shipped demo";
    std::fclose(demo);
    FILE* recording = plat::OpenFile("data/Demo0.rep", "wb");
    ASSERT_NE(recording, nullptr);
    std::fputs("recorded", recording);
    std::fclose(recording);
    EXPECT_EQ(plat::ResolvePath("data/Demo0.rep"), save + "/Demo0.rep");
    EXPECT_EQ(vumi_test::ReadFile(fs::path(save) / "Config.inf"), "new");
    EXPECT_EQ(vumi_test::ReadFile(fs::path(save) / "score.dat"), "scores");
    EXPECT_EQ(vumi_test::ReadFile(fs::path(save) / "VECAnalizy.txt"), "x");
    EXPECT_EQ(vumi_test::ReadFile(fs::path(save) / "Demo0.rep"), "recorded");
    EXPECT_FALSE(fs::exists(fs::path(save) / "Config.inf.tmp"));
    EXPECT_EQ(vumi_test::ReadFile(game / "Config.inf"), "game settings");
    EXPECT_EQ(vumi_test::ReadFile(game / "data" / "score.dat"), "game scores");
    EXPECT_EQ(vumi_test::ReadFile(game / "data" / "Demo0.rep"), "shipped demo");
    EXPECT_EQ(vumi_test::ReadFile(game / "VECAnalizy.txt"), "old log");
    // Unset, the game folder's again.
    plat::SetSaveFolder("", {});
    EXPECT_EQ(plat::ResolvePath("Config.inf"), "Config.inf");
    EXPECT_EQ(plat::ResolvePath(".\\data\\score.dat"), "data/score.dat");
    fs::current_path(was);
    fs::remove_all(root);
}

TEST(System, SecondInstanceLockIsRefused) {
    std::string name = "vumi-test-lock-" + std::to_string(getpid());
    EXPECT_EQ(plat::AcquireInstanceLock(name.c_str()), plat::InstanceLock::Acquired);
    EXPECT_EQ(plat::AcquireInstanceLock(name.c_str()), plat::InstanceLock::AlreadyRunning);
    // Names are made safe for a file name: a '/' cannot reach another folder.
    EXPECT_EQ(plat::AcquireInstanceLock("ZORVEK/MALTHEN-test"), plat::InstanceLock::Acquired);
}

TEST(System, ClipboardNeedsToBeOpen) {
    EXPECT_FALSE(plat::SetClipboardDib({1}));
    ASSERT_TRUE(plat::OpenClipboard());
    EXPECT_FALSE(plat::OpenClipboard());
    EXPECT_TRUE(plat::SetClipboardDib({1, 2}));
    plat::CloseClipboard();
    EXPECT_EQ(plat::ClipboardDib().size(), 2u);
    plat::InhibitScreenSaver(true);
    EXPECT_TRUE(plat::ScreenSaverInhibited());
    plat::InhibitScreenSaver(false);
    EXPECT_FALSE(plat::ScreenSaverInhibited());
}

}  // namespace

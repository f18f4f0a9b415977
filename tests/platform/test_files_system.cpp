#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/files.h"
#include "platform/system.h"
#include "tests/support/env.h"
#include "tests/support/files.h"
#include "tests/support/temp_files.h"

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
    const vumi_test::TempFolder folder{"files-case"};
    const std::string root = folder.Path().string();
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

// With an overlay set, every file the game writes goes there, whatever case or separators the game
// names it with, and is read back from there; any other file is read in the game folder, which
// stays exactly as it was. In memory nothing reaches the disk; a folder takes the files laid out as
// the game folder, written fresh and renamed into place. Unset, every path means what it always did.
TEST(Files, AnOverlayTakesWhatTheGameWritesAndIsReadFirst) {
    namespace fs = std::filesystem;
    const vumi_test::TempFolder root{"files-overlay"};
    const fs::path game = root.Path() / "game";
    const fs::path save = root.Path() / "save";
    fs::create_directories(game / "data");
    std::ofstream(game / "Config.inf") << "game settings";
    std::ofstream(game / "data" / "score.dat") << "game scores";
    std::ofstream(game / "data" / "Demo0.rep") << "shipped demo";
    std::ofstream(game / "data" / "Stage0.ves") << "stage";
    std::ofstream(game / "VECAnalizy.txt") << "old log";
    const auto gameBefore = vumi_test::FolderListing(game);
    // However the test ends (an assertion returns early), no overlay is left set for the next one,
    // and the working folder is the one it was.
    struct Restore {
        fs::path was;
        ~Restore() {
            plat::SetOverlay(plat::Overlay::None);
            fs::current_path(was);
        }
    } restore{fs::current_path()};
    fs::current_path(game);
    // Reads what a game reader sees through `open`, or "" when it cannot.
    auto seen = [](FILE* file) {
        std::string text;
        if (!file) return text;
        for (int c; (c = std::fgetc(file)) != EOF;) text += static_cast<char>(c);
        std::fclose(file);
        return text;
    };
    for (const plat::Overlay kind : {plat::Overlay::Memory, plat::Overlay::Folder}) {
        SCOPED_TRACE(kind == plat::Overlay::Memory ? "in memory" : "in a folder");
        fs::remove_all(save);
        fs::create_directories(save);
        const auto saveBefore = vumi_test::FolderListing(save);
        plat::SetOverlay(kind, save.string());
        EXPECT_EQ(plat::CurrentOverlay(), kind);
        // Before anything is written, every read is the game folder's.
        EXPECT_EQ(seen(plat::OpenFile("config.INF", "rb")), "game settings");
        EXPECT_EQ(plat::ResolvePath("DATA\\Stage0.ves"), "data/Stage0.ves");
        EXPECT_EQ(vumi_test::FolderListing(save), saveBefore) << "nothing copied in";
        // Written the three ways the game writes.
        EXPECT_EQ(plat::ReplaceFile("Config.inf", "new", 3), plat::ReplaceResult::Replaced);
        EXPECT_EQ(plat::ReplaceFile(plat::ResolvePath(".\\data\\score.dat"), "scores", 6),
                  plat::ReplaceResult::Replaced);
        FILE* log = plat::OpenFile("VECAnalizy.txt", "ab");
        ASSERT_NE(log, nullptr);
        std::fputs("+x", log);
        std::fclose(log);
        FILE* recording = plat::OpenFile("data/Demo0.rep", "wb");
        ASSERT_NE(recording, nullptr);
        std::fputs("recorded", recording);
        std::fclose(recording);
        EXPECT_EQ(plat::ReplaceFile("Config.inf", "never", 5, [] { return true; }),
                  plat::ReplaceResult::NotWritten)
            << "an abandoned save keeps the last";
        // Read back from the overlay, whatever the spelling and the call.
        EXPECT_EQ(seen(plat::OpenRegularFile(plat::ResolvePath("CONFIG.inf"))), "new");
        EXPECT_EQ(seen(plat::OpenFile(".\\Data\\Score.dat", "rb")), "scores");
        EXPECT_EQ(seen(plat::OpenFileWithin("VECAnalizy.txt", 100)), "old log+x") << "appended to what was";
        EXPECT_EQ(seen(plat::OpenFile("data/Demo0.rep", "rb")), "recorded");
        uint64_t size = 0;
        std::fclose(plat::OpenRegularFile("Config.inf", &size));
        EXPECT_EQ(size, 3u);
        EXPECT_EQ(plat::OpenFileWithin("data/score.dat", 5), nullptr) << "bounded as any file";
        std::vector<uint8_t> bytes;
        EXPECT_TRUE(plat::ReadFileWithin("data\\score.dat", 6, &bytes));
        EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "scores");
        EXPECT_TRUE(plat::FileExists("data/DEMO0.rep"));
        EXPECT_EQ(seen(plat::OpenFile("data/Stage0.ves", "rb")), "stage") << "not written: the game folder's";
        EXPECT_EQ(vumi_test::FolderListing(game), gameBefore);
        if (kind == plat::Overlay::Memory) {
            EXPECT_EQ(vumi_test::FolderListing(save), saveBefore) << "nothing on disk";
        } else {
            EXPECT_EQ(vumi_test::ReadFile(save / "Config.inf"), "new");
            EXPECT_EQ(vumi_test::ReadFile(save / "data" / "score.dat"), "scores");
            EXPECT_EQ(vumi_test::ReadFile(save / "VECAnalizy.txt"), "old log+x");
            EXPECT_EQ(vumi_test::ReadFile(save / "data" / "Demo0.rep"), "recorded");
            EXPECT_EQ(vumi_test::FolderNames(save),
                      (std::vector<std::string>{"Config.inf", "VECAnalizy.txt", "data"}))
                << "no temporary file left";
        }
    }
    // Unset, the game folder's again.
    plat::SetOverlay(plat::Overlay::None);
    EXPECT_EQ(seen(plat::OpenFile("Config.inf", "rb")), "game settings");
    EXPECT_EQ(plat::ResolvePath(".\\data\\score.dat"), "data/score.dat");
}

TEST(System, SecondInstanceLockIsRefused) {
    // In a runtime folder of the test's own, which goes with the test.
    const vumi_test::TempFolder runtime("vumi-lock");
    ASSERT_FALSE(runtime.Path().empty());
    const vumi_test::EnvVar session("XDG_RUNTIME_DIR", runtime.Path().c_str());
    std::string name = "vumi-test-lock-" + std::to_string(getpid());
    EXPECT_EQ(plat::AcquireInstanceLock(name.c_str()), plat::InstanceLock::Acquired);
    EXPECT_EQ(plat::AcquireInstanceLock(name.c_str()), plat::InstanceLock::AlreadyRunning);
    // Names are made safe for a file name: a '/' cannot reach another folder.
    EXPECT_EQ(plat::AcquireInstanceLock("ZORVEK/MALTHEN-test"), plat::InstanceLock::Acquired);
    EXPECT_EQ(vumi_test::FolderNames(runtime.Path()),
              (std::vector<std::string>{"ZORVEK_MALTHEN-test.lock", name + ".lock"}));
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

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "platform/files.h"
#include "platform/system.h"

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

// Finding the game's folder: which data folders a folder holds, looked up as the game looks up its
// files.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "settings/game_folder.h"
#include "tests/temp_files.h"

namespace fs = std::filesystem;

namespace {

struct FolderCase {
    const char* name;
    std::vector<std::string> made;  // "d:name" a folder, "f:name" a file, "l:name>target" a link
    std::vector<std::string> missing;
};

TEST(GameFolder, MissingDataFoldersAreLookedUpAsTheGameLooksUpItsFiles) {
    const std::vector<FolderCase> cases = {
        {"all five", {"d:bmp", "d:rop", "d:se", "d:bgm", "d:data"}, {}},
        {"none", {}, {"bmp", "rop", "se", "bgm", "data"}},
        {"other cases", {"d:BMP", "d:Rop", "d:SE", "d:bgm", "d:Data"}, {}},
        {"some", {"d:bmp", "d:Data"}, {"rop", "se", "bgm"}},
        {"a file is no folder", {"d:bmp", "d:rop", "d:se", "d:bgm", "f:data"}, {"data"}},
        {"a link to a folder", {"d:bmp", "d:rop", "d:se", "d:real", "l:bgm>real", "d:data"}, {}},
        {"a link to nothing", {"d:bmp", "d:rop", "d:se", "l:bgm>gone", "d:data"}, {"bgm"}},
    };
    for (const FolderCase& c : cases) {
        SCOPED_TRACE(c.name);
        vumi_test::TempFolder dir;
        for (const std::string& m : c.made) {
            const std::string what = m.substr(2);
            if (m[0] == 'd') fs::create_directory(dir.Path() / what);
            if (m[0] == 'f') std::ofstream(dir.Path() / what) << "x";
            if (m[0] == 'l') {
                const size_t arrow = what.find('>');
                fs::create_symlink(what.substr(arrow + 1), dir.Path() / what.substr(0, arrow));
            }
        }
        EXPECT_EQ(MissingGameDataFolders(dir.Path().string()), c.missing);
    }
}

TEST(GameFolder, TheFolderBesideTheProgramIsTheRunFolderNextToItsExecutable) {
    const fs::path beside = GameFolderBesideProgram();
    ASSERT_FALSE(beside.empty());
    EXPECT_TRUE(beside.is_absolute());
    EXPECT_EQ(beside.filename(), "run");
    EXPECT_EQ(beside.parent_path(), fs::read_symlink("/proc/self/exe").parent_path());
}

TEST(GameFolder, ShownPathsAreAbsoluteAndPlain) {
    vumi_test::TempFolder dir;
    const fs::path here = fs::current_path();
    fs::current_path(dir.Path());
    EXPECT_EQ(ShownPath("."), fs::current_path().string());
    EXPECT_EQ(ShownPath("a/../b/./c"), (fs::current_path() / "b/c").string());
    fs::current_path(here);
}

}  // namespace

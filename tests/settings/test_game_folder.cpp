// Finding the game's folder: which data folders a folder holds, looked up as the game looks up its
// files.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "settings/game_folder.h"
#include "tests/support/temp_files.h"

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

// Makes what `made` names in `dir` (as FolderCase::made says).
void Make(const fs::path& dir, const std::vector<std::string>& made) {
    for (const std::string& m : made) {
        const std::string what = m.substr(2);
        if (m[0] == 'd') fs::create_directories(dir / what);
        if (m[0] == 'f') std::ofstream(dir / what) << "x";
        if (m[0] == 'l') {
            const size_t arrow = what.find('>');
            fs::create_symlink(what.substr(arrow + 1), dir / what.substr(0, arrow));
        }
    }
}

// A folder is the game's for a data file of the game's in it, not for a folder of a data folder's
// name: a home with a Data/ of notes is no game folder.
TEST(GameFolder, AFolderHoldsGameDataOnlyWithAFileOfTheGamesInADataFolder) {
    struct Case {
        const char* name;
        std::vector<std::string> made;
        bool holds;
    };
    const std::vector<Case> cases = {
        {"nothing", {}, false},
        {"a home's Data of notes", {"d:Data", "f:Data/notes.txt", "d:Documents"}, false},
        {"empty data folders", {"d:bmp", "d:rop", "d:se", "d:bgm", "d:data"}, false},
        {"a game file outside the data folders", {"f:score.dat", "f:vumi_main.dar"}, false},
        {"a folder with a game file's name", {"d:data/score.dat"}, false},
        {"a link to nothing with a game file's name", {"d:data", "l:data/score.dat>gone"}, false},
        {"the scores alone", {"d:data", "f:data/score.dat"}, true},
        {"a stage of another case", {"d:DATA", "f:DATA/stage0.VES"}, true},
        {"an archive", {"d:bmp", "f:bmp/vumi_title.DAR"}, true},
        {"a blend table", {"d:rop", "f:rop/10.ROP"}, true},
        {"a sound", {"d:se", "f:se/decide.wav"}, true},
        {"a piece", {"d:Bgm", "f:Bgm/roam.ogg"}, true},
        {"a link to a file", {"d:data", "f:elsewhere.rep", "l:data/Demo0.rep>../elsewhere.rep"}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        vumi_test::TempFolder dir;
        Make(dir.Path(), c.made);
        EXPECT_EQ(HoldsGameDataFiles(dir.Path().string()), c.holds);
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

// A folder's name may hold any byte but the slash: a message never hands the terminal a control
// byte of it (ESC, BEL, a line break), while the letters of any language stay as they are.
TEST(GameFolder, ShownPathsEscapeControlBytes) {
    const struct {
        std::string text, shown;
    } cases[] = {
        {"plain", "plain"},
        {"\x1b]0;title\x07", "\\x1b]0;title\\x07"},
        {"two\nlines\r", "two\\x0alines\\x0d"},
        {"del\x7f", "del\\x7f"},
        {"back\\slash", "back\\\\slash"},
        {"ゲーム", "ゲーム"},
        // A terminal acts on C1 controls in UTF-8 too (CSI), and bidirectional marks turn the
        // rest of the line around; bytes that are no UTF-8 show as bytes.
        {"a\xc2\x9b" "2Jb", "a\\xc2\\x9b2Jb"},
        {"\xe2\x80\xaetxt.exe", "\\xe2\\x80\\xaetxt.exe"},
        {"\xe2\x81\xa6x", "\\xe2\\x81\\xa6x"},
        {"bad\xff\xc0\xaf", "bad\\xff\\xc0\\xaf"},
        {"cut\xe3\x81", "cut\\xe3\\x81"},
        {"\xed\xa0\x80", "\\xed\\xa0\\x80"},
    };
    for (const auto& c : cases) EXPECT_EQ(EscapedText(c.text), c.shown) << c.shown;
    // Text whose format is ASCII shows every other byte, so that a look-alike is told apart.
    EXPECT_EQ(EscapedText("\xef\xbc\x91", /*asciiOnly=*/true), "\\xef\\xbc\\x91");
    EXPECT_EQ(ShownPath("/tmp/a\x1b[2Jb"), "/tmp/a\\x1b[2Jb");
}

}  // namespace

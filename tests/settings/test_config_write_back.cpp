// The game's end writes its settings over a file that another program may have saved meanwhile.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <optional>
#include <string>

#include "settings/config.h"
#include "tests/settings/settings_files.h"

namespace {

namespace fs = std::filesystem;
using Text = std::optional<std::string>;  // nothing: no file

// The game's file at DIFFICULT=0, as its end writes it.
const std::string kPlayers =
    "DIFFICULT=0\nDAMAGE=10000\nMALTHENWAVE=250\nCUBE=2000\nNETDOWN=500\nREF=0\nSOUND=1\nBGM=1\n"
    "AUTOLOGIN=0\nDEFAULTLOGIN=QWX\nSOUNDPRELOAD=0\nSCREENMODE=1\n";
// The settings program's file after Hard was saved: every key, VIDEO among them.
const std::string kToolHard =
    "DIFFICULT=3\nDAMAGE=100000\nMALTHENWAVE=2500\nCUBE=8000\nNETDOWN=500\nREF=0\nSOUND=1\nBGM=1\n"
    "VIDEO=0\nAUTOLOGIN=0\nDEFAULTLOGIN=QWX\nSOUNDPRELOAD=0\nSCREENMODE=1\n";

std::string Replaced(std::string text, const std::string& from, const std::string& to) {
    const size_t at = text.find(from);
    if (at != std::string::npos) text.replace(at, from.size(), to);
    return text;
}

// What the game does with its settings while it runs.
struct Play {
    const char* what;
    void (*apply)(VumiConfig&);
};
const Play kNothing = {"nothing", [](VumiConfig&) {}};
const Play kMenuClosed = {"menu closed", [](VumiConfig& c) { c.Store(); }};
const Play kSoundOff = {"sound off", [](VumiConfig& c) {
                            c.sound = 0;
                            c.Store();
                        }};
const Play kNormal = {"difficulty 2", [](VumiConfig& c) {
                          c.difficult = 2;
                          c.Store();
                      }};
// The music given up without a player: it reaches the file with the next store, as it always did.
const Play kMusicLost = {"music lost", [](VumiConfig& c) { c.bgm = 0; }};

void Put(const fs::path& path, const Text& text) {
    fs::remove(path);
    if (text) WriteBytes(path, *text);
}

Text Contents(const fs::path& path) {
    if (!fs::exists(path)) return std::nullopt;
    return vumi_test::ReadFile(path);
}

// Nobody else wrote the file: the end writes every item the game holds, as Write does.
TEST(VumiConfigWriteBack, AloneWritesWhatWriteWrites) {
    const Text starts[] = {
        std::nullopt,
        "",
        "DIFFICULT=0\n",
        kToolHard,
        "SOUND=0\nX=y\nDIFFICULT=2\n[no]\n",
        "; by hand\r\nSCREENMODE=0\r\n\r\nVIDEO=3\r\nnot a line\r\n",
        "DIFFICULT=5\nDAMAGE=1\nSOUND=1\nSOUND=0\n",
        "SOUND=1\nDAMAGE=123\n",
    };
    for (const Text& start : starts) {
        for (const Play& play : {kNothing, kMenuClosed, kSoundOff, kNormal, kMusicLost}) {
            const std::string name = (start ? "'" + *start + "'" : "no file") + ", " + play.what;
            const fs::path dir = SettingsTempDir();
            const fs::path written = dir / "Config.inf";
            const fs::path expected = dir / "expected.inf";
            Put(written, start);
            Put(expected, start);
            VumiConfig game;
            game.Load(written.c_str());
            play.apply(game);
            ASSERT_TRUE(game.WriteBack(written.c_str())) << name;
            VumiConfig today;
            today.Load(expected.c_str());
            play.apply(today);
            ASSERT_TRUE(today.Write(expected.c_str())) << name;
            EXPECT_EQ(Contents(written), Contents(expected)) << name;
        }
    }
}

// Another program saved while the game ran: what it saved stays, with the game's own changes.
TEST(VumiConfigWriteBack, OverAnotherProgramsSave) {
    struct Case {
        const char* what;
        Text start;
        Play play;
        Text outside;
        Text expected;
    };
    // The settings program's file with a custom difficulty.
    const std::string custom =
        Replaced(kToolHard, "DIFFICULT=3\nDAMAGE=100000\nMALTHENWAVE=2500\nCUBE=8000\nNETDOWN=500",
                 "DIFFICULT=5\nDAMAGE=1\nMALTHENWAVE=2\nCUBE=3\nNETDOWN=2000");
    const Case cases[] = {
        {"made where there was none", std::nullopt, kNothing, kToolHard, kToolHard},
        {"made where there was none, the game's menu closed", std::nullopt, kMenuClosed, kToolHard,
         kToolHard},
        {"made harder", kPlayers, kNothing, kToolHard, kToolHard},
        {"made harder, the game's menu closed", kPlayers, kMenuClosed, kToolHard, kToolHard},
        {"made harder, the game's music lost", kPlayers, kMusicLost, kToolHard, kToolHard},
        {"made harder, the game's sound off", kPlayers, kSoundOff, kToolHard,
         Replaced(kToolHard, "SOUND=1", "SOUND=0")},
        {"both changed the difficulty: the game's, with all it brings", kPlayers, kNormal, custom,
         Replaced(custom, "DIFFICULT=5\nDAMAGE=1\nMALTHENWAVE=2\nCUBE=3\nNETDOWN=2000",
                  "DIFFICULT=2\nDAMAGE=50000\nMALTHENWAVE=1000\nCUBE=7500\nNETDOWN=500")},
        {"balance values that the game only filled in", "SOUND=1\nDAMAGE=123\n", kMenuClosed, custom, custom},
        {"the game's new keys after the other's", std::nullopt, kSoundOff, "DIFFICULT=3\nVIDEO=2\n",
         "DIFFICULT=3\nVIDEO=2\nSOUND=0\n"},
        {"lines of its own, the game changed nothing", kPlayers, kMenuClosed, "; by hand\r\nVIDEO=2\r\n\r\n",
         "; by hand\r\nVIDEO=2\r\n\r\n"},
        {"removed, the game changed nothing", kPlayers, kMenuClosed, std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        const fs::path path = SettingsTempDir() / "Config.inf";
        Put(path, c.start);
        VumiConfig game;
        game.Load(path.c_str());
        c.play.apply(game);
        Put(path, c.outside);
        EXPECT_TRUE(game.WriteBack(path.c_str())) << c.what;
        EXPECT_EQ(Contents(path), c.expected) << c.what;
    }
}

// What is at the name at the end and cannot be read is left there, as at the start.
TEST(VumiConfigWriteBack, LeavesWhatCannotBeReadAtTheEnd) {
    struct Case {
        const char* what;
        bool (*make)(const fs::path&);
        fs::file_type type;
    };
    const Case cases[] = {
        {"folder", [](const fs::path& p) { return fs::create_directory(p); }, fs::file_type::directory},
        {"fifo", [](const fs::path& p) { return mkfifo(p.c_str(), 0600) == 0; }, fs::file_type::fifo},
    };
    for (const Case& c : cases) {
        const fs::path path = SettingsTempDir() / "Config.inf";
        WriteBytes(path, kPlayers);
        VumiConfig game;
        game.Load(path.c_str());
        kSoundOff.apply(game);
        fs::remove(path);
        ASSERT_TRUE(c.make(path)) << c.what;
        EXPECT_TRUE(game.WriteBack(path.c_str())) << c.what;
        EXPECT_EQ(fs::symlink_status(path).type(), c.type) << c.what;
    }
}

// A write over another program's save that fails keeps its file and says so.
TEST(VumiConfigWriteBack, AFailedWriteOverAnotherSaveIsReported) {
    const fs::path path = SettingsTempDir() / "Config.inf";
    WriteBytes(path, kPlayers);
    VumiConfig game;
    game.Load(path.c_str());
    kSoundOff.apply(game);
    WriteBytes(path, kToolHard);
    game.abandonWrite = [] { return true; };
    EXPECT_FALSE(game.WriteBack(path.c_str()));
    EXPECT_EQ(std::string(game.errorText), "ファイル[" + path.string() + "]に書き込めません。");
    EXPECT_EQ(vumi_test::ReadFile(path), kToolHard);
}

}  // namespace

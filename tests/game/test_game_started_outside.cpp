// The game program started as from an icon or a file manager, in a folder that holds none of its
// data, on a private X server: it plays in the game folder beside the program and says so, or,
// where there is none, says in one box where it looked. The folder it was started in is left as
// it was. A folder with some of the data files is still the game's, and a start there that fails
// for the missing ones writes nothing either.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/game/game_start.h"
#include "tests/support/files.h"
#include "tests/support/private_display.h"
#include "tests/support/process.h"
#include "tests/support/temp_files.h"
#include "tests/support/x_server.h"
#include "tests/support/x_windows.h"

namespace {

namespace fs = std::filesystem;

constexpr const char* kCaption = "ZORVEK/MALTHEN";

size_t CountOf(const std::string& text, const std::string& part) {
    size_t n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size())) ++n;
    return n;
}

// The game's boxes, whatever their caption (the library's own say "Orlix Error"), or its window.
std::vector<vumi_test::TopWindow> Shown(const vumi_test::Watcher& display, bool boxes) {
    std::vector<vumi_test::TopWindow> shown;
    for (const vumi_test::TopWindow& w : vumi_test::WindowsShown(display))
        if (boxes ? w.dialog : !w.dialog && w.name == kCaption) shown.push_back(w);
    return shown;
}

// What the folder it is started in holds: none of the game's data; a folder named like a data
// folder, of notes; or one data file of the game's.
enum class Start { NoData, DataOfNotes, SomeData };
enum class Beside { GameFolder, Nothing };
// How the run ends: the player answers the box, or the session ends (SIGTERM) while it is up, or
// while the game plays.
enum class End { AnswerTheBox, Terminate };

TEST(GameStartedOutside, AFolderWithoutDataSendsTheGameToItsFolderOrToOneBox) {
    const char* gameDir = vumi_test::GameDirAndXdotool();
    ASSERT_NE(gameDir, nullptr);
    struct Case {
        const char* what;
        Start start;
        Beside beside;
        End end;
    };
    const Case cases[] = {
        {"the game folder beside the program", Start::NoData, Beside::GameFolder, End::Terminate},
        {"a Data of notes, the game folder beside the program", Start::DataOfNotes, Beside::GameFolder,
         End::Terminate},
        {"a Data of notes, nothing beside the program, SIGTERM at the box", Start::DataOfNotes,
         Beside::Nothing, End::Terminate},
        {"nothing beside the program, the box answered", Start::NoData, Beside::Nothing, End::AnswerTheBox},
        {"nothing beside the program, SIGTERM at the box", Start::NoData, Beside::Nothing, End::Terminate},
        // Some of the data makes the folder the game's, as it always was: its missing files are told
        // one by one, the first in a box of the library's.
        {"some data, the game folder beside the program", Start::SomeData, Beside::GameFolder,
         End::Terminate},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const vumi_test::PrivateDisplay display("vumi-outside");
        ASSERT_TRUE(display.Ready()) << display.Why();
        const vumi_test::XServer& server = display.server;
        const vumi_test::Watcher& watcher = *display.watcher;
        const vumi_test::TempFolder& root = display.root;
        // The program's own folder, with or without the game's folder beside it.
        const fs::path programs = root / "programs";
        const std::string program = vumi_test::ProgramIn(VUMI_PATH, programs);
        ASSERT_FALSE(program.empty());
        const fs::path besideFolder = programs / "run";
        if (c.beside == Beside::GameFolder) vumi_test::MakeGameFolder(besideFolder, gameDir);
        // A player's folder: files and folders, none of them the game's.
        const fs::path start = root / "home";
        fs::create_directories(start / "Documents");
        std::ofstream(start / "notes.txt") << "not the game's\n";
        if (c.start == Start::DataOfNotes) {
            fs::create_directory(start / "Data");
            std::ofstream(start / "Data" / "notes.txt") << "a player's own notes\n";
        }
        if (c.start == Start::SomeData) {
            fs::create_directory(start / "data");
            fs::copy_file(fs::path(gameDir) / "data" / "Stage0.ves", start / "data" / "Stage0.ves");
        }
        const bool playsBeside = c.start != Start::SomeData && c.beside == Beside::GameFolder;
        const auto startBefore = vumi_test::FolderListing(start);
        const auto programsBefore = vumi_test::FolderListing(programs);

        const std::string errors = (root / "stderr.txt").string();
        vumi_test::StartedGame started(program.c_str(), root.Path(), start, server.Name(), errors);
        ASSERT_GE(started.pid, 0);
        const auto exited = [&] { return started.Exited(); };
        if (playsBeside) {
            const auto up = [&] { return !Shown(watcher, false).empty() || !Shown(watcher, true).empty(); };
            if (!started.Plays(up) || Shown(watcher, false).empty()) {
                started.Stop();
                ADD_FAILURE() << "the game does not play; it said:\n" << vumi_test::ReadFile(errors);
                continue;
            }
            EXPECT_TRUE(Shown(watcher, true).empty()) << "no box";
            kill(started.pid, SIGTERM);
        } else {
            std::vector<vumi_test::TopWindow> boxes;
            vumi_test::WaitUntil([&] { return exited() || !(boxes = Shown(watcher, true)).empty(); }, 120);
            if (boxes.empty()) {
                started.Stop();
                ADD_FAILURE() << "no box; it said:\n" << vumi_test::ReadFile(errors);
                continue;
            }
            EXPECT_EQ(boxes[0].name, c.start == Start::SomeData ? "Orlix Error" : kCaption);
            EXPECT_TRUE(Shown(watcher, false).empty()) << "no game window";
            if (c.end == End::AnswerTheBox) {
                // Return, as the player presses OK; again, as the player would, if the box missed it.
                vumi_test::WaitUntil(
                    [&] {
                        const std::string key = "DISPLAY=" + server.Name() + " xdotool windowfocus --sync " +
                                                std::to_string(boxes[0].id) + " key Return 2>/dev/null";
                        EXPECT_EQ(system(key.c_str()), 0);
                        return vumi_test::WaitUntil(exited, 2);
                    },
                    60);
            } else {
                kill(started.pid, SIGTERM);
            }
        }
        if (!vumi_test::WaitUntil(exited, 60)) {
            started.Stop();
            ADD_FAILURE() << "the game goes on; it said:\n" << vumi_test::ReadFile(errors);
            continue;
        }
        const std::string said = vumi_test::ReadFile(errors);
        ASSERT_TRUE(WIFEXITED(started.status)) << "ended by signal " << WTERMSIG(started.status) << "\n"
                                               << said;
        const std::string shownStart = fs::canonical(start).string();
        const std::string shownBeside = fs::canonical(programs).string() + "/run";
        EXPECT_EQ(vumi_test::FolderListing(start), startBefore) << "the start folder is left as it was";
        if (c.start == Start::SomeData) {
            EXPECT_EQ(WEXITSTATUS(started.status), 0) << said;
            EXPECT_NE(said.find("Orlix Error: " + shownStart + "/bmp/vumi_main.dar"), std::string::npos)
                << said;
            EXPECT_EQ(CountOf(said, "no game data"), 0u) << said;
            EXPECT_EQ(vumi_test::FolderListing(programs), programsBefore) << "the folder beside is not used";
            continue;
        }
        EXPECT_EQ(CountOf(said, "Orlix Error"), 0u) << said;
        if (playsBeside) {
            EXPECT_EQ(WEXITSTATUS(started.status), 0) << said;
            EXPECT_EQ(
                CountOf(said, "vumi: no game data in " + shownStart + ", playing in " + shownBeside + "\n"),
                1u)
                << said;
            EXPECT_TRUE(fs::exists(besideFolder / "Config.inf"))
                << "the settings are written where it played";
        } else {
            EXPECT_EQ(WEXITSTATUS(started.status), 255) << said;
            // The box's text, also on standard error: once, naming both folders looked in.
            EXPECT_EQ(CountOf(said, std::string(kCaption) + ": "), 1u) << said;
            EXPECT_EQ(CountOf(said, "[" + shownStart + "]"), 1u) << said;
            EXPECT_EQ(CountOf(said, "[" + shownBeside + "]"), 1u) << said;
            EXPECT_EQ(vumi_test::FolderListing(programs), programsBefore) << "nothing is written beside it";
        }
    }
}

}  // namespace

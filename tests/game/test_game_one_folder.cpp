// The game program started as a player starts it, on a private X server: one game per game folder
// whatever the session, a start without its scores that names the file, and a refused start that
// shows its box however the running game's window comes and goes while it looks.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#include <xcb/xcb.h>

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
using vumi_test::TopWindow;

constexpr const char* kCaption = "ZORVEK/MALTHEN";
const std::string kRefused = "二重起動はできないっすよ？";

// The game's own window, and a box of the game, among those shown.
xcb_window_t GameWindow(const vumi_test::Watcher& watcher) {
    for (const TopWindow& t : vumi_test::WindowsShown(watcher))
        if (!t.dialog && t.name.rfind(kCaption, 0) == 0) return t.id;
    return 0;
}
xcb_window_t BoxWindow(const vumi_test::Watcher& watcher) {
    for (const TopWindow& t : vumi_test::WindowsShown(watcher))
        if (t.dialog && t.name == kCaption) return t.id;
    return 0;
}

// Presses Return in the box until the program ends, as a player would.
bool AnswerTheBox(vumi_test::StartedGame& started, const std::string& display, xcb_window_t box) {
    return vumi_test::WaitUntil(
        [&] {
            const std::string key = "DISPLAY=" + display + " xdotool windowfocus --sync " +
                                    std::to_string(box) + " key Return 2>/dev/null";
            EXPECT_EQ(system(key.c_str()), 0);
            return vumi_test::WaitUntil([&] { return started.Exited(); }, 2);
        },
        60);
}

// Two games on one folder from two sessions (each its own runtime folder, as another login, su or
// sudo has): the second is refused with the game's box and writes nothing; the first plays on and
// ends as it would have.
TEST(GameOneFolder, ASecondGameOnTheFolderIsRefusedWhateverItsSession) {
    const char* gameDir = vumi_test::GameDirAndXdotool();
    ASSERT_NE(gameDir, nullptr);
    const vumi_test::PrivateDisplay display("vumi-one-folder");
    ASSERT_TRUE(display.Ready()) << display.Why();
    const vumi_test::XServer& server = display.server;
    const vumi_test::Watcher& watcher = *display.watcher;
    const vumi_test::TempFolder& first = display.root;
    const vumi_test::TempFolder second("vumi-one-folder");
    ASSERT_FALSE(second.Path().empty());
    const fs::path game = first / "game";
    vumi_test::MakeGameFolder(game, gameDir);
    std::ofstream(game / "Config.inf") << "SCREENMODE=0\n";
    const std::string firstSaid = (first / "stderr.txt").string();
    vumi_test::StartedGame running(VUMI_PATH, first.Path(), game, server.Name(), firstSaid);
    ASSERT_GE(running.pid, 0);
    if (!running.Plays([&] { return GameWindow(watcher) != 0; }))
        FAIL() << "the game does not play; it said:\n" << vumi_test::ReadFile(firstSaid);
    const auto before = vumi_test::FolderListing(game);

    const std::string secondSaid = (second / "stderr.txt").string();
    vumi_test::StartedGame refused(VUMI_PATH, second.Path(), game, server.Name(), secondSaid);
    ASSERT_GE(refused.pid, 0);
    xcb_window_t box = 0;
    vumi_test::WaitUntil([&] { return refused.Exited() || (box = BoxWindow(watcher)) != 0; }, 120);
    ASSERT_NE(box, 0u) << "no box for the second start; it said:\n" << vumi_test::ReadFile(secondSaid);
    EXPECT_TRUE(AnswerTheBox(refused, server.Name(), box)) << "the second start goes on";
    ASSERT_TRUE(WIFEXITED(refused.status));
    EXPECT_EQ(WEXITSTATUS(refused.status), 255);
    const std::string said = vumi_test::ReadFile(secondSaid);
    EXPECT_NE(said.find(kRefused), std::string::npos) << said;
    EXPECT_EQ(vumi_test::FolderListing(game), before) << "the refused start wrote into the folder";

    // The first ends as the player ends it, and writes its scores and settings whole.
    ASSERT_FALSE(running.Exited()) << vumi_test::ReadFile(firstSaid);
    kill(running.pid, SIGTERM);
    ASSERT_TRUE(vumi_test::WaitUntil([&] { return running.Exited(); }, 60));
    ASSERT_TRUE(WIFEXITED(running.status));
    EXPECT_EQ(WEXITSTATUS(running.status), 0) << vumi_test::ReadFile(firstSaid);
    EXPECT_NE(vumi_test::ReadFile((game / "Config.inf").string()).find("SCREENMODE=0\n"), std::string::npos);
    EXPECT_EQ(fs::file_size(game / "data" / "score.dat"),
              fs::file_size(fs::path(gameDir) / "data" / "score.dat"));
    EXPECT_EQ(vumi_test::NamesBeside(game / "data" / "score.dat"), std::vector<std::string>{});
}

// A game folder without its scores (a player removed them to start the ranking afresh, or a folder
// stands in their place): the box says to reinstall, and standard error names the file and what
// brings it back. Nothing is written.
TEST(GameOneFolder, AStartWithoutItsScoresNamesTheFileAndWritesNothing) {
    const char* gameDir = vumi_test::GameDirAndXdotool();
    ASSERT_NE(gameDir, nullptr);
    struct Case {
        const char* what;
        void (*prepare)(const fs::path& scores);
        const char* said;  // after the file's path
    };
    const Case cases[] = {
        {"removed", [](const fs::path& scores) { fs::remove(scores); },
         " is missing: ./play.sh writes it again\n"},
        {"a folder in its place",
         [](const fs::path& scores) {
             fs::remove(scores);
             fs::create_directories(scores / "inside");
         },
         " is a folder, not a file: remove it, and ./play.sh writes the file\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const vumi_test::PrivateDisplay display("vumi-no-scores");
        ASSERT_TRUE(display.Ready()) << display.Why();
        const vumi_test::XServer& server = display.server;
        const vumi_test::Watcher& watcher = *display.watcher;
        const vumi_test::TempFolder& root = display.root;
        const fs::path game = root / "game";
        vumi_test::MakeGameFolder(game, gameDir);
        c.prepare(game / "data" / "score.dat");
        const auto before = vumi_test::FolderListing(game);
        const std::string errors = (root / "stderr.txt").string();
        vumi_test::StartedGame started(VUMI_PATH, root.Path(), game, server.Name(), errors);
        ASSERT_GE(started.pid, 0);
        xcb_window_t box = 0;
        vumi_test::WaitUntil([&] { return started.Exited() || (box = BoxWindow(watcher)) != 0; }, 120);
        ASSERT_NE(box, 0u) << "no box; it said:\n" << vumi_test::ReadFile(errors);
        EXPECT_TRUE(AnswerTheBox(started, server.Name(), box));
        ASSERT_TRUE(WIFEXITED(started.status));
        EXPECT_EQ(WEXITSTATUS(started.status), 255);
        const std::string said = vumi_test::ReadFile(errors);
        EXPECT_NE(said.find("vumi: " + fs::canonical(game).string() + "/data/score.dat" + c.said),
                  std::string::npos)
            << said;
        EXPECT_NE(said.find("初期化に失敗しました。\n再インストールして下さい。"), std::string::npos) << said;
        EXPECT_EQ(vumi_test::FolderListing(game), before);
    }
}

}  // namespace

// The game started a second time while it runs, on a private X server with a window manager and
// without one, in window and full-screen mode: the second start's box must stand above the running
// game's window while the player goes on with the game, and nothing of the running game may change.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "tests/game/game_start.h"
#include "tests/game/x_windows.h"
#include "tests/program_start.h"
#include "tests/temp_files.h"
#include "tests/x_server.h"

namespace {

namespace fs = std::filesystem;
using vumi_test::TopWindow;

constexpr const char* kCaption = "ZORVEK/MALTHEN";
const std::string kRefused = "二重起動はできないっすよ？";

// Where `pick` finds a window in `stacked` (bottom to top), -1 where none.
template <typename Pick>
int IndexOf(const std::vector<TopWindow>& stacked, Pick pick) {
    for (size_t i = 0; i < stacked.size(); ++i)
        if (pick(stacked[i])) return static_cast<int>(i);
    return -1;
}
// The game's own window (its title may carry a state after the name), and a box of the game.
bool IsGame(const TopWindow& t) {
    return !t.dialog && t.name.compare(0, std::strlen(kCaption), kCaption) == 0;
}
bool IsBox(const TopWindow& t) {
    return t.dialog && t.name == kCaption;
}

// The path of a program on PATH (empty when it is not there).
std::string Which(const std::string& program) {
    FILE* p = popen(("command -v " + program + " 2>/dev/null").c_str(), "r");
    if (!p) return "";
    char line[512] = {};
    const bool found = std::fgets(line, sizeof line, p) != nullptr;
    pclose(p);
    std::string path = found ? line : "";
    while (!path.empty() && path.back() == '\n') path.pop_back();
    return path;
}

// A window manager on the display for as long as the object lives.
class WindowManager {
public:
    WindowManager(const std::string& display, const fs::path& home, const vumi_test::Watcher& watcher) {
        const std::string openbox = Which("openbox");
        if (openbox.empty()) return;
        pid_ = vumi_test::StartProgram(openbox.c_str(), "openbox", home.string(),
                                       {"DISPLAY=" + display, "HOME=" + home.string()}, {},
                                       (home / "openbox.txt").string());
        // Up once it names itself on the root, as window managers do.
        xcb_connection_t* c = watcher.Connection();
        const xcb_atom_t check = vumi_test::Atom(c, "_NET_SUPPORTING_WM_CHECK");
        up_ = vumi_test::WaitUntil(
            [&] { return !vumi_test::PropertyItems(c, watcher.Root(), check, XCB_ATOM_WINDOW).empty(); }, 30);
    }
    ~WindowManager() {
        if (pid_ <= 0) return;
        kill(pid_, SIGTERM);
        waitpid(pid_, nullptr, 0);
    }
    WindowManager(const WindowManager&) = delete;
    WindowManager& operator=(const WindowManager&) = delete;
    bool Up() const { return up_; }

private:
    pid_t pid_ = -1;
    bool up_ = false;
};

// What the player does to go on with the game: brings its window forward (with a window manager,
// as a click on it would) and presses a key of the game. `sync`: waits until the window has the
// focus (a window manager may rightly give it to a box of the window instead).
void GoOnPlaying(const std::string& display, xcb_window_t game, bool managed, bool sync) {
    const std::string to = "DISPLAY=" + display + " xdotool " +
                           (managed ? "windowactivate " : "windowfocus ") + (sync ? "--sync " : "") +
                           std::to_string(game) + " 2>/dev/null; DISPLAY=" + display +
                           " xdotool key Left 2>/dev/null";
    EXPECT_EQ(system(to.c_str()), 0);
}

TEST(GameSecondStart, TheRefusedStartsBoxStandsAboveTheRunningGame) {
    const char* gameDir = vumi_test::GameDirAndXdotool();
    ASSERT_NE(gameDir, nullptr);
    ASSERT_FALSE(Which("openbox").empty()) << "openbox is missing (scripts/setup.sh installs it)";
    struct Case {
        const char* what;
        int screenMode;  // 0 window, 1 full screen
        bool windowManager;
    };
    const Case cases[] = {
        {"window, openbox", 0, true},
        {"full screen, openbox", 1, true},
        {"window, no window manager", 0, false},
        {"full screen, no window manager", 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        vumi_test::XServer server;
        ASSERT_TRUE(server.Start()) << "Xvfb could not be started: " << server.Error();
        const vumi_test::Watcher watcher(server.Name());
        ASSERT_TRUE(watcher.Connected());
        const vumi_test::TempFolder root("vumi-second-start");
        ASSERT_FALSE(root.Path().empty());
        std::unique_ptr<WindowManager> manager;
        if (c.windowManager) {
            manager = std::make_unique<WindowManager>(server.Name(), root.Path(), watcher);
            ASSERT_TRUE(manager->Up())
                << "openbox did not come up: " << vumi_test::ReadAll(root / "openbox.txt");
        }
        const fs::path game = root / "game";
        vumi_test::MakeGameFolder(game, gameDir);
        std::ofstream(game / "Config.inf") << "SCREENMODE=" << c.screenMode << "\n";
        const auto stacked = [&] { return ClientsStacked(watcher); };
        const std::string firstSaid = (root / "first.txt").string();
        vumi_test::StartedGame first(VUMI_PATH, root.Path(), game, server.Name(), firstSaid);
        ASSERT_GE(first.pid, 0);
        if (!first.Plays([&] { return IndexOf(stacked(), IsGame) >= 0; }))
            FAIL() << "the game does not play; it said:\n" << vumi_test::ReadAll(firstSaid);
        const xcb_window_t gameWindow = stacked()[IndexOf(stacked(), IsGame)].id;
        GoOnPlaying(server.Name(), gameWindow, c.windowManager, true);

        // The same folder and session: the running game holds the lock.
        const std::string secondSaid = (root / "second.txt").string();
        vumi_test::StartedGame second(VUMI_PATH, root.Path(), game, server.Name(), secondSaid);
        ASSERT_GE(second.pid, 0);
        const bool boxUp =
            vumi_test::WaitUntil([&] { return second.Exited() || IndexOf(stacked(), IsBox) >= 0; }, 60);
        ASSERT_TRUE(boxUp && !second.Exited()) << "no box for the second start; it said:\n"
                                               << vumi_test::ReadAll(secondSaid);
        EXPECT_NE(vumi_test::ReadAll(secondSaid).find(kRefused), std::string::npos);
        GoOnPlaying(server.Name(), gameWindow, c.windowManager, !c.windowManager);
        // The window manager restacks in its own time: a box that goes below goes within seconds.
        const auto boxBelow = [](const std::vector<TopWindow>& s) {
            return IndexOf(s, IsBox) < IndexOf(s, IsGame);
        };
        vumi_test::WaitUntil([&] { return boxBelow(stacked()); }, 3);
        const std::vector<TopWindow> now = stacked();
        const int box = IndexOf(now, IsBox), running = IndexOf(now, IsGame);
        ASSERT_GE(running, 0) << "the running game's window has gone";
        EXPECT_GT(box, running) << "the box is below the running game's window";

        // Answered, the second start ends, and the running game plays on as it was.
        const xcb_window_t boxWindow = box >= 0 ? now[box].id : 0;
        const std::string answer = "DISPLAY=" + server.Name() + " xdotool windowfocus --sync " +
                                   std::to_string(boxWindow) + " key Return 2>/dev/null";
        EXPECT_EQ(system(answer.c_str()), 0);
        EXPECT_TRUE(vumi_test::WaitUntil([&] { return second.Exited(); }, 30)) << "the second start goes on";
        EXPECT_TRUE(WIFEXITED(second.status));
        EXPECT_FALSE(first.Exited()) << "the running game ended; it said:\n" << vumi_test::ReadAll(firstSaid);
        EXPECT_GE(IndexOf(stacked(), [&](const TopWindow& t) { return t.id == gameWindow; }), 0)
            << "the running game's window is no longer shown";
    }
}

}  // namespace

// The game started a second time while it runs, on a private X server with a window manager and
// without one, in window and full-screen mode: the second start's box must stand above the running
// game's window while the player goes on with the game, and nothing of the running game may change
// (its window's size, place and states, its folder, how it ends).
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/system.h"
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

// Returns once the window manager has handled every request made before: it answers a request for
// the frame extents of a window of ours by setting them, and handles requests in order. False when
// it does not answer within `seconds`.
bool WindowManagerCaughtUp(const vumi_test::Watcher& watcher, int seconds = 60) {
    xcb_connection_t* c = watcher.Connection();
    const xcb_window_t w = xcb_generate_id(c);
    xcb_create_window(c, XCB_COPY_FROM_PARENT, w, watcher.Root(), 0, 0, 1, 1, 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT, 0, nullptr);
    xcb_client_message_event_t request = {};
    request.response_type = XCB_CLIENT_MESSAGE;
    request.format = 32;
    request.window = w;
    request.type = vumi_test::Atom(c, "_NET_REQUEST_FRAME_EXTENTS");
    xcb_send_event(c, 0, watcher.Root(),
                   XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&request));
    xcb_flush(c);
    const xcb_atom_t extents = vumi_test::Atom(c, "_NET_FRAME_EXTENTS");
    const bool answered = vumi_test::WaitUntil(
        [&] { return !vumi_test::PropertyItems(c, w, extents, XCB_ATOM_CARDINAL).empty(); }, seconds);
    xcb_destroy_window(c, w);
    xcb_flush(c);
    return answered;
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
        // Up once it names itself on the root, as window managers do, and answers requests: it drops
        // those that come while it is still starting (a window mapped then is never managed), so it
        // is asked until it answers.
        xcb_connection_t* c = watcher.Connection();
        const xcb_atom_t check = vumi_test::Atom(c, "_NET_SUPPORTING_WM_CHECK");
        up_ =
            vumi_test::WaitUntil(
                [&] { return !vumi_test::PropertyItems(c, watcher.Root(), check, XCB_ATOM_WINDOW).empty(); },
                30) &&
            vumi_test::WaitUntil([&] { return WindowManagerCaughtUp(watcher, 1); }, 30);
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

// What a player sees of the running game's window and what must not change: its size and place on
// the screen and the states the window manager holds for it (full screen, above).
std::vector<uint32_t> Looks(const vumi_test::Watcher& watcher, xcb_window_t w) {
    xcb_connection_t* c = watcher.Connection();
    std::vector<uint32_t> looks;
    if (xcb_get_geometry_reply_t* g = xcb_get_geometry_reply(c, xcb_get_geometry(c, w), nullptr)) {
        looks = {g->width, g->height};
        free(g);
    }
    if (xcb_translate_coordinates_reply_t* t = xcb_translate_coordinates_reply(
            c, xcb_translate_coordinates(c, w, watcher.Root(), 0, 0), nullptr)) {
        looks.push_back(static_cast<uint32_t>(t->dst_x));
        looks.push_back(static_cast<uint32_t>(t->dst_y));
        free(t);
    }
    for (uint32_t state : vumi_test::PropertyItems(c, w, vumi_test::Atom(c, "_NET_WM_STATE"), XCB_ATOM_ATOM))
        looks.push_back(state);
    return looks;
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
        const vumi_test::PrivateDisplay display("vumi-second-start");
        ASSERT_TRUE(display.Ready()) << display.Why();
        const vumi_test::XServer& server = display.server;
        const vumi_test::Watcher& watcher = *display.watcher;
        const vumi_test::TempFolder& root = display.root;
        std::unique_ptr<WindowManager> manager;
        if (c.windowManager) {
            manager = std::make_unique<WindowManager>(server.Name(), root.Path(), watcher);
            ASSERT_TRUE(manager->Up())
                << "openbox did not come up: " << vumi_test::ReadFile(root / "openbox.txt");
        }
        const fs::path game = root / "game";
        vumi_test::MakeGameFolder(game, gameDir);
        std::ofstream(game / "Config.inf") << "SCREENMODE=" << c.screenMode << "\n";
        const auto stacked = [&] { return ClientsStacked(watcher); };
        const std::string firstSaid = (root / "first.txt").string();
        vumi_test::StartedGame first(VUMI_PATH, root.Path(), game, server.Name(), firstSaid);
        ASSERT_GE(first.pid, 0);
        if (!first.Plays([&] { return IndexOf(stacked(), IsGame) >= 0; }))
            FAIL() << "the game does not play; it said:\n" << vumi_test::ReadFile(firstSaid);
        const xcb_window_t gameWindow = stacked()[IndexOf(stacked(), IsGame)].id;
        GoOnPlaying(server.Name(), gameWindow, c.windowManager, true);
        if (c.windowManager) {
            ASSERT_TRUE(WindowManagerCaughtUp(watcher));
        }
        const std::vector<uint32_t> looked = Looks(watcher, gameWindow);
        const auto filesBefore = vumi_test::FolderListing(game);

        // The same folder and session: the running game holds the lock.
        const std::string secondSaid = (root / "second.txt").string();
        vumi_test::StartedGame second(VUMI_PATH, root.Path(), game, server.Name(), secondSaid);
        ASSERT_GE(second.pid, 0);
        const bool boxUp =
            vumi_test::WaitUntil([&] { return second.Exited() || IndexOf(stacked(), IsBox) >= 0; }, 60);
        ASSERT_TRUE(boxUp && !second.Exited()) << "no box for the second start; it said:\n"
                                               << vumi_test::ReadFile(secondSaid);
        EXPECT_NE(vumi_test::ReadFile(secondSaid).find(kRefused), std::string::npos);
        GoOnPlaying(server.Name(), gameWindow, c.windowManager, !c.windowManager);
        // Whatever the window manager restacks for the player's click, it has done it by now.
        if (c.windowManager) {
            ASSERT_TRUE(WindowManagerCaughtUp(watcher)) << "the window manager does not answer";
        }
        const std::vector<TopWindow> now = stacked();
        const int box = IndexOf(now, IsBox), running = IndexOf(now, IsGame);
        ASSERT_GE(running, 0) << "the running game's window has gone";
        EXPECT_GT(box, running) << "the box is below the running game's window";
        if (box >= 0) {
            EXPECT_EQ(vumi_test::PropertyItems(watcher.Connection(), now[box].id, XCB_ATOM_WM_TRANSIENT_FOR,
                                               XCB_ATOM_WINDOW),
                      std::vector<uint32_t>{gameWindow})
                << "the box does not stand for the running game's window";
        }

        // Answered, the second start ends, and the running game plays on as it was.
        const xcb_window_t boxWindow = box >= 0 ? now[box].id : 0;
        const std::string answer = "DISPLAY=" + server.Name() + " xdotool windowfocus --sync " +
                                   std::to_string(boxWindow) + " key Return 2>/dev/null";
        EXPECT_EQ(system(answer.c_str()), 0);
        EXPECT_TRUE(vumi_test::WaitUntil([&] { return second.Exited(); }, 30)) << "the second start goes on";
        EXPECT_TRUE(WIFEXITED(second.status) && WEXITSTATUS(second.status) == 255) << second.status;
        EXPECT_FALSE(first.Exited()) << "the running game ended; it said:\n"
                                     << vumi_test::ReadFile(firstSaid);
        EXPECT_GE(IndexOf(stacked(), [&](const TopWindow& t) { return t.id == gameWindow; }), 0)
            << "the running game's window is no longer shown";
        if (c.windowManager) {
            ASSERT_TRUE(WindowManagerCaughtUp(watcher));
        }
        EXPECT_EQ(Looks(watcher, gameWindow), looked) << "the running game's window has changed";
        EXPECT_EQ(vumi_test::FolderListing(game), filesBefore)
            << "the second start wrote into the game folder";
        // The running game ends as it would have without the second start.
        kill(first.pid, SIGTERM);
        EXPECT_TRUE(vumi_test::WaitUntil([&] { return first.Exited(); }, 60)) << "the running game goes on";
        EXPECT_TRUE(WIFEXITED(first.status) && WEXITSTATUS(first.status) == 0)
            << first.status << "; it said:\n"
            << vumi_test::ReadFile(firstSaid);
    }
}

}  // namespace

namespace {

// A client that maps and destroys windows as fast as it can, each claiming to be process `pid`'s
// (as the running game's window does): a refused start that looks for that process's window finds
// one that is gone a moment later. Runs until killed.
[[noreturn]] void FlashWindows(const std::string& display, pid_t pid) {
    xcb_connection_t* c = xcb_connect(display.c_str(), nullptr);
    if (xcb_connection_has_error(c)) _exit(1);
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    const xcb_atom_t pidAtom = vumi_test::Atom(c, "_NET_WM_PID");
    const auto claimed = static_cast<uint32_t>(pid);
    // Up to 64 at a time, each destroyed some round trips after it was mapped: long enough to be seen
    // shown, too short to be used.
    std::deque<xcb_window_t> shown;
    for (;;) {
        const xcb_window_t w = xcb_generate_id(c);
        xcb_create_window(c, XCB_COPY_FROM_PARENT, w, screen->root, 0, 0, 240, 240, 0,
                          XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, 0, nullptr);
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, w, pidAtom, XCB_ATOM_CARDINAL, 32, 1, &claimed);
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, w, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 8,
                            std::strlen(kCaption), kCaption);
        xcb_map_window(c, w);
        shown.push_back(w);
        if (shown.size() > 64) {
            xcb_destroy_window(c, shown.front());
            shown.pop_front();
        }
        free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
        if (xcb_connection_has_error(c)) _exit(1);
    }
}

// What a refused start left: its box shown, then answered; false (the failure said) otherwise.
void ExpectItsBox(vumi_test::StartedGame& second, const vumi_test::Watcher& watcher,
                  const std::string& display, const std::string& said) {
    xcb_window_t box = 0;
    vumi_test::WaitUntil(
        [&] {
            if (second.Exited()) return true;
            for (const TopWindow& t : ClientsStacked(watcher))
                if (IsBox(t)) box = t.id;
            return box != 0;
        },
        120);
    if (box == 0) {
        std::string shown;
        for (const TopWindow& t : ClientsStacked(watcher))
            shown += " [" + t.name + (t.dialog ? ", a box]" : "]");
        ADD_FAILURE() << "no box for the second start (status " << second.status
                      << "); windows shown:" << shown << "; it said:\n"
                      << vumi_test::ReadFile(said);
        return;
    }
    const bool ended = vumi_test::WaitUntil(
        [&] {
            const std::string key = "DISPLAY=" + display + " xdotool windowfocus --sync " +
                                    std::to_string(box) + " key Return 2>/dev/null";
            EXPECT_EQ(system(key.c_str()), 0);
            return vumi_test::WaitUntil([&] { return second.Exited(); }, 2);
        },
        60);
    EXPECT_TRUE(ended) << "the second start goes on";
    const std::string text = vumi_test::ReadFile(said);
    EXPECT_TRUE(WIFEXITED(second.status) && WEXITSTATUS(second.status) == 255)
        << "status " << second.status << "; it said:\n"
        << text;
    EXPECT_EQ(text.find("X Error"), std::string::npos) << text;
}

// A process that holds the game folder, as the running game does, and then does `then` (which does
// not return). Its pid, or -1 where it does not hold the folder.
template <typename Then>
pid_t HoldFolder(const fs::path& game, Then then) {
    int held[2];
    if (pipe(held) != 0) return -1;
    const pid_t parent = getpid();
    const pid_t holder = fork();
    if (holder == 0) {
        // It goes with the suite, even one that dies: it would hold the suite's output open.
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (getppid() != parent) _exit(1);
        close(held[0]);
        const char ok = plat::AcquireFolderLock(game.string()) == plat::InstanceLock::Acquired;
        if (!ok || write(held[1], &ok, 1) != 1) _exit(1);
        then();
    }
    close(held[1]);
    char ok = 0;
    const bool holds = holder > 0 && read(held[0], &ok, 1) == 1 && ok;
    close(held[0]);
    if (holder > 0 && !holds) {
        kill(holder, SIGKILL);
        waitpid(holder, nullptr, 0);
    }
    return holds ? holder : -1;
}

}  // namespace

// The running game's window goes while the refused start looks for it, or the windows that claim
// its process come and go: the box shows every time, over the game where it can, alone where it
// cannot, and the refused start never dies of an X error.
TEST(GameSecondStart, TheBoxShowsWhateverTheRunningGamesWindowDoesMeanwhile) {
    const char* gameDir = vumi_test::GameDirAndXdotool();
    ASSERT_NE(gameDir, nullptr);
    const vumi_test::PrivateDisplay display("vumi-second-start");
    ASSERT_TRUE(display.Ready()) << display.Why();
    const vumi_test::XServer& server = display.server;
    const vumi_test::Watcher& watcher = *display.watcher;
    const vumi_test::TempFolder& root = display.root;
    const fs::path game = root / "game";
    vumi_test::MakeGameFolder(game, gameDir);
    std::ofstream(game / "Config.inf") << "SCREENMODE=0\n";
    constexpr int kRounds = 6;
    // The running game killed as soon as the second start says it is refused: right when it
    // looks for the game's window.
    for (int round = 0; round < kRounds; ++round) {
        SCOPED_TRACE("the running game ends, round " + std::to_string(round));
        // Files of the round's own: what an earlier round's start said must not read as this one's.
        const std::string firstSaid = (root / ("first" + std::to_string(round) + ".txt")).string(),
                          secondSaid = (root / ("second" + std::to_string(round) + ".txt")).string();
        vumi_test::StartedGame first(VUMI_PATH, root.Path(), game, server.Name(), firstSaid);
        ASSERT_GE(first.pid, 0);
        // Its own window, not one the last round left behind.
        const auto ownWindow = [&] {
            xcb_connection_t* c = watcher.Connection();
            for (const TopWindow& t : ClientsStacked(watcher))
                if (IsGame(t) &&
                    vumi_test::PropertyItems(c, t.id, vumi_test::Atom(c, "_NET_WM_PID"), XCB_ATOM_CARDINAL) ==
                        std::vector<uint32_t>{uint32_t(first.pid)})
                    return true;
            return false;
        };
        ASSERT_TRUE(first.Plays(ownWindow)) << vumi_test::ReadFile(firstSaid);
        vumi_test::StartedGame second(VUMI_PATH, root.Path(), game, server.Name(), secondSaid);
        ASSERT_GE(second.pid, 0);
        const bool refused = vumi_test::WaitUntil(
            [&] {
                return second.Exited() || vumi_test::ReadFile(secondSaid).find(kRefused) != std::string::npos;
            },
            120);
        EXPECT_TRUE(refused && !second.Exited())
            << "the second start ended (status " << second.status << "); the running game "
            << (first.Exited() ? "has ended too, status " : "runs, status ") << first.status;
        first.Stop();
        ExpectItsBox(second, watcher, server.Name(), secondSaid);
        if (HasFailure()) ADD_FAILURE() << "the running game said:\n" << vumi_test::ReadFile(firstSaid);
    }
    // Windows that claim the running game's process, mapped and destroyed without a pause. The
    // process that holds the game folder stands in for the game.
    for (int round = 0; round < kRounds; ++round) {
        SCOPED_TRACE("windows come and go, round " + std::to_string(round));
        vumi_test::Child holder(HoldFolder(game, [&] { FlashWindows(server.Name(), getpid()); }));
        ASSERT_GT(holder.pid, 0) << "the stand-in does not hold the folder";
        const std::string secondSaid = (root / ("flashed" + std::to_string(round) + ".txt")).string();
        vumi_test::StartedGame second(VUMI_PATH, root.Path(), game, server.Name(), secondSaid);
        ASSERT_GE(second.pid, 0);
        ExpectItsBox(second, watcher, server.Name(), secondSaid);
    }
}

namespace {

// Shows one window that claims process `pid`'s, as the running game's window does, with the events
// its client asks of it, and runs until killed.
[[noreturn]] void ShowClaimingWindow(const std::string& display, pid_t pid) {
    xcb_connection_t* c = xcb_connect(display.c_str(), nullptr);
    if (xcb_connection_has_error(c)) _exit(1);
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    const xcb_window_t w = xcb_generate_id(c);
    const uint32_t events = XCB_EVENT_MASK_EXPOSURE | XCB_EVENT_MASK_STRUCTURE_NOTIFY;
    xcb_create_window(c, XCB_COPY_FROM_PARENT, w, screen->root, 300, 200, 320, 240, 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, XCB_CW_EVENT_MASK, &events);
    const auto claimed = static_cast<uint32_t>(pid);
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, w, vumi_test::Atom(c, "_NET_WM_PID"), XCB_ATOM_CARDINAL, 32,
                        1, &claimed);
    const char name[] = "another client";
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, w, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 8, sizeof name - 1,
                        name);
    xcb_map_window(c, w);
    xcb_flush(c);
    while (xcb_generic_event_t* e = xcb_wait_for_event(c)) free(e);
    _exit(1);
}

// What other clients may have written on `w`: each property (name, type, format, bytes) and the
// events that all clients together ask of it and keep from its parents.
std::vector<std::string> WrittenOn(xcb_connection_t* c, xcb_window_t w) {
    std::vector<std::string> written;
    xcb_list_properties_reply_t* list = xcb_list_properties_reply(c, xcb_list_properties(c, w), nullptr);
    const xcb_atom_t* atoms = list ? xcb_list_properties_atoms(list) : nullptr;
    for (int i = 0; list && i < xcb_list_properties_atoms_length(list); ++i) {
        std::string line;
        if (xcb_get_atom_name_reply_t* name =
                xcb_get_atom_name_reply(c, xcb_get_atom_name(c, atoms[i]), nullptr)) {
            line.assign(xcb_get_atom_name_name(name),
                        static_cast<size_t>(xcb_get_atom_name_name_length(name)));
            free(name);
        }
        if (xcb_get_property_reply_t* p = xcb_get_property_reply(
                c, xcb_get_property(c, 0, w, atoms[i], XCB_GET_PROPERTY_TYPE_ANY, 0, 1 << 16), nullptr)) {
            line += " type " + std::to_string(p->type) + ", format " + std::to_string(p->format) + ":";
            // A long one (an icon) is told by its size and a hash of its bytes.
            const std::string bytes(static_cast<const char*>(xcb_get_property_value(p)),
                                    static_cast<size_t>(xcb_get_property_value_length(p)));
            if (bytes.size() > 32) {
                line += " " + std::to_string(bytes.size()) + " bytes, hash " +
                        std::to_string(std::hash<std::string>{}(bytes));
            } else {
                for (unsigned char b : bytes) line += " " + std::to_string(b);
            }
            free(p);
        }
        written.push_back(line);
    }
    free(list);
    if (xcb_get_window_attributes_reply_t* a =
            xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, w), nullptr)) {
        written.push_back("events asked " + std::to_string(a->all_event_masks) + ", not passed on " +
                          std::to_string(a->do_not_propagate_mask));
        free(a);
    }
    return written;
}

// Where `w` is on the screen, as x, y, width, height (empty when it has gone).
std::vector<int> OnScreen(const vumi_test::Watcher& watcher, xcb_window_t w) {
    xcb_connection_t* c = watcher.Connection();
    std::vector<int> rect;
    xcb_get_geometry_reply_t* g = xcb_get_geometry_reply(c, xcb_get_geometry(c, w), nullptr);
    xcb_translate_coordinates_reply_t* t =
        g ? xcb_translate_coordinates_reply(c, xcb_translate_coordinates(c, w, watcher.Root(), 0, 0), nullptr)
          : nullptr;
    if (t) rect = {t->dst_x, t->dst_y, g->width, g->height};
    free(t);
    free(g);
    return rect;
}

}  // namespace

// Another client's window claims the running game's process: the refused start's box stands over
// it, and nothing of the refused start is written on it (no property, no event it asks for), with a
// window manager and without one.
TEST(GameSecondStart, TheBoxWritesNothingOnTheWindowItStandsOver) {
    const char* gameDir = vumi_test::GameDirAndXdotool();
    ASSERT_NE(gameDir, nullptr);
    for (const bool managed : {false, true}) {
        SCOPED_TRACE(managed ? "openbox" : "no window manager");
        const vumi_test::PrivateDisplay display("vumi-second-start");
        ASSERT_TRUE(display.Ready()) << display.Why();
        const vumi_test::XServer& server = display.server;
        const vumi_test::Watcher& watcher = *display.watcher;
        xcb_connection_t* c = watcher.Connection();
        const vumi_test::TempFolder& root = display.root;
        std::unique_ptr<WindowManager> manager;
        if (managed) {
            manager = std::make_unique<WindowManager>(server.Name(), root.Path(), watcher);
            ASSERT_TRUE(manager->Up())
                << "openbox did not come up: " << vumi_test::ReadFile(root / "openbox.txt");
        }
        const fs::path game = root / "game";
        vumi_test::MakeGameFolder(game, gameDir);
        std::ofstream(game / "Config.inf") << "SCREENMODE=0\n";
        vumi_test::Child holder(HoldFolder(game, [&] { ShowClaimingWindow(server.Name(), getpid()); }));
        ASSERT_GT(holder.pid, 0) << "the stand-in does not hold the folder";
        const xcb_atom_t pidAtom = vumi_test::Atom(c, "_NET_WM_PID");
        xcb_window_t claiming = 0;
        ASSERT_TRUE(vumi_test::WaitUntil([&] {
            for (const TopWindow& t : ClientsStacked(watcher))
                if (vumi_test::PropertyItems(c, t.id, pidAtom, XCB_ATOM_CARDINAL) ==
                    std::vector<uint32_t>{uint32_t(holder.pid)})
                    claiming = t.id;
            return claiming != 0;
        })) << "the window that claims the game's process is not shown";
        if (managed) {
            ASSERT_TRUE(WindowManagerCaughtUp(watcher));
        }
        const std::vector<std::string> before = WrittenOn(c, claiming);

        const std::string said = (root / "second.txt").string();
        vumi_test::StartedGame second(VUMI_PATH, root.Path(), game, server.Name(), said);
        ASSERT_GE(second.pid, 0);
        // Up, standing for that window and over it, where the player looks.
        bool standsFor = false, over = false;
        vumi_test::WaitUntil(
            [&] {
                if (second.Exited()) return true;
                const xcb_window_t box = vumi_test::WindowNamed(ClientsStacked(watcher), kCaption, true);
                standsFor =
                    box && vumi_test::PropertyItems(c, box, XCB_ATOM_WM_TRANSIENT_FOR, XCB_ATOM_WINDOW) ==
                               std::vector<uint32_t>{claiming};
                const std::vector<int> b = OnScreen(watcher, box), w = OnScreen(watcher, claiming);
                if (!standsFor || b.empty() || w.empty()) return false;
                const int x = b[0] + b[2] / 2, y = b[1] + b[3] / 2;
                return over = x >= w[0] && x < w[0] + w[2] && y >= w[1] && y < w[1] + w[3];
            },
            60);
        ASSERT_TRUE(standsFor && !second.Exited())
            << "no box for the window (status " << second.status << "); it said:\n"
            << vumi_test::ReadFile(said);
        EXPECT_TRUE(over) << "the box is not over the window";
        // The events a client asks of a window go with its connection: looked at while it is up.
        EXPECT_EQ(WrittenOn(c, claiming), before) << "the refused start wrote on another client's window";
        ExpectItsBox(second, watcher, server.Name(), said);
        EXPECT_EQ(WrittenOn(c, claiming), before) << "the refused start wrote on another client's window";
    }
}

namespace {

// What the box shows above its buttons: how many pixels differ from its background (its top left
// corner), in the rows above the first that holds a button's edge (a run of one colour, not the
// background's, at least `kEdge` wide; no letter is that wide). -1 while no button is drawn.
int InkAboveTheButtons(const std::vector<uint32_t>& pixels, int width) {
    constexpr int kEdge = 48;
    if (pixels.empty() || width <= 0) return -1;
    const uint32_t background = pixels[0];
    int ink = 0;
    for (size_t row = 0; row * width < pixels.size(); ++row) {
        const uint32_t* p = &pixels[row * width];
        int run = 0;
        for (int x = 0; x < width; ++x) {
            run = p[x] != background && x > 0 && p[x] == p[x - 1] ? run + 1 : 1;
            if (p[x] != background && run >= kEdge) return ink;
        }
        for (int x = 0; x < width; ++x) ink += p[x] != background;
    }
    return -1;
}

}  // namespace

// The refused start's box says its words whatever locale the player's environment names: none, C,
// POSIX, one that is not installed, a UTF-8 one, one of another character set.
TEST(GameSecondStart, TheBoxShowsItsWordsWhateverTheLocale) {
    const char* gameDir = vumi_test::GameDirAndXdotool();
    ASSERT_NE(gameDir, nullptr);
    const vumi_test::PrivateDisplay display("vumi-second-start");
    ASSERT_TRUE(display.Ready()) << display.Why();
    const vumi_test::XServer& server = display.server;
    const vumi_test::Watcher& watcher = *display.watcher;
    const vumi_test::TempFolder& root = display.root;
    const fs::path game = root / "game";
    vumi_test::MakeGameFolder(game, gameDir);
    std::ofstream(game / "Config.inf") << "SCREENMODE=0\n";
    // A locale of one byte a character, built into a folder of the case's own.
    const fs::path locales = root / "locales";
    fs::create_directory(locales);
    const std::string latin1 = "localedef -i en_US -f ISO-8859-1 " + (locales / "en_US.ISO-8859-1").string();
    ASSERT_EQ(system(latin1.c_str()), 0) << "localedef could not build en_US.ISO-8859-1 (scripts/setup.sh "
                                            "installs its sources, the package locales)";
    const std::vector<std::string> localeNames = {
        "LANG=", "LANGUAGE=", "LC_ALL=", "LC_CTYPE=", "LC_MESSAGES=", "LOCPATH="};
    struct Case {
        const char* what;
        std::vector<std::string> set;
    };
    const Case cases[] = {
        {"no locale named", {}},
        {"LC_ALL=C", {"LC_ALL=C"}},
        {"LANG=POSIX", {"LANG=POSIX"}},
        {"LANG=C.UTF-8, LC_ALL=C", {"LANG=C.UTF-8", "LC_ALL=C"}},
        {"a locale not installed", {"LANG=xx_XX.UTF-8"}},
        {"LANG=C.UTF-8", {"LANG=C.UTF-8"}},
        {"LANG=en_US.ISO-8859-1", {"LANG=en_US.ISO-8859-1", "LOCPATH=" + locales.string()}},
    };
    vumi_test::Child holder(HoldFolder(game, [] {
        for (;;) pause();
    }));
    ASSERT_GT(holder.pid, 0) << "the stand-in does not hold the folder";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string said = (root / "second.txt").string();
        vumi_test::StartedGame second(VUMI_PATH, root.Path(), game, server.Name(), said, c.set, localeNames);
        ASSERT_GE(second.pid, 0);
        xcb_window_t box = 0;
        int ink = -1;
        vumi_test::WaitUntil(
            [&] {
                if (second.Exited()) return true;
                box = vumi_test::WindowNamed(ClientsStacked(watcher), kCaption, true);
                int width = 0;
                const std::vector<uint32_t> pixels =
                    box ? vumi_test::WindowPixels(watcher.Connection(), box, &width)
                        : std::vector<uint32_t>{};
                ink = InkAboveTheButtons(pixels, width);
                return ink >= 0;
            },
            60);
        ASSERT_TRUE(box && !second.Exited())
            << "no box for the second start (status " << second.status << "); it said:\n"
            << vumi_test::ReadFile(said);
        // 二重起動はできないっすよ？ is some hundred pixels of ink at any size X picks.
        EXPECT_GT(ink, 100) << "the box shows no words above its button";
        ExpectItsBox(second, watcher, server.Name(), said);
    }
}

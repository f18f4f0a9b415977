// The settings program itself, started as a player starts it in the game's folder, on each
// platform the toolkit offers here: it shows its window, and closed from outside it ends with 0
// and leaves the folder as it was, also while its notice about a missing file is open and while
// a save is flushing its new file. Started in a folder without game data, it edits the game folder
// beside it, or says in one box that there is none.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "configtool/desktop.h"
#include "tests/support/files.h"
#include "tests/support/process.h"
#include "tests/support/temp_files.h"
#include "tests/support/wait.h"
#include "tests/support/x_server.h"
#include "tests/support/x_windows.h"

namespace {

namespace fs = std::filesystem;

using vumi_test::ReadFile;
using vumi_test::WaitUntil;

// The signal's bit in a signal mask line of what the kernel tells of the process ("SigCgt:": it
// has a handler for the signal; "ShdPnd:": the signal was sent and no thread has taken it yet).
bool SignalIn(pid_t pid, const std::string& mask, int signal) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);) {
        if (line.rfind(mask, 0) == 0)
            return (std::stoull(line.substr(mask.size()), nullptr, 16) >> (signal - 1)) & 1;
    }
    return false;
}

std::vector<std::string> Names(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename());
    std::sort(names.begin(), names.end());
    return names;
}

// A client of the private display, looking at what the program shows there and sending it what a
// window manager would.
class DisplayClient : public vumi_test::Watcher {
public:
    explicit DisplayClient(const std::string& display) : Watcher(display), connection(Connection()) {}

    // The mapped top-level window of that title, 0 when there is none.
    xcb_window_t ShownWindow(const std::string& title) const {
        return vumi_test::WindowNamed(vumi_test::WindowsShown(*this), title);
    }

    // What a window manager sends when the close box of the window's frame is clicked.
    void ClickCloseBox(xcb_window_t window) {
        xcb_client_message_event_t message = {};
        message.response_type = XCB_CLIENT_MESSAGE;
        message.format = 32;
        message.window = window;
        message.type = Atom("WM_PROTOCOLS");
        message.data.data32[0] = Atom("WM_DELETE_WINDOW");
        message.data.data32[1] = XCB_CURRENT_TIME;
        xcb_send_event(connection, 0, window, XCB_EVENT_MASK_NO_EVENT,
                       reinterpret_cast<const char*>(&message));
        xcb_flush(connection);
    }

    // A press and release of the key that types the keysym, sent to the window as a window
    // manager passes keys on; false when no key of the keyboard types it.
    bool PressKey(xcb_window_t window, xcb_keysym_t keysym) {
        const xcb_setup_t* setup = xcb_get_setup(connection);
        const uint8_t first = setup->min_keycode;
        const uint8_t count = static_cast<uint8_t>(setup->max_keycode - first + 1);
        xcb_get_keyboard_mapping_reply_t* mapping = xcb_get_keyboard_mapping_reply(
            connection, xcb_get_keyboard_mapping(connection, first, count), nullptr);
        if (!mapping) return false;
        const xcb_keysym_t* keysyms = xcb_get_keyboard_mapping_keysyms(mapping);
        xcb_keycode_t code = 0;
        for (int i = 0; i < xcb_get_keyboard_mapping_keysyms_length(mapping) && !code; ++i)
            if (keysyms[i] == keysym)
                code = static_cast<xcb_keycode_t>(first + i / mapping->keysyms_per_keycode);
        std::free(mapping);
        if (!code) return false;
        const xcb_window_t root = xcb_setup_roots_iterator(setup).data->root;
        for (uint8_t type : {XCB_KEY_PRESS, XCB_KEY_RELEASE}) {
            xcb_key_press_event_t key = {};
            key.response_type = type;
            key.detail = code;
            key.time = XCB_CURRENT_TIME;
            key.root = root;
            key.event = window;
            key.same_screen = 1;
            xcb_send_event(connection, 0, window, XCB_EVENT_MASK_NO_EVENT,
                           reinterpret_cast<const char*>(&key));
        }
        xcb_flush(connection);
        return true;
    }

    // A press and release of the first mouse button at that point of the window, sent to it as
    // a window manager passes the pointer's events on.
    void Click(xcb_window_t window, int16_t x, int16_t y) {
        const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
        for (uint8_t type : {XCB_BUTTON_PRESS, XCB_BUTTON_RELEASE}) {
            xcb_button_press_event_t button = {};
            button.response_type = type;
            button.detail = 1;
            button.time = XCB_CURRENT_TIME;
            button.root = root;
            button.event = window;
            button.event_x = x;
            button.event_y = y;
            button.state = type == XCB_BUTTON_RELEASE ? XCB_BUTTON_MASK_1 : 0;
            button.same_screen = 1;
            xcb_send_event(connection, 0, window, XCB_EVENT_MASK_NO_EVENT,
                           reinterpret_cast<const char*>(&button));
        }
        xcb_flush(connection);
    }

private:
    xcb_atom_t Atom(const char* name) const { return vumi_test::Atom(connection, name); }

    xcb_connection_t* const connection;
};

// Where the program is started from.
enum class Place {
    GameFolder,        // a game folder: one data file is enough for the program to take it for one
    OutsideBesideOne,  // a folder without game data, from a copy of the program with one beside it
    OutsideAlone,      // the same, with no game folder beside the copy
};

// The program started as a player starts it, in a folder "game" of its own, with a runtime folder
// of its own beside it and its standard error kept.
class Started {
public:
    // platform: the QT_QPA_PLATFORM it is given, "" for none.
    // display: the DISPLAY it is given, "" for none.
    // file: the Config.inf made in the folder it is started in, "" for none.
    // extra: more "NAME=value" entries for its environment; "XDG_RUNTIME_DIR=" leaves out the
    // runtime folder it is otherwise given, as over ssh.
    Started(const char* platform, const std::string& display, const std::string& file,
            const std::vector<std::string>& extra = {}, Place place = Place::GameFolder) {
        if (root.Path().empty()) return;
        fs::create_directory(game);
        fs::create_directory(run);
        fs::permissions(run, fs::perms::owner_all, fs::perm_options::replace);
        std::string program = VUMICFG_PATH;
        // One data file of the game's is enough for the program to take a folder for the game's.
        if (place == Place::GameFolder) {
            fs::create_directory(game / "data");
            std::ofstream(game / "data" / "score.dat");
        } else {
            program = vumi_test::ProgramIn(VUMICFG_PATH, programs);
            if (place == Place::OutsideBesideOne) {
                fs::create_directories(programs / "run" / "data");
                std::ofstream(programs / "run" / "data" / "score.dat");
            }
        }
        if (!file.empty()) std::ofstream(game / "Config.inf", std::ios::binary) << file;
        const std::string noRuntime = "XDG_RUNTIME_DIR=";
        std::vector<std::string> env, drop = {"DISPLAY=", "WAYLAND_DISPLAY=", "QT_QPA_PLATFORM="};
        if (std::find(extra.begin(), extra.end(), noRuntime) == extra.end()) {
            env.push_back(noRuntime + run.string());
        } else {
            drop.push_back(noRuntime);
        }
        if (*platform) env.push_back(std::string("QT_QPA_PLATFORM=") + platform);
        if (!display.empty()) env.push_back("DISPLAY=" + display);
        for (const std::string& entry : extra)
            if (entry != noRuntime) env.push_back(entry);
        startListing = vumi_test::FolderListing(game);
        programsListing = vumi_test::FolderListing(programs);
        if (!program.empty())
            pid = vumi_test::StartProgram(program.c_str(), "vumicfg", game.string(), env, drop,
                                          errors.string());
        child = std::make_unique<vumi_test::Child>(pid);
    }

    bool Exited() { return child->Exited(); }
    std::string Said() const { return ReadFile(errors); }
    // Its end is in hand: it has a handler for the signal (or it has ended already).
    bool Ready(int signal) {
        return WaitUntil([&] { return Exited() || SignalIn(pid, "SigCgt:", signal); });
    }
    // The window of its caption on the client's display, once one is up; 0 when it ended first, or
    // when none came within a bound only a hang reaches.
    xcb_window_t Shown(DisplayClient& client) {
        xcb_window_t window = 0;
        WaitUntil([&] { return Exited() || (window = client.ShownWindow(kConfigCaption)) != 0; });
        return window;
    }
    // Waits for its end; a program that goes on is killed, and false says so.
    bool Ends() { return child->Ends(); }
    // Whether it ended by itself with that status (0 by default), saying what it wrote to standard
    // error where not.
    testing::AssertionResult EndedWithZero(int expected = 0) const {
        const int status = child->status;
        if (!WIFEXITED(status))
            return testing::AssertionFailure() << "ended by signal " << WTERMSIG(status) << "\n" << Said();
        if (WEXITSTATUS(status) != expected)
            return testing::AssertionFailure() << "exit status " << WEXITSTATUS(status) << "\n" << Said();
        return testing::AssertionSuccess();
    }

    const vumi_test::TempFolder root{"vumicfg-program"};
    const fs::path game = root / "game";
    // The folder of the program's copy, for a start outside a game folder.
    const fs::path programs = root / "programs";
    // What the folder it was started in, and that of its copy, held just before it started.
    std::map<std::string, std::string> startListing, programsListing;
    pid_t pid = -1;

private:
    const fs::path run = root / "run";
    const fs::path errors = root / "stderr.txt";
    std::unique_ptr<vumi_test::Child> child;  // ended before the folders go
};

enum class Ending { kCloseBox, kTerminate, kInterrupt };

TEST(ConfigProgram, ShowsItsWindowOnEveryPlatformAndEndsWithZeroWhenClosed) {
    vumi_test::XServer server;
    ASSERT_TRUE(server.Start()) << "Xvfb did not start";
    struct Case {
        const char* what;
        const char* platform;
        bool display;  // DISPLAY names the private server; otherwise there is none
        Ending ending;
    };
    const Case cases[] = {
        {"offscreen, no display", "offscreen", false, Ending::kTerminate},
        {"offscreen beside a display", "offscreen", true, Ending::kTerminate},
        {"minimal", "minimal", false, Ending::kInterrupt},
        {"X11, the close box", "xcb", true, Ending::kCloseBox},
        {"X11, a request to end", "xcb", true, Ending::kTerminate},
    };
    const std::string file = "DIFFICULT=3\nSOUND=0\nDEFAULTLOGIN=ABCD\nCOLOR=blue\n";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Started program(c.platform, c.display ? server.Name() : "", file);
        ASSERT_GE(program.pid, 0);

        // Running: its end is in hand, and on the display the window is there. Elsewhere nothing
        // outside the program sees its window; the window is shown before the event loop that
        // serves the end request runs, so an end with 0 means the showing went through.
        const int ask = c.ending == Ending::kInterrupt ? SIGINT : SIGTERM;
        const bool ready = program.Ready(ask);
        if (ready && !program.Exited() && std::string(c.platform) == "xcb") {
            DisplayClient client(server.Name());
            EXPECT_TRUE(client.Connected());
            const xcb_window_t window = client.Connected() ? program.Shown(client) : 0;
            EXPECT_NE(window, 0u) << "the window is shown on the display";
            // The toolkit may miss a close box clicked in the first moments after its window
            // appears, so the click is made again, as a player would, until the program ends.
            int polls = 0;
            if (window && c.ending == Ending::kCloseBox)
                WaitUntil([&] {
                    if (polls++ % 10 == 0) client.ClickCloseBox(window);
                    return program.Exited();
                });
        }
        if (!program.Exited() && c.ending != Ending::kCloseBox) kill(program.pid, ask);
        if (!program.Ends()) {
            ADD_FAILURE() << "the program goes on\n" << program.Said();
            continue;
        }
        EXPECT_TRUE(ready) << "started";
        EXPECT_TRUE(program.EndedWithZero());
        EXPECT_EQ(ReadFile(program.game / "Config.inf"), file) << "closing saves nothing";
    }
}

// Where there is no display, or none answers, or the toolkit has no platform of the name it is
// given, the program ends at once with one line of its own and 1, not with the toolkit's page of text
// and an abort, nor with a line of another library's: the line names what is missing. A named
// platform that is there needs no display (the offscreen and minimal cases above).
TEST(ConfigProgram, EndsWithOneLineWhereThereIsNoDisplay) {
    struct Case {
        const char* what;
        const char* platform;
        const char* display;
        std::vector<std::string> extra;
        const char* line;   // how the line starts
        const char* names;  // what it names
    };
    // A display of a number no server of this machine takes, a Wayland socket no one serves and a
    // platform no toolkit has.
    const Case cases[] = {
        {"none named", "", "", {}, "vumicfg: no display: ", "set DISPLAY or WAYLAND_DISPLAY"},
        {"one that does not answer", "", ":8871", {}, "vumicfg: no display answers", "set DISPLAY"},
        {"one that does not answer, no runtime folder",
         "",
         ":8871",
         {"XDG_RUNTIME_DIR="},
         "vumicfg: no display answers",
         "set DISPLAY"},
        {"a Wayland display alone that no one serves, no runtime folder",
         "",
         "",
         {"WAYLAND_DISPLAY=wayland-nobody", "XDG_RUNTIME_DIR="},
         "vumicfg: no display answers",
         "set DISPLAY"},
        {"a platform the toolkit does not have",
         "nosuch",
         "",
         {},
         "vumicfg: Qt has no platform \"nosuch\"",
         "set QT_QPA_PLATFORM"},
        {"a platform it does not have, then X where none answers",
         "nosuch;xcb",
         ":8871",
         {},
         "vumicfg: no display answers",
         "no platform \"nosuch\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Started program(c.platform, c.display, "DIFFICULT=3\n", c.extra);
        ASSERT_GE(program.pid, 0);
        ASSERT_TRUE(program.Ends()) << "the program goes on\n" << program.Said();
        EXPECT_TRUE(program.EndedWithZero(1));
        const std::string said = program.Said();
        EXPECT_EQ(said.rfind(c.line, 0), 0u) << said;
        EXPECT_NE(said.find(c.names), std::string::npos) << said;
        EXPECT_EQ(vumi_test::CountOf(said, "\n"), 1u) << said;
    }
}

// On a display, without a runtime folder (over ssh): the program says nothing of its own accord, and
// when the display goes away under it, it ends with 1 and one line of its own, not with the
// toolkit's and Xlib's.
TEST(ConfigProgram, OnADisplaySaysOnlyItsOwnLines) {
    struct Case {
        const char* what;
        bool serverGoes;  // else it is asked to end
    };
    const Case cases[] = {{"asked to end", false}, {"the display goes away", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        vumi_test::XServer server;
        ASSERT_TRUE(server.Start()) << "Xvfb did not start";
        Started program("", server.Name(), "DIFFICULT=3\n", {"XDG_RUNTIME_DIR="});
        ASSERT_GE(program.pid, 0);
        ASSERT_TRUE(program.Ready(SIGTERM)) << program.Said();
        {
            DisplayClient client(server.Name());
            ASSERT_TRUE(client.Connected());
            ASSERT_NE(program.Shown(client), 0u) << "the window is shown\n" << program.Said();
        }
        if (c.serverGoes) {
            server.Stop();
        } else {
            kill(program.pid, SIGTERM);
        }
        ASSERT_TRUE(program.Ends()) << "the program goes on\n" << program.Said();
        EXPECT_TRUE(program.EndedWithZero(c.serverGoes ? 1 : 0));
        const std::string said = program.Said();
        if (c.serverGoes) {
            EXPECT_EQ(said.rfind("vumicfg: the display stopped answering", 0), 0u) << said;
            EXPECT_EQ(vumi_test::CountOf(said, "\n"), 1u) << said;
        } else {
            EXPECT_EQ(said, "");
        }
    }
}

// Started where there is no Config.inf, the program says so before it writes the defaults; a request
// to end that comes while that notice is open, or before it opens, ends it as at any other moment:
// with 0, and nothing written.
TEST(ConfigProgram, RequestToEndDuringTheMissingFileNoticeWritesNothing) {
    vumi_test::XServer server;
    ASSERT_TRUE(server.Start()) << "Xvfb did not start";
    struct Case {
        const char* what;
        const char* platform;
        int signal;
    };
    const Case cases[] = {
        {"X11, SIGTERM while the notice is shown", "xcb", SIGTERM},
        {"X11, Ctrl+C while the notice is shown", "xcb", SIGINT},
        // Nothing outside sees the notice here: the request comes as soon as it can be served.
        {"offscreen, SIGTERM at the start", "offscreen", SIGTERM},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const bool x11 = std::string(c.platform) == "xcb";
        Started program(c.platform, x11 ? server.Name() : "", "");
        ASSERT_GE(program.pid, 0);
        ASSERT_TRUE(program.Ready(c.signal)) << program.Said();
        ASSERT_FALSE(program.Exited()) << program.Said();
        if (x11) {
            // The settings window is shown only after the notice is closed, so the one window of
            // that caption is the notice.
            DisplayClient client(server.Name());
            ASSERT_TRUE(client.Connected());
            ASSERT_NE(program.Shown(client), 0u) << "the notice is shown\n" << program.Said();
            EXPECT_FALSE(fs::exists(program.game / "Config.inf")) << "nothing is written before it is closed";
        }
        kill(program.pid, c.signal);
        ASSERT_TRUE(program.Ends()) << "the program goes on\n" << program.Said();
        EXPECT_TRUE(program.EndedWithZero());
        EXPECT_EQ(Names(program.game), std::vector<std::string>{"data"})
            << "no Config.inf, no file beside it";
    }
}

// A request to end that comes while a save's new file is being flushed to the disk (a slow disk,
// here a flush held at a gate) ends the program as at any other moment: with 0, and the folder as
// it was, without the temporary file either.
TEST(ConfigProgram, RequestToEndDuringTheFlushOfASaveWritesNothing) {
    vumi_test::XServer server;
    ASSERT_TRUE(server.Start()) << "Xvfb did not start";
    constexpr xcb_keysym_t kReturn = 0xff0d;
    struct Case {
        const char* what;
        std::string file;  // "": none, and the start-up's notice saves the defaults once closed
        int signal;
        // Starts the save in the window shown: the notice, or the settings window.
        std::function<void(DisplayClient&, xcb_window_t)> save;
    };
    const Case cases[] = {
        {"the defaults, once Return closes the notice", "", SIGTERM,
         [&](DisplayClient& client, xcb_window_t window) { EXPECT_TRUE(client.PressKey(window, kReturn)); }},
        // The middle of the save button.
        {"a click on save, SIGTERM", "SOUND=0\nDEFAULTLOGIN=ABCD\nCOLOR=blue\n", SIGTERM,
         [](DisplayClient& client, xcb_window_t window) { client.Click(window, 376, 196); }},
        {"a click on save, Ctrl+C", "SOUND=0\nDEFAULTLOGIN=ABCD\nCOLOR=blue\n", SIGINT,
         [](DisplayClient& client, xcb_window_t window) { client.Click(window, 376, 196); }},
        {"a click on save, a logout", "SOUND=0\nDEFAULTLOGIN=ABCD\nCOLOR=blue\n", SIGHUP,
         [](DisplayClient& client, xcb_window_t window) { client.Click(window, 376, 196); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const vumi_test::TempFolder gate("vumicfg-gate");
        ASSERT_FALSE(gate.Path().empty());
        // The gate is preloaded before the sanitizers' runtime, which must be told to allow that.
        const char* sanitizer = std::getenv("ASAN_OPTIONS");
        Started program(
            "xcb", server.Name(), c.file,
            {std::string("LD_PRELOAD=") + FSYNC_GATE_PATH, "VUMI_FSYNC_GATE=" + gate.Path().string(),
             std::string("ASAN_OPTIONS=") + (sanitizer ? sanitizer : "") + ":verify_asan_link_order=0"});
        ASSERT_GE(program.pid, 0);
        // Ready once it takes SIGTERM: a signal that it did not take would then end it by the
        // signal's default action, which is what a case must show.
        ASSERT_TRUE(program.Ready(SIGTERM)) << program.Said();
        ASSERT_FALSE(program.Exited()) << program.Said();
        DisplayClient client(server.Name());
        ASSERT_TRUE(client.Connected());
        const xcb_window_t window = program.Shown(client);
        ASSERT_NE(window, 0u) << "the window is shown\n" << program.Said();

        // Pressed again, as a player would, until the save is in its flush: a window may miss
        // what comes as it appears.
        int polls = 0;
        WaitUntil([&] {
            if (polls++ % 10 == 0) c.save(client, window);
            return program.Exited() || fs::exists(gate / "entered");
        });
        ASSERT_TRUE(fs::exists(gate / "entered")) << "the save reaches its flush\n" << program.Said();
        ASSERT_FALSE(program.Exited()) << program.Said();
        kill(program.pid, c.signal);
        // Once a thread of the program has taken the signal, the flush may end.
        EXPECT_TRUE(
            WaitUntil([&] { return program.Exited() || !SignalIn(program.pid, "ShdPnd:", c.signal); }));
        std::ofstream(gate / "open").put('\n');
        ASSERT_TRUE(program.Ends()) << "the program goes on\n" << program.Said();
        EXPECT_TRUE(program.EndedWithZero());
        if (c.file.empty()) {
            EXPECT_EQ(Names(program.game), std::vector<std::string>{"data"})
                << "no Config.inf, no file beside it";
        } else {
            EXPECT_EQ(Names(program.game), (std::vector<std::string>{"Config.inf", "data"}))
                << "no file beside it";
            EXPECT_EQ(ReadFile(program.game / "Config.inf"), c.file);
        }
    }
}

// Started in a folder that holds none of the game's data (from a file manager, say), the program
// edits the settings of the game folder beside it, and says so on standard error; where there is
// none, one box says where it looked and the program ends. The folder it was started in is left as
// it was: a Config.inf written there would never be read by the game.
TEST(ConfigProgram, StartedOutsideAGameFolderEditsTheOneBesideItOrSaysThereIsNone) {
    vumi_test::XServer server;
    ASSERT_TRUE(server.Start()) << "Xvfb did not start";
    constexpr xcb_keysym_t kReturn = 0xff0d;
    struct Case {
        const char* what;
        Place place;
        std::string file;  // a Config.inf of no game's in the folder it is started in, "" for none
        bool answer;       // Return in the first window shown, else SIGTERM while it is up
    };
    const Case cases[] = {
        {"a game folder beside it, its notice answered", Place::OutsideBesideOne, "", true},
        {"nothing beside it, the box answered", Place::OutsideAlone, "SOUND=0\n", true},
        {"nothing beside it, SIGTERM at the box", Place::OutsideAlone, "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Started program("xcb", server.Name(), c.file, {}, c.place);
        ASSERT_GE(program.pid, 0);
        ASSERT_TRUE(program.Ready(SIGTERM)) << program.Said();
        ASSERT_FALSE(program.Exited()) << program.Said();
        DisplayClient client(server.Name());
        ASSERT_TRUE(client.Connected());
        const xcb_window_t window = program.Shown(client);
        ASSERT_NE(window, 0u) << "a window is shown\n" << program.Said();
        if (c.answer) {
            // Again, as a player would, until it is gone: a window may miss what comes as it appears.
            int polls = 0;
            WaitUntil([&] {
                if (polls++ % 10 == 0) {
                    EXPECT_TRUE(client.PressKey(window, kReturn));
                }
                return program.Exited() || client.ShownWindow(kConfigCaption) != window;
            });
        } else {
            kill(program.pid, SIGTERM);
        }
        const fs::path besideFile = program.programs / "run" / "Config.inf";
        if (c.place == Place::OutsideBesideOne) {
            // The notice said the beside folder had no Config.inf; once answered, the defaults are
            // saved there and the settings window is up.
            EXPECT_TRUE(WaitUntil([&] { return program.Exited() || fs::exists(besideFile); }))
                << program.Said();
            EXPECT_FALSE(program.Exited()) << program.Said();
            kill(program.pid, SIGTERM);
        }
        if (!program.Ends()) {
            ADD_FAILURE() << "the program goes on\n" << program.Said();
            continue;
        }
        const std::string said = program.Said();
        EXPECT_EQ(vumi_test::FolderListing(program.game), program.startListing)
            << "the start folder is left as it was";
        const std::string start = fs::canonical(program.game).string();
        const std::string beside = fs::canonical(program.programs).string() + "/run";
        if (c.place == Place::OutsideBesideOne) {
            EXPECT_TRUE(program.EndedWithZero());
            EXPECT_NE(
                said.find("vumicfg: no game data in " + start + ", editing the settings in " + beside + "\n"),
                std::string::npos)
                << said;
            EXPECT_TRUE(fs::exists(besideFile)) << said;
        } else {
            EXPECT_TRUE(program.EndedWithZero(1));
            EXPECT_NE(said.find("[" + start + "]"), std::string::npos) << said;
            EXPECT_NE(said.find("[" + beside + "]"), std::string::npos) << said;
            EXPECT_EQ(vumi_test::FolderListing(program.programs), program.programsListing)
                << "nothing is written";
            // The one box was all: no window of the program came after it.
            EXPECT_EQ(client.ShownWindow(kConfigCaption), 0u);
        }
    }
}

}  // namespace

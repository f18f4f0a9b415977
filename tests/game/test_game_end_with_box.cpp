// The game program on a private X server, asked to end while one of its message boxes waits for
// an answer (a box of its own on the display), or just before one would come.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/game/game_start.h"
#include "tests/temp_files.h"
#include "tests/x_server.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr const char* kCaption = "ZORVEK/MALTHEN";

struct TopWindow {
    xcb_window_t id = 0;
    std::string name;
    bool dialog = false;
};

xcb_atom_t Atom(xcb_connection_t* c, const char* name) {
    xcb_intern_atom_reply_t* reply =
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, static_cast<uint16_t>(strlen(name)), name), nullptr);
    xcb_atom_t atom = XCB_ATOM_NONE;
    if (reply) atom = reply->atom;
    free(reply);
    return atom;
}

// A connection to the display held for as long as a case runs: the server resets whenever its
// last client leaves, and a game connecting during a reset is turned away.
class Watcher {
public:
    explicit Watcher(const std::string& display) : c_(xcb_connect(display.c_str(), nullptr)) {}
    Watcher(const Watcher&) = delete;
    Watcher& operator=(const Watcher&) = delete;
    ~Watcher() { xcb_disconnect(c_); }
    bool Connected() const { return !xcb_connection_has_error(c_); }
    xcb_connection_t* Connection() const { return c_; }

private:
    xcb_connection_t* c_;
};

// The windows shown on the display's root, with their names; a message box marks itself a dialog.
std::vector<TopWindow> WindowsShown(const Watcher& display) {
    std::vector<TopWindow> shown;
    if (!display.Connected()) return shown;
    xcb_connection_t* c = display.Connection();
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    const xcb_atom_t type = Atom(c, "_NET_WM_WINDOW_TYPE"), dialog = Atom(c, "_NET_WM_WINDOW_TYPE_DIALOG");
    xcb_query_tree_reply_t* tree = xcb_query_tree_reply(c, xcb_query_tree(c, root), nullptr);
    const int count = tree ? xcb_query_tree_children_length(tree) : 0;
    for (int i = 0; i < count; ++i) {
        const xcb_window_t w = xcb_query_tree_children(tree)[i];
        xcb_get_window_attributes_reply_t* a =
            xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, w), nullptr);
        const bool viewable = a && a->map_state == XCB_MAP_STATE_VIEWABLE;
        free(a);
        if (!viewable) continue;
        TopWindow t{w, "", false};
        xcb_get_property_reply_t* name = xcb_get_property_reply(
            c, xcb_get_property(c, 0, w, XCB_ATOM_WM_NAME, XCB_GET_PROPERTY_TYPE_ANY, 0, 256), nullptr);
        if (name)
            t.name.assign(static_cast<const char*>(xcb_get_property_value(name)),
                          static_cast<size_t>(xcb_get_property_value_length(name)));
        free(name);
        xcb_get_property_reply_t* kind =
            xcb_get_property_reply(c, xcb_get_property(c, 0, w, type, XCB_ATOM_ATOM, 0, 16), nullptr);
        if (kind) {
            const auto* atoms = static_cast<const xcb_atom_t*>(xcb_get_property_value(kind));
            for (int k = 0; k < xcb_get_property_value_length(kind) / 4; ++k) t.dialog |= atoms[k] == dialog;
        }
        free(kind);
        shown.push_back(t);
    }
    free(tree);
    return shown;
}

// The game's own window (0: none) and whether a box of the game is up.
xcb_window_t GameWindow(const std::vector<TopWindow>& shown) {
    for (const TopWindow& t : shown)
        if (!t.dialog && t.name == kCaption) return t.id;
    return 0;
}
bool BoxShown(const std::vector<TopWindow>& shown, const std::string& caption) {
    for (const TopWindow& t : shown)
        if (t.dialog && t.name == caption) return true;
    return false;
}

size_t CountOf(const std::string& text, const std::string& part) {
    size_t n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size())) ++n;
    return n;
}

enum class Folder {
    ScoresUnwritable,  // the whole game, but the scores cannot be written: a box at the end
    WithoutData,       // only an empty data folder: a box for each file the start reads
};

// The end request comes while the box is up, or while playing (the box would come after it).
enum class When { BoxUp, Playing };

TEST(GameEndWithBox, AnEndRequestClosesTheBoxAndEndsTheGameAtOnce) {
    const char* gameDir = vumi_test::GameDirAndXdotool();
    ASSERT_NE(gameDir, nullptr);
    struct Case {
        const char* what;
        Folder folder;
        When when;
        int signal;
    };
    const Case cases[] = {
        {"the scores' box, SIGTERM", Folder::ScoresUnwritable, When::BoxUp, SIGTERM},
        {"the scores' box, SIGINT", Folder::ScoresUnwritable, When::BoxUp, SIGINT},
        {"the scores' box, SIGHUP", Folder::ScoresUnwritable, When::BoxUp, SIGHUP},
        {"SIGTERM before the scores' box", Folder::ScoresUnwritable, When::Playing, SIGTERM},
        {"the first box of a folder without data, SIGTERM", Folder::WithoutData, When::BoxUp, SIGTERM},
        {"the first box of a folder without data, SIGINT", Folder::WithoutData, When::BoxUp, SIGINT},
    };
    // An end request must end the game within a second; the margin is for a loaded machine.
    constexpr int kEndSeconds = 5;
    // The folder without data: two boxes for the picture archive, one for each of 24 tables.
    constexpr size_t kBoxesWithoutData = 26;
    const std::string scoresText = "ファイル[data/score.dat]に書き込めません。";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        vumi_test::XServer server;
        ASSERT_TRUE(server.Start()) << "Xvfb could not be started: " << server.Error();
        const Watcher watcher(server.Name());
        ASSERT_TRUE(watcher.Connected());
        const vumi_test::TempFolder root("vumi-end-box");
        ASSERT_FALSE(root.Path().empty());
        const fs::path game = root / "game";
        if (c.folder == Folder::ScoresUnwritable) {
            vumi_test::MakeGameFolder(game, gameDir);
            // A folder where the new scores are written before they replace the old ones: no
            // user, root included, can write them.
            fs::create_directory(game / "data" / "score.dat.tmp");
        } else {
            // Some of the data, so that the game takes the folder for its own and meets the boxes: in
            // a folder with none of it the game would play in the one beside the program instead.
            fs::create_directories(game / "data");
        }
        const std::string errors = (root / "stderr.txt").string();
        vumi_test::StartedGame started(VUMI_PATH, root.Path(), game, server.Name(), errors);
        ASSERT_GE(started.pid, 0);
        const auto exited = [&] { return started.Exited(); };
        int& status = started.status;
        const std::string boxCaption = c.folder == Folder::WithoutData ? "Orlix Error" : kCaption;
        const auto boxUp = [&] { return BoxShown(WindowsShown(watcher), boxCaption); };
        if (c.folder == Folder::ScoresUnwritable) {
            if (!started.Plays([&] { return GameWindow(WindowsShown(watcher)) != 0; })) {
                started.Stop();
                FAIL() << "the game does not play (exit status " << status << "); it said:\n"
                       << vumi_test::ReadAll(errors);
            }
            if (c.when == When::BoxUp) {
                // The player quits with Esc; the scores cannot be written and the box says so.
                const bool up = vumi_test::WaitUntil(
                    [&] {
                        const xcb_window_t w = GameWindow(WindowsShown(watcher));
                        if (w) {
                            const std::string key = "DISPLAY=" + server.Name() +
                                                    " xdotool windowfocus --sync " + std::to_string(w) +
                                                    " key Escape 2>/dev/null";
                            EXPECT_EQ(system(key.c_str()), 0);
                        }
                        return exited() || vumi_test::WaitUntil(boxUp, 2);
                    },
                    60);
                if (!up || exited()) {
                    started.Stop();
                    FAIL() << "no box for the scores (exit status " << status << "); it said:\n"
                           << vumi_test::ReadAll(errors);
                }
            }
        } else if (!vumi_test::WaitUntil([&] { return exited() || boxUp(); }, 120) || exited()) {
            started.Stop();
            FAIL() << "no box for the missing data (exit status " << status << "); it said:\n"
                   << vumi_test::ReadAll(errors);
        }
        const auto asked = Clock::now();
        kill(started.pid, c.signal);
        const bool endedInTime = vumi_test::WaitUntil(exited, kEndSeconds);
        const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - asked);
        started.Stop();
        const std::string said = vumi_test::ReadAll(errors);
        if (!endedInTime) {
            ADD_FAILURE() << "the game still waits " << kEndSeconds << " s after the end request; it said:\n"
                          << said;
            continue;
        }
        std::printf("%s: ended %lld ms after the signal\n", c.what, static_cast<long long>(took.count()));
        ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
        EXPECT_EQ(WEXITSTATUS(status), 0);
        // The box went with the game: nothing of it stays on the display.
        EXPECT_FALSE(BoxShown(WindowsShown(watcher), boxCaption));
        // What could be saved is: the settings.
        EXPECT_TRUE(fs::exists(game / "Config.inf")) << "the settings are written";
        // Every box still says what it would have shown.
        if (c.folder == Folder::ScoresUnwritable) {
            EXPECT_EQ(CountOf(said, scoresText), 1u) << said;
        } else {
            EXPECT_EQ(CountOf(said, "Error: "), kBoxesWithoutData) << said;
        }
    }
}

}  // namespace

// The game program on a private X server, asked to end while one of its message boxes waits for
// an answer (a box of its own on the display), or just before one would come.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "tests/game/game_start.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

using vumi_test::CountOf;
using vumi_test::kGameCaption;
using vumi_test::WindowNamed;

enum class Folder {
    ScoresUnwritable,  // the whole game, but the scores cannot be written: a box at the end
    WithoutData,       // only an empty data folder: a box for each file the start reads
};

// The end request comes while the box is up, or while playing (the box would come after it).
enum class When { BoxUp, Playing };

// Makes the game folder for `folder` (nothing at all without data).
void MakeFolder(Folder folder, const fs::path& game, const char* gameDir) {
    if (folder != Folder::ScoresUnwritable) {
        // One file of a kind the game reads, so that it takes the folder for its own (in a folder
        // with none the game plays in the one beside the program), but none that its start reads:
        // each of those is missing and brings its box.
        fs::create_directories(game / "data");
        std::ofstream(game / "data" / "notes.rep") << "not a demo the game plays";
        return;
    }
    vumi_test::MakeGameFolder(game, gameDir);
}

// The caption of the box that `folder` brings up first.
std::string BoxCaption(Folder folder) {
    return folder == Folder::WithoutData ? "Orlix Error" : kGameCaption;
}

// One case's private display and game folder, and the game started there.
struct Scene : vumi_test::GameScene {
    Scene(const char* name, Folder folder, const char* gameDir) : GameScene(name) {
        if (!Ready()) return;
        MakeFolder(folder, game, gameDir);
        Start(VUMI_PATH);
    }
    bool BoxShown(Folder folder) const { return WindowNamed(Shown(), BoxCaption(folder), true) != 0; }
};

// Brings the scene's game to the point `when` in `folder`: playing, or with the first box up
// (asked for with Esc where the scores cannot be written). False, the failure said, where it does
// not get there.
bool BringUp(Scene& scene, Folder folder, When when) {
    vumi_test::StartedGame& started = *scene.started;
    const auto exited = [&] { return started.Exited(); };
    const auto boxUp = [&] { return scene.BoxShown(folder); };
    if (folder == Folder::ScoresUnwritable) {
        if (!started.Plays()) {
            started.Stop();
            ADD_FAILURE() << "the game does not play (exit status " << started.status << "); it said:\n"
                          << scene.Said();
            return false;
        }
        // The scores were read as the game started. A folder in their place now takes no file over
        // it, for any user, the superuser too; the settings beside it are written.
        fs::remove(scene.game / "data" / "score.dat");
        fs::create_directories(scene.game / "data" / "score.dat" / "kept");
        if (when == When::BoxUp) {
            // The player quits with Esc; the scores cannot be written and the box says so. Esc
            // again, as a player would, if the window missed it.
            const bool up = vumi_test::WaitUntil([&] {
                const xcb_window_t w = started.Window();
                if (w) {
                    const std::string key = "DISPLAY=" + scene.server.Name() +
                                            " xdotool windowfocus --sync " + std::to_string(w) +
                                            " key Escape 2>/dev/null";
                    EXPECT_EQ(system(key.c_str()), 0);
                }
                return exited() || vumi_test::WaitUntil(boxUp, 5);
            });
            if (!up || exited()) {
                started.Stop();
                ADD_FAILURE() << "no box for the scores (exit status " << started.status << "); it said:\n"
                              << scene.Said();
                return false;
            }
        }
    } else if (!vumi_test::WaitUntil([&] { return exited() || boxUp(); }) || exited()) {
        started.Stop();
        ADD_FAILURE() << "no box for the missing data (exit status " << started.status << "); it said:\n"
                      << scene.Said();
        return false;
    }
    return true;
}

TEST(GameEndWithBox, AnEndRequestWhileABoxWaitsClosesItAndEndsTheGame) {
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
    // A game that waited for the box to be answered would wait for ever: the bound is a hang guard.
    // How soon it ends is bench/end_with_box.sh's question.
    constexpr int kEndSeconds = 60;
    // The folder without data: two boxes for the picture archive, one for each of 24 tables.
    constexpr size_t kBoxesWithoutData = 26;
    const std::string scoresText = "ファイル[data/score.dat]に書き込めません。";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Scene scene("vumi-end-box", c.folder, gameDir);
        ASSERT_TRUE(scene.Ready()) << scene.Why();
        ASSERT_TRUE(scene.started && scene.started->pid > 0) << "the game could not be started";
        if (!BringUp(scene, c.folder, c.when)) continue;
        vumi_test::StartedGame& started = *scene.started;
        const auto exited = [&] { return started.Exited(); };
        int& status = started.status;
        kill(started.pid, c.signal);
        const bool endedInTime = vumi_test::WaitUntil(exited, kEndSeconds);
        started.Stop();
        const std::string said = scene.Said();
        if (!endedInTime) {
            ADD_FAILURE() << "the game still waits " << kEndSeconds << " s after the end request; it said:\n"
                          << said;
            continue;
        }
        ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
        EXPECT_EQ(WEXITSTATUS(status), 0);
        // The box went with the game: nothing of it stays on the display.
        EXPECT_FALSE(scene.BoxShown(c.folder));
        // What could be saved is: the settings of a game that started. A start that never got as far
        // as the game's data changed no setting, and writes nothing into the folder.
        EXPECT_EQ(fs::exists(scene.game / "Config.inf"), c.folder == Folder::ScoresUnwritable)
            << "the settings are written by a started game alone";
        // Every box still says what it would have shown.
        if (c.folder == Folder::ScoresUnwritable) {
            EXPECT_EQ(CountOf(said, scoresText), 1u) << said;
        } else {
            EXPECT_EQ(CountOf(said, "Error: "), kBoxesWithoutData) << said;
        }
    }
}

// The processes whose parent is `parent`.
std::vector<pid_t> ChildrenOf(pid_t parent) {
    std::vector<pid_t> children;
    for (const fs::directory_entry& e : fs::directory_iterator("/proc")) {
        const std::string name = e.path().filename().string();
        if (name.find_first_not_of("0123456789") != std::string::npos) continue;
        const std::string stat = vumi_test::ReadFile(e.path() / "stat");
        // "pid (name) state ppid ...": the name may hold anything, the last ')' ends it.
        const size_t end = stat.rfind(')');
        char state = 0;
        long ppid = 0;
        if (end != std::string::npos && std::sscanf(stat.c_str() + end + 1, " %c %ld", &state, &ppid) == 2 &&
            ppid == parent)
            children.push_back(static_cast<pid_t>(std::stol(name)));
    }
    return children;
}

// Whether `pid` still runs: neither gone nor a zombie.
bool Running(pid_t pid) {
    const std::string stat = vumi_test::ReadFile("/proc/" + std::to_string(pid) + "/stat");
    const size_t end = stat.rfind(')');
    char state = 0;
    if (end == std::string::npos || std::sscanf(stat.c_str() + end + 1, " %c", &state) != 1) return false;
    return state != 'Z' && state != 'X';
}

TEST(GameEndWithBox, AGameKilledTakesItsBoxAlong) {
    const char* gameDir = vumi_test::GameDirAndXdotool();
    ASSERT_NE(gameDir, nullptr);
    struct Case {
        const char* what;
        Folder folder;
    };
    const Case cases[] = {
        {"the scores' box, over the game's window", Folder::ScoresUnwritable},
        {"the first box of a folder without data, before any window", Folder::WithoutData},
    };
    // A process left behind would stay for ever: the bound is a hang guard.
    constexpr int kGoneSeconds = 60;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Scene scene("vumi-kill-box", c.folder, gameDir);
        ASSERT_TRUE(scene.Ready()) << scene.Why();
        ASSERT_TRUE(scene.started && scene.started->pid > 0) << "the game could not be started";
        if (!BringUp(scene, c.folder, When::BoxUp)) continue;
        vumi_test::StartedGame& started = *scene.started;
        // The box is shown from the game's only child.
        const std::vector<pid_t> box = ChildrenOf(started.pid);
        ASSERT_EQ(box.size(), 1u) << "the box's process";
        ASSERT_TRUE(Running(box[0]));
        const auto killed = Clock::now();
        started.Stop();
        const bool gone = vumi_test::WaitUntil([&] { return !Running(box[0]); }, kGoneSeconds);
        const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - killed);
        if (!gone) kill(box[0], SIGKILL);
        EXPECT_TRUE(gone) << "the box's process still runs " << kGoneSeconds
                          << " s after the game was killed";
        if (gone)
            std::printf("%s: the box's process ended %lld ms after the game was killed\n", c.what,
                        static_cast<long long>(took.count()));
        EXPECT_TRUE(vumi_test::WaitUntil([&] { return !scene.BoxShown(c.folder); }, kGoneSeconds))
            << "the box stays on the display";
    }
}

}  // namespace

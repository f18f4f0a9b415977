// The game program itself on a private X server: how it ends when the session does.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "tests/game/game_start.h"
#include "tests/temp_files.h"
#include "tests/x_server.h"

namespace {

namespace fs = std::filesystem;

// Whether the game's window is on the display.
bool WindowShown(const std::string& display) {
    const std::string command =
        "DISPLAY=" + display + " xdotool search --name '^ZORVEK/MALTHEN$' 2>/dev/null";
    FILE* p = popen(command.c_str(), "r");
    if (!p) return false;
    char line[64];
    const bool found = std::fgets(line, sizeof line, p) != nullptr;
    pclose(p);
    return found;
}

TEST(GameProgram, ALogoutOrALostDisplayKeepsTheScoresAndTheSettings) {
    const char* gameDir = vumi_test::GameDirAndXdotool();
    ASSERT_NE(gameDir, nullptr);
    struct Case {
        const char* what;
        // Ends the session under the running game.
        void (*end)(pid_t game, vumi_test::XServer& server);
        const char* said;  // on standard error, when anything
    };
    const Case cases[] = {
        {"the session hangs up", [](pid_t game, vumi_test::XServer&) { kill(game, SIGHUP); }, nullptr},
        {"the X server ends", [](pid_t, vumi_test::XServer& server) { server.Stop(); },
         "the display has gone: the game ends"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        vumi_test::XServer server;
        ASSERT_TRUE(server.Start()) << "Xvfb could not be started: " << server.Error();
        const vumi_test::TempFolder root("vumi-program");
        ASSERT_FALSE(root.Path().empty());
        const fs::path game = root / "game";
        vumi_test::MakeGameFolder(game, gameDir);
        const fs::path score = game / "data" / "score.dat";
        ASSERT_TRUE(fs::exists(score));
        const auto old = fs::last_write_time(score) - std::chrono::hours(24);
        fs::last_write_time(score, old);

        const std::string errors = (root / "stderr.txt").string();
        vumi_test::StartedGame started(VUMI_PATH, root.Path(), game, server.Name(), errors);
        ASSERT_GE(started.pid, 0);
        if (!started.Plays([&] { return WindowShown(server.Name()); })) FAIL() << "the game does not play";
        EXPECT_FALSE(fs::exists(game / "Config.inf")) << "written before the end";
        c.end(started.pid, server);
        if (!vumi_test::WaitUntil([&] { return started.Exited(); }, 60)) FAIL() << "the game goes on";
        ASSERT_TRUE(WIFEXITED(started.status)) << "ended by signal " << WTERMSIG(started.status);
        EXPECT_EQ(WEXITSTATUS(started.status), 0);
        EXPECT_TRUE(fs::exists(game / "Config.inf")) << "the settings are written";
        EXPECT_GT(fs::last_write_time(score), old) << "the scores are written";
        const std::string said = vumi_test::ReadAll(errors);
        if (c.said) {
            EXPECT_NE(said.find(c.said), std::string::npos) << said;
        }
    }
}

}  // namespace

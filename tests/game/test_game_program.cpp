// The game program itself on a private X server: how it ends when the session does.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>

#include <chrono>
#include <filesystem>
#include <string>

#include "tests/game/game_start.h"

namespace {

namespace fs = std::filesystem;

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
        vumi_test::GameScene scene("vumi-program");
        ASSERT_TRUE(scene.Ready()) << scene.Why();
        vumi_test::MakeGameFolder(scene.game, gameDir);
        const fs::path score = scene.game / "data" / "score.dat";
        ASSERT_TRUE(fs::exists(score));
        const auto old = fs::last_write_time(score) - std::chrono::hours(24);
        fs::last_write_time(score, old);

        ASSERT_TRUE(scene.Start(VUMI_PATH));
        vumi_test::StartedGame& started = *scene.started;
        if (!started.Plays()) FAIL() << "the game does not play; it said:\n" << scene.Said();
        EXPECT_FALSE(fs::exists(scene.game / "Config.inf")) << "written before the end";
        c.end(started.pid, scene.server);
        if (!started.Ends()) FAIL() << "the game goes on; it said:\n" << scene.Said();
        ASSERT_TRUE(WIFEXITED(started.status)) << "ended by signal " << WTERMSIG(started.status);
        EXPECT_EQ(WEXITSTATUS(started.status), 0);
        EXPECT_TRUE(fs::exists(scene.game / "Config.inf")) << "the settings are written";
        EXPECT_GT(fs::last_write_time(score), old) << "the scores are written";
        const std::string said = scene.Said();
        if (c.said) {
            EXPECT_NE(said.find(c.said), std::string::npos) << said;
        }
    }
}

}  // namespace

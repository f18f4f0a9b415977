// bench/frame_hashes.sh: a run of the runner that fails fails the script, which otherwise prints
// each run's hashes.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>

#include "tests/game/game_folder.h"
#include "tests/support/temp_files.h"

namespace {

namespace fs = std::filesystem;

// The script's status and standard output, with short runs.
int FrameHashes(const std::string& runner, const fs::path& game, std::string* out) {
    const std::string command = std::string("ATTRACT_FRAMES=100 PILOT_FRAMES=100 STAGE_FRAMES=100 sh '") +
                                std::getenv("VUMI_SOURCE_DIR") + "/bench/frame_hashes.sh' '" + runner +
                                "' '" + game.string() + "' 2>/dev/null";
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return -1;
    char buffer[4096];
    out->clear();
    for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) out->append(buffer, n);
    const int status = pclose(pipe);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(FrameHashes, ARunThatFailsFailsTheScript) {
    const vumi_test::TempFolder folder("frame-hashes-test");
    ASSERT_FALSE(folder.Path().empty());
    const fs::path source = std::getenv("VUMI_GAME_DIR");
    const fs::path game = folder / "game";
    vumi_test::MakeGameFolder(game, source);
    struct Case {
        const char* what;
        std::function<void()> change;
        std::string runner;
        bool fails;
    };
    const Case cases[] = {
        {"every run plays", [] {}, VUMI_RUN_PATH, false},
        {"no score file: every run ends with 255", [&] { fs::remove(game / "data" / "score.dat"); },
         VUMI_RUN_PATH, true},
        {"a runner that fails at once", [] {}, "/bin/false", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.change();
        std::string out;
        const int status = FrameHashes(c.runner, game, &out);
        if (c.fails) {
            EXPECT_NE(status, 0) << out;
        } else {
            EXPECT_EQ(status, 0) << out;
            EXPECT_NE(out.find("attract screen=0 hash 100 "), std::string::npos) << out;
            EXPECT_NE(out.find("stage6 screen=1 hash 100 "), std::string::npos) << out;
        }
    }
}

}  // namespace

// The program from its single-instance check to its shutdown, on the headless back end.
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "game/scenes/management.h"
#include "game/scenes/title.h"
#include "game_run_fixture.h"
#include "platform/system.h"
#include "tests/support/files.h"

namespace {

using EntryTest = GameRunFixture;

TEST_F(EntryTest, SplashThenDeferredStartUpThenTitleOnTheThirdFrame) {
    struct Seen {
        int32_t state;
        bool context;
        bool title;
        uint64_t hash;
    };
    std::vector<Seen> seen;
    const int code = Run([&](VumiWindow& w, int64_t n) {
        seen.push_back(
            {w.state, w.management != nullptr, w.title != nullptr, plat::headless::LastFrame().Hash()});
        return n >= 4;
    });
    EXPECT_EQ(code, 0);
    ASSERT_EQ(seen.size(), 4u);
    // After the first frame the splash is up; the second adds a picture and builds the context.
    EXPECT_EQ(seen[0].state, kStateSplashInit);
    EXPECT_FALSE(seen[0].context);
    EXPECT_EQ(seen[1].state, kStateTitleEntry);
    EXPECT_TRUE(seen[1].context);
    EXPECT_FALSE(seen[1].title);
    EXPECT_NE(seen[0].hash, seen[1].hash) << "the second frame adds one of the extra pictures";
    EXPECT_EQ(seen[2].state, kStateTitle);
    EXPECT_TRUE(seen[2].context);
    EXPECT_TRUE(seen[2].title);
    EXPECT_TRUE(plat::MessageBoxLog().empty());
}

TEST_F(EntryTest, EscapeQuitsCleanlyAndWritesTheSettingsAndTheScores) {
    const auto score = workDir / "data" / "score.dat";
    const auto old = std::filesystem::last_write_time(score) - std::chrono::hours(1);
    std::filesystem::last_write_time(score, old);
    {
        // A key the game does not know is read and written back with the rest.
        std::ofstream config(workDir / "Config.inf");
        config << "SCREENMODE=0\nVIDEO=3\n";
    }
    bool pressed = false;
    const int code = Run(
        [&](VumiWindow& w, int64_t n) {
            if (n == 30) {
                EXPECT_EQ(w.state, kStateTitle);
                Key(plat::vk::Escape, true);
                pressed = true;
            }
            return false;
        },
        200);
    EXPECT_TRUE(pressed);
    EXPECT_EQ(code, 0);
    EXPECT_LT(lastFrame, 40) << "Esc ends the loop at once";
    const std::string config = vumi_test::ReadFile(workDir / "Config.inf");
    EXPECT_NE(config.find("SCREENMODE=0\n"), std::string::npos);
    EXPECT_NE(config.find("VIDEO=3\n"), std::string::npos);
    EXPECT_GT(std::filesystem::last_write_time(score), old);
    EXPECT_TRUE(plat::MessageBoxLog().empty());
}

TEST_F(EntryTest, ShutdownCommandOfTheTitleEndsTheGameAfterItsLine) {
    int64_t chosen = 0;
    const int code = Run(
        [&](VumiWindow& w, int64_t n) {
            // Point the title at its last command and choose it.
            if (!chosen && w.state == kStateTitle && w.title->state == kTitleMenu && w.title->frame == 20) {
                w.title->cursor = 4;
                Key('Z', true);
                chosen = n;
            }
            return false;
        },
        3000);
    EXPECT_EQ(code, 0);
    ASSERT_GT(chosen, 0);
    // The choice is seen on the next frame; 80 frames of leaving later the window is gone, so
    // the last frame on the screen is the 79th of them.
    EXPECT_EQ(lastFrame, chosen + 80);
    EXPECT_TRUE(std::filesystem::exists(workDir / "Config.inf"));
}

TEST_F(EntryTest, SecondInstanceShowsItsMessageAndEndsWithMinusOne) {
    ASSERT_EQ(plat::AcquireInstanceLock("ZORVEK/MALTHEN"), plat::InstanceLock::Acquired);
    int64_t frames = 0;
    const int code = Run([&](VumiWindow&, int64_t) {
        ++frames;
        return true;
    });
    EXPECT_EQ(code, -1);
    EXPECT_EQ(frames, 0);
    ASSERT_EQ(plat::MessageBoxLog().size(), 1u);
    EXPECT_EQ(plat::MessageBoxLog()[0].text, "二重起動はできないっすよ？");
    EXPECT_EQ(plat::MessageBoxLog()[0].caption, "ZORVEK/MALTHEN");
    EXPECT_EQ(plat::MessageBoxLog()[0].flags & plat::kMbIconHand, plat::kMbIconHand);
    EXPECT_FALSE(std::filesystem::exists(workDir / "Config.inf"));
}

// The game's own '\\' separators are converted, never one in the name of the folder it runs in.
class BackslashFolderTest : public GameRunFixture {
protected:
    BackslashFolderTest() { folderName = "back\\slash/game"; }
};

TEST_F(BackslashFolderTest, GameInAFolderWithABackslashInItsNamePlays) {
    int32_t state = -1;
    const int code = Run([&](VumiWindow& w, int64_t n) {
        state = w.state;
        return n >= 3;
    });
    EXPECT_EQ(code, 0);
    EXPECT_EQ(state, kStateTitle);
    EXPECT_TRUE(plat::MessageBoxLog().empty()) << plat::MessageBoxLog()[0].text;
    EXPECT_TRUE(std::filesystem::exists(workDir / "Config.inf"));
}

// Makes and enters folders below the current one until the full path is longer than the system
// takes, and on the way out climbs back and removes them.
class DeepFolder {
public:
    DeepFolder() {
        const std::string part(200, 'd');
        for (size_t length = std::filesystem::current_path().string().size(); length <= PATH_MAX;
             length += part.size() + 1) {
            if (mkdir(part.c_str(), 0700) != 0 || chdir(part.c_str()) != 0) return;
            ++depth;
        }
    }
    ~DeepFolder() {
        const std::string part(200, 'd');
        for (; depth > 0; --depth)
            if (chdir("..") != 0 || rmdir(part.c_str()) != 0) return;
    }
    DeepFolder(const DeepFolder&) = delete;
    DeepFolder& operator=(const DeepFolder&) = delete;

private:
    int depth = 0;
};

TEST_F(EntryTest, AFolderTooDeepForItsFilesPathsIsToldAtStartUp) {
    int64_t frames = 0;
    int code = 0;
    {
        DeepFolder deep;
        code = Run([&](VumiWindow&, int64_t) {
            ++frames;
            return true;
        });
    }
    EXPECT_EQ(code, -1);
    EXPECT_EQ(frames, 0);
    ASSERT_EQ(plat::MessageBoxLog().size(), 1u);
    EXPECT_EQ(plat::MessageBoxLog()[0].text,
              std::string("作業フォルダを読み込めません。\n") + std::strerror(ENAMETOOLONG));
}

}  // namespace

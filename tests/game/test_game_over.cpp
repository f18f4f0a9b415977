#include "game/scenes/game_over.h"
#include "game/services/control.h"
#include "game/services/sound.h"
#include "orlix/input.h"
#include "orlix/mci.h"
#include "platform/headless/music_headless.h"
#include "platform/keys.h"
#include "tests/enemies/recording_draw.h"
#include "tests/game/context_fixture.h"

namespace {

class GameOverTest : public ContextFixture {
protected:
    void SetUp() override {
        ContextFixture::SetUp();
        context->score = 777;
        VumiDraw* real = context->draw;
        context->draw = &draw;
        scene = std::make_unique<VumiGameOver>(context.get());
        context->draw = real;
        // The Z key on the game's input object, as the main function binds it.
        SetKey(g_input.number, 12, 'Z');
        plat::ReleaseAllKeys();
        scene->Start();
    }
    void TearDown() override {
        plat::ReleaseAllKeys();
        scene.reset();
        ContextFixture::TearDown();
    }

    // One call with Z held or not; the frame counter it saw is returned in t.
    int32_t Call(bool z, int32_t* t = nullptr) {
        plat::SetKeyHeld('Z', z);
        if (t) *t = scene->frame;
        draw.Clear();
        return scene->Run(nullptr);
    }

    RecordingDraw draw;
    std::unique_ptr<VumiGameOver> scene;
};

TEST_F(GameOverTest, WholeSequenceWithoutInput) {
    EXPECT_EQ(context->score, 0);  // Start cleared it
    for (int call = 1; call <= 419; ++call) {
        int32_t t;
        const int32_t r = Call(false, &t);
        EXPECT_EQ(t, call - 1);
        EXPECT_EQ(r, call == 419 ? kSceneDone : kSceneRunning) << call;
        if (t == 0) {
            ASSERT_EQ(draw.calls.size(), 2u);
            EXPECT_EQ(draw.calls[0].args, (std::vector<int32_t>{120, 120, 256, 256, 1292, 17, 256}));
            EXPECT_EQ(draw.calls[1].args, (std::vector<int32_t>{120, 120, 1288, 17, 256}));
        }
        if (t == 39) {
            EXPECT_EQ(draw.calls[0][5], 14);
            EXPECT_EQ(draw.calls[1][3], 9);
        }
        if (t == 40) {
            EXPECT_EQ(draw.calls.size(), 1u);
        }
        if (t == 79) {
            EXPECT_EQ(draw.calls.size(), 1u);
        }
        if (t == 80) {
            ASSERT_EQ(draw.calls.size(), 5u);
            EXPECT_EQ(draw.calls[1].args, (std::vector<int32_t>{120, 120, 257, 976, 799, 11, 256}));
        }
        if (t == 200) {
            ASSERT_EQ(draw.calls.size(), 4u);
            EXPECT_EQ(draw.calls[0].args, (std::vector<int32_t>{120, 120, 257, 256, 799, 20, 256}));
        }
        if (t == 418) {
            EXPECT_EQ(draw.calls[0][3], 976);  // the last closing picture, u = 0
        }
    }
    // Finished: every further call reports the end at once and draws nothing.
    EXPECT_EQ(Call(false), kSceneDone);
    EXPECT_TRUE(draw.calls.empty());
    EXPECT_EQ(scene->done, 1);
}

TEST_F(GameOverTest, ConsoleTextsAndMusicOnTheSecondFrame) {
    g_config.bgm = 1;
    plat::headless::ClearMusicLog();
    g_console.AddLine("old", 0);
    Call(false);
    EXPECT_EQ(g_console.pending, 1);
    Call(false);
    ASSERT_EQ(g_console.pending, 9);
    // The console keeps its waiting lines newest first.
    EXPECT_STREQ(g_console.queue[8 - 4].text, " disconnecting.....");
    EXPECT_EQ(g_console.queue[8 - 7].holdFrames, 40);
    EXPECT_STREQ(g_console.queue[8 - 8].text, "  system down...");
    EXPECT_STREQ(g_console.queue[8 - 0].text, "");
    // The piece is loaded on its worker; a status query is answered after that.
    scene->soundManager->music[5]->Status(MCI_STATUS_ITEM, MCI_STATUS_MODE, 0);
    bool opened = false;
    for (const auto& line : plat::headless::MusicLog())
        if (line.find(VumiSound::kMidiFiles[5]) != std::string::npos) opened = true;
    EXPECT_TRUE(opened);
    g_config.bgm = 0;
}

TEST_F(GameOverTest, SkipFromFrameNinetyEight) {
    // A press at 97 or earlier does nothing.
    for (int t = 0; t < 97; ++t) Call(false);
    Call(true);
    int32_t t;
    Call(false, &t);
    EXPECT_EQ(t, 98);
    // A press at 98 jumps to the closing: the next call sees 401, and 18 calls after it the end.
    Call(true);
    Call(false, &t);
    EXPECT_EQ(t, 401);
    int calls = 1;
    do {
        ++calls;
    } while (Call(false) == kSceneRunning);
    EXPECT_EQ(calls, 18);
}

TEST_F(GameOverTest, HeldButtonSkipsByAutoRepeat) {
    // Held since before the scene: the press and its auto-repeat come before 98, and the repeat
    // at 98 skips; no trigger is tested during the closing.
    plat::SetKeyHeld('Z', true);
    for (int i = 0; i < 40; ++i) context->control->Update();
    std::vector<int32_t> seen;
    int32_t t;
    while (Call(true, &t) == kSceneRunning) seen.push_back(t);
    ASSERT_GE(seen.size(), 100u);
    EXPECT_EQ(seen[98], 98);
    EXPECT_EQ(seen[99], 401);
    EXPECT_EQ(seen.back(), 417);
    EXPECT_EQ(t, 418);
}

}  // namespace

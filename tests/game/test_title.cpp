// The title shell: its timings, its menu and the lines it types.
#include <memory>

#include "game/scenes/title.h"
#include "scene_keys_fixture.h"
#include "settings/config.h"

namespace {

// Builds a fresh title on the fixture's context for each test and sends its drawing to the
// recorder, so a test can look at state, queued lines and drawn patterns after any single Run
// call.
class TitleTest : public SceneKeysFixture {
protected:
    void SetUp() override {
        SceneKeysFixture::SetUp();
        // g_config is global and the choices test changes this stage, so it goes back to 0 before
        // a title exists.
        g_config.continueStage = 0;
        title = std::make_unique<VumiTitle>(context.get());
        title->draw = &recorder;
    }
    void TearDown() override {
        // The title goes first, since it was given the base fixture's context and draws into its
        // recorder.
        title.reset();
        SceneKeysFixture::TearDown();
    }
    // Runs until the title reaches a state (at most limit calls); the number of calls made.
    int Until(int8_t state, int limit) {
        // At least one call is made even if the state already holds. Clearing before each Run
        // leaves only the last frame's drawing in the recorder, and -1 keeps a title that never
        // arrives from looping forever.
        for (int n = 1; n <= limit; ++n) {
            recorder.Clear();
            title->Run(nullptr);
            if (title->state == state) return n;
        }
        return -1;
    }
    // A new press seen on the next call, then let go.
    void Press(int key) {
        // The key is down for exactly one Run, which also counts as a frame of the current state.
        // The release is seen only by a later Run, so repeating the same key needs a call in
        // between.
        Hold(key, true);
        recorder.Clear();
        title->Run(nullptr);
        Hold(key, false);
    }
    std::unique_ptr<VumiTitle> title;
};

// The calls add up: 720 in the BIOS, 10 in the boot log (721 to 731), 800 in the menu (731 to
// 1531) and 80 leaving, which gives the result on call 1611.
TEST_F(TitleTest, WithoutInputTheBiosBootLogMenuAndIdleTimeOutTakeTheirFrames) {
    std::vector<int> nonZero;
    int firstSix = -1;
    for (int n = 1; n <= 1700 && firstSix < 0; ++n) {
        const int32_t r = title->Run(nullptr);
        if (r == kTitleIdle) firstSix = n;
        // Gathers calls that gave any result besides running or idle; the list must stay empty.
        if (r != kTitleRunning && r != kTitleIdle) nonZero.push_back(n);
        if (n == 720) {
            EXPECT_EQ(title->state, kTitleBios);
        }
        if (n == 721) {
            EXPECT_EQ(title->state, kTitleBoot);
            EXPECT_EQ(Queued(), std::vector<std::string>(4, ""))
                << "the BIOS lines are dropped at the time-out";
        }
        if (n == 731) {
            // The boot log: 22 lines and four empty ones, behind the four of the time-out.
            const std::vector<std::string> lines = Queued();
            ASSERT_EQ(lines.size(), 30u);
            EXPECT_EQ(lines[4], "Malthening Link System OS. r2.14");
            for (int i = 4; i < 26; ++i) EXPECT_FALSE(lines[i].empty()) << i;
            for (int i = 26; i < 30; ++i) EXPECT_TRUE(lines[i].empty()) << i;
            EXPECT_EQ(title->state, kTitleMenu);
        }
        if (n == 1531) {
            EXPECT_EQ(title->state, kTitleLeaving);
            EXPECT_EQ(Queued().back(), "Starting.");
            // The entries are 0 to 4, so 5 marks a leave that no choice made.
            EXPECT_EQ(title->cursor, 5);
        }
    }
    EXPECT_TRUE(nonZero.empty());
    EXPECT_EQ(firstSix, 1611) << "80 frames after the time-out";
    EXPECT_EQ(title->Run(nullptr), kTitleIdle) << "the result stays";
}

TEST_F(TitleTest, BootLogLinesFitTheConsoleInPrintableText) {
    for (const char* line : VumiTitle::kBootLog) {
        const std::string text = line;
        EXPECT_LE(text.size(), 36u) << text;
        // The lower bound also rejects bytes above 0x7F where char is signed, as they compare as
        // negative.
        for (char c : text) EXPECT_TRUE(c >= 0x20 && c < 0x7F) << text;
    }
}

TEST_F(TitleTest, HeldButtonSkipsTheBiosInTheFirstFrameAndItsLinesKeepTyping) {
    Hold('X', true);
    title->Run(nullptr);
    EXPECT_EQ(title->state, kTitleBoot);
    EXPECT_EQ(title->frame, 1);
    Hold('X', false);
    // The boot log takes the same 10 calls as after the time-out.
    EXPECT_EQ(Until(kTitleMenu, 20), 10);
    // Eight BIOS lines and the empty one wait; only 32 fit, so the last two empty lines are lost.
    const std::vector<std::string> lines = Queued();
    ASSERT_EQ(lines.size(), 32u);
    EXPECT_EQ(lines[0], "BIOS Loading.....");
    EXPECT_EQ(lines[9], "Malthening Link System OS. r2.14");
}

TEST_F(TitleTest, CursorStopsAtBothEndsAndOnlyMovesFromTheTenthMenuFrame) {
    Hold('X', true);
    title->Run(nullptr);
    Hold('X', false);
    Until(kTitleMenu, 20);
    // Menu frames 1 to 9 take no input.
    Press(plat::vk::Down);
    EXPECT_EQ(title->cursor, 0);
    while (title->frame < 10) title->Run(nullptr);
    Press(plat::vk::Up);
    EXPECT_EQ(title->cursor, 0);
    // Six presses for five entries: the cursor goes from 0 to 4 and the last two change nothing.
    // The extra Run lets the title see the key up, so the next press counts as new.
    for (int i = 0; i < 6; ++i) {
        Press(plat::vk::Down);
        title->Run(nullptr);
    }
    EXPECT_EQ(title->cursor, 4);
    // The bar follows the cursor; the five command pictures are there.
    recorder.Clear();
    title->Run(nullptr);
    const auto bar = recorder.WithPattern(488);
    ASSERT_EQ(bar.size(), 1u);
    EXPECT_EQ(bar[0][1], 100);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(recorder.WithPattern(787 + i).size(), 1u) << i;
}

// The stage goes into continueStage; the two relogin rows share a cursor and differ only in the
// host that the stage selects.
struct ChoiceCase {
    int32_t cursor;
    int32_t stage;
    const char* line;
    int32_t result;
    int frames;  // calls after the choice until the result
};

TEST_F(TitleTest, ChoicesTypeTheirCommandAndReturnAfterTheirLeavingFrames) {
    const ChoiceCase cases[] = {
        {0, 0, "% /bin/sh Login", kTitleLogin, 40},
        {1, 4, "% /bin/sh relogin -hostEschatology", kTitleRelogin, 40},
        {1, 2, "% /bin/sh relogin -hostMirage", kTitleRelogin, 40},
        {2, 0, "% /bin/sh MSLConfiguration", kTitleConfig, 40},
        {3, 0, "% /bin/sh syslog", kTitleSyslog, 40},
        {4, 0, "% /sbin/shutdown -h now", kTitleShutdown, 80},
    };
    for (const ChoiceCase& c : cases) {
        SCOPED_TRACE(c.line);
        // Leaving ends a title, so each case starts a new one.
        title = std::make_unique<VumiTitle>(context.get());
        title->draw = &recorder;
        g_config.continueStage = c.stage;
        Hold('X', true);
        title->Run(nullptr);
        Hold('X', false);
        Until(kTitleMenu, 20);
        while (title->frame < 12) title->Run(nullptr);
        // Set directly to test the choice apart from the cursor keys; by frame 12 the menu takes
        // input.
        title->cursor = c.cursor;
        Press('Z');
        ASSERT_EQ(title->state, kTitleLeaving);
        const std::vector<std::string> lines = Queued();
        ASSERT_GE(lines.size(), 10u);
        // Four more lines are queued behind the command, so it is fifth from the end. The size
        // check above keeps the unsigned subtraction from wrapping.
        EXPECT_EQ(lines[lines.size() - 5], c.line);
        int n = 0;
        int32_t r = kTitleRunning;
        // The count includes the call that returns the result, and 200 bounds a title that never
        // finishes.
        while (r == kTitleRunning && n < 200) {
            r = title->Run(nullptr);
            ++n;
        }
        EXPECT_EQ(r, c.result);
        EXPECT_EQ(n, c.frames);
    }
}

TEST_F(TitleTest, OnlyTheZButtonChooses) {
    Hold('X', true);
    title->Run(nullptr);
    Hold('X', false);
    Until(kTitleMenu, 20);
    while (title->frame < 12) title->Run(nullptr);
    Press('X');
    Press('C');
    EXPECT_EQ(title->state, kTitleMenu);
    Press('Z');
    EXPECT_EQ(title->state, kTitleLeaving);
}

TEST_F(TitleTest, ChoiceOnTheLastIdleFrameWinsOverTheTimeOut) {
    Hold('X', true);
    title->Run(nullptr);
    Hold('X', false);
    Until(kTitleMenu, 20);
    while (title->frame < 800) title->Run(nullptr);
    // This press lands on the call that would otherwise time out. Cursor 0 instead of 5, and no
    // closing "Starting.", show that the choice was taken.
    Press('Z');
    EXPECT_EQ(title->state, kTitleLeaving);
    EXPECT_EQ(title->cursor, 0);
    EXPECT_NE(Queued().back(), "Starting.");
}

}  // namespace

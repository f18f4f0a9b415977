// The main window: its keys, pattern sets and pause, on the whole game.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <vector>

#include "game/program/window_internal.h"
#include "game/scenes/management.h"
#include "game/scenes/title.h"
#include "game/services/ranking.h"
#include "game/stages/stage.h"
#include "game_run_fixture.h"
#include "orlix/pattern.h"
#include "platform/clock.h"

namespace {

// Runs the whole game and steps in through a callback that gets the window and the frame number,
// counted from 1; returning true ends the run.
class WindowTest : public GameRunFixture {
protected:
    // Must come before Run, so the file is there when the game starts. The stream closes at the
    // end of this function, which puts the text on disk.
    void AutoLogin() {
        std::ofstream config(workDir / "Config.inf");
        config << "AUTOLOGIN=1\nDEFAULTLOGIN=QWX\nSCREENMODE=0\n";
    }
    // Presses through the title and the selection with Z; true once a stage runs.
    static bool PressThrough(VumiWindow& w, int64_t n) {
        // Returns without touching the key, so Z may still be down when the stage starts and the
        // caller has to release it.
        if (w.state == kStateStage) return true;
        const bool menu = w.state == kStateTitle || w.state == kStateChoice;
        // Down on even frames and up on odd ones, so each screen gets fresh presses instead of one
        // long hold. Outside the two menus the key is kept up.
        Key('Z', menu && n % 2 == 0);
        return false;
    }
};

// Goes through three phases in one callback: reach frame 100 of a stage, press F9 once, then wait
// for the title. The frame numbers in pressed and titleAt also serve as flags for the phase.
TEST_F(WindowTest, F9AbortsAStageToTheTitleAndRecordsNothing) {
    AutoLogin();
    int64_t pressed = 0;
    int32_t countBefore = -1;
    int32_t countAfter = -1;
    int64_t titleAt = 0;
    Run(
        [&](VumiWindow& w, int64_t n) {
            if (!pressed) {
                // The stage is read only after PressThrough has confirmed that one is running.
                if (!PressThrough(w, n) || w.stage->frame < 100) return false;
                Key('Z', false);
                countBefore = w.management->ranking->count;
                // Time 0 is already past, so RunDueScript delivers both key events at once, within
                // this frame.
                plat::headless::ScheduleKey(0, plat::vk::F9, true);
                plat::headless::ScheduleKey(0, plat::vk::F9, false);
                plat::headless::RunDueScript();
                pressed = n;
                return false;
            }
            if (w.stage && !titleAt) {
                EXPECT_TRUE(w.stage->abortRequested);
            }
            if (w.state == kStateTitle && !titleAt) {
                titleAt = n;
                countAfter = w.management->ranking->count;
                return true;
            }
            return false;
        },
        3000);
    // Both counts start at -1 and would match if the run hit its limit early; these two checks
    // rule that out before the counts are compared.
    ASSERT_GT(pressed, 0);
    ASSERT_GT(titleAt, pressed);
    EXPECT_LT(titleAt - pressed, 200);
    EXPECT_EQ(countAfter, countBefore);
}

// Calls the key handler directly, so both situations can be tested within one title frame.
TEST_F(WindowTest, F9SetsTheRequestOnceAndDoesNothingWithoutAStage) {
    Run(
        [&](VumiWindow& w, int64_t) {
            if (w.state != kStateTitle) return false;
            w.OnKeyDown(plat::vk::F9, 0);
            EXPECT_EQ(w.stage, nullptr);
            w.stage = new VumiStage(0, w.management, 0, VumiStage::kReplayOff);
            w.OnKeyDown(plat::vk::F9, 0);
            EXPECT_TRUE(w.stage->abortRequested);
            // A marker value: a second press that restarted the abort would overwrite it.
            w.stage->abortFrame = 5;
            w.OnKeyDown(plat::vk::F9, 0);
            EXPECT_EQ(w.stage->abortFrame, 5) << "a second press changes nothing";
            return true;
        },
        100);
}

// Each switch must change the flag and the window style together. The client area, not the outer
// frame, has to come back at 240 by 240.
TEST_F(WindowTest, F4TwiceReturnsToTheSameModeWithItsCaption) {
    AutoLogin();  // starts windowed
    Run(
        [&](VumiWindow& w, int64_t) {
            if (w.state != kStateTitle) return false;
            EXPECT_EQ(w.fullScreen, 0);
            EXPECT_NE(plat::GetWindowStyle(w.hwnd) & plat::kWsCaption, 0u);
            w.OnKeyDown(plat::vk::F4, 0);
            EXPECT_EQ(w.fullScreen, 1);
            EXPECT_EQ(plat::GetWindowStyle(w.hwnd) & plat::kWsCaption, 0u);
            w.OnKeyDown(plat::vk::F4, 0);
            EXPECT_EQ(w.fullScreen, 0);
            EXPECT_NE(plat::GetWindowStyle(w.hwnd) & plat::kWsCaption, 0u);
            plat::Rect client{};
            plat::GetClientRect(w.hwnd, &client);
            EXPECT_EQ(client.right - client.left, 240);
            EXPECT_EQ(client.bottom - client.top, 240);
            return true;
        },
        100);
}

TEST_F(WindowTest, F4IntoFullScreenAndBackKeepsThePictureColours) {
    // As a player does it: F4 pressed in the window's frames, the paint that follows included.
    AutoLogin();
    struct Shown {
        int width = 0;
        plat::Rgb palette[256] = {};
        int colours = 0;  // distinct colours the picture shows
    };
    std::vector<Shown> shown;  // before, in full screen, and back in the window
    // Copies what it needs, since later frames replace the last one. Colours are counted by value
    // and not by index, because several palette entries can hold the same colour; unique only
    // drops neighbours, hence the sort.
    auto capture = [&shown] {
        const plat::headless::Frame& f = plat::headless::LastFrame();
        Shown s;
        s.width = f.width;
        std::copy(std::begin(f.palette), std::end(f.palette), s.palette);
        std::vector<uint32_t> seen;
        for (uint8_t p : f.pixels) {
            const plat::Rgb& c = f.palette[p];
            seen.push_back(uint32_t(c.r) << 16 | uint32_t(c.g) << 8 | c.b);
        }
        std::sort(seen.begin(), seen.end());
        s.colours = static_cast<int>(std::unique(seen.begin(), seen.end()) - seen.begin());
        shown.push_back(s);
    };
    Run(
        [&](VumiWindow&, int64_t n) {
            // One capture just before the first F4, then one 50 frames after each press, which
            // leaves time for the switch and its repaint.
            if (n == 99 || n == 150 || n == 250) capture();
            if (n == 100 || n == 200) {
                Key(plat::vk::F4, true);
                Key(plat::vk::F4, false);
            }
            return n >= 250;
        },
        300);
    ASSERT_EQ(shown.size(), 3u);
    EXPECT_EQ(shown[0].width, 240);
    EXPECT_EQ(shown[1].width, 640) << "the full-screen mode's picture";
    EXPECT_EQ(shown[2].width, 240);
    for (const Shown& s : shown) EXPECT_GT(s.colours, 4) << "a picture, not a black screen";
    // The 20 fixed colours of the full-screen palette aside, every colour is the window's.
    auto rgb = [](const plat::Rgb& c) { return uint32_t(c.r) << 16 | uint32_t(c.g) << 8 | c.b; };
    // Skips the first and last ten entries, the 20 static colours of a Windows palette, and
    // compares the 236 between them.
    for (int i = 10; i < 246; ++i) {
        EXPECT_EQ(rgb(shown[1].palette[i]), rgb(shown[0].palette[i])) << "full screen, index " << i;
        EXPECT_EQ(rgb(shown[2].palette[i]), rgb(shown[0].palette[i])) << "back in the window, index " << i;
    }
}

// The callback runs once a frame, so a pause shows as a gap between two recorded times.
TEST_F(WindowTest, F1PausesTheFramesUntilPressedAgain) {
    std::vector<uint32_t> times;
    Run(
        [&](VumiWindow& w, int64_t n) {
            times.push_back(plat::TimeGetTime());
            if (n == 10) {
                const uint32_t now = plat::TimeGetTime();
                // Both presses are queued now, because no callback will run during the pause to
                // send the second one.
                plat::headless::ScheduleKey(now, plat::vk::F1, true);
                plat::headless::ScheduleKey(now, plat::vk::F1, false);
                plat::headless::ScheduleKey(now + 1000, plat::vk::F1, true);
                plat::headless::ScheduleKey(now + 1000, plat::vk::F1, false);
            }
            if (n == 11) {
                EXPECT_EQ(w.paused, 0) << "running again";
            }
            return n >= 12;
        },
        100);
    ASSERT_EQ(times.size(), 12u);
    // Outside the pause, frames are 25 ms apart.
    EXPECT_EQ(times[1] - times[0], 25u);
    // Index 9 is frame 10, which queued the pause, and index 10 is the first frame after it.
    EXPECT_GE(times[10] - times[9], 1000u) << "no frame ran while paused";
}

TEST_F(WindowTest, MissingArchiveOfASetIsReportedAndPlayGoesOn) {
    // The private bmp folder without the Chaos archive.
    ASSERT_TRUE(std::filesystem::remove(workDir / "bmp" / "chaos.dar"));
    Run(
        [&](VumiWindow& w, int64_t) {
            if (w.state != kStateTitle) return false;
            // Drops earlier boxes, so a match can only come from the load below.
            plat::ClearMessageBoxLog();
            // Selects the set that needs the removed archive; LoadPatternSet reads this global.
            g_darSet = 2;
            w.LoadPatternSet();
            bool reported = false;
            for (const plat::MessageBoxRecord& box : plat::MessageBoxLog())
                reported = reported || box.text == "[chaos.dar]の読み込みに失敗しました。";
            EXPECT_TRUE(reported);
            EXPECT_GT(g_patterns[1348].width, 0) << "the main archive stays loaded";
            // The set is global, so it is put back and loaded again before the game goes on.
            g_darSet = 0;
            w.LoadPatternSet();
            return true;
        },
        100);
}

}  // namespace

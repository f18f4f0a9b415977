/*
 * Runs the game window's frame timer against the headless clock and checks when frames come, how
 * late they are and what stops them. A small game class records each frame and posts the quit
 * message that ends the application's loop. Frames are driven either by an idle callback or, when
 * a period is given or the idle list is full, by timer messages. Time is simulated, so the
 * expected moments are exact and thousands of frames cost little.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "orlix/frame_clock.h"
#include "platform/clock.h"
#include "platform/headless/headless.h"
#include "platform/window.h"

namespace {

constexpr const char* kClass = "TestGameClass";

struct Frame {
    uint32_t time;
    // Counted in whole intervals, not in milliseconds.
    int late;
};

struct Game : Orlix::GGameWindow {
    Game() : GGameWindow(kClass, "", 0, 0, 0, 240, 240, nullptr, "ZORVEK/MALTHEN") {}
    // The frame is recorded before the hook runs, so time the hook adds shows up only in later
    // frames. The return value tells the timer whether to cut the backlog: 0 keeps it.
    int OnFrame(plat::Dc, int late) override {
        frames.push_back({plat::TimeGetTime(), late});
        if (hook) hook(static_cast<int>(frames.size()));
        if (static_cast<int>(frames.size()) >= stopAfter) plat::PostQuitMessage(0);
        return answer < 0 ? late : answer;
    }
    void OnPauseChanged(int old) override { pauseChanges.push_back(old); }
    std::vector<Frame> frames;
    std::vector<int> pauseChanges;
    std::function<void(int)> hook;
    int stopAfter = 10;
    int answer = -1;  // -1: the late count, as the game answers
};

class FrameClockTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A fixed start makes the expected frame times absolute numbers.
        plat::headless::SetTime(5000);
        plat::RegisterClass(kClass, &Orlix::GWindow::StaticWindowProc, 8);
        app = new Orlix::GApp(nullptr, nullptr);
    }
    void TearDown() override {
        delete app;
        g_app = nullptr;
        plat::UnregisterClass(kClass);
        plat::Msg m;
        // Drains the queue, as a quit message left over would end the next test's loop at once.
        while (plat::PeekMessage(&m, true)) {
        }
    }
    Orlix::GApp* app = nullptr;
};

TEST_F(FrameClockTest, ConstructorAppliesTheRunningState) {
    Game g;
    EXPECT_EQ(g.paused, 0);
    EXPECT_EQ(g.sleeping, 0);
    EXPECT_STREQ(plat::GetWindowText(g.hwnd), "ZORVEK/MALTHEN");
    plat::DestroyWindow(g.hwnd);
}

TEST_F(FrameClockTest, FramesRunEveryIntervalFromTheStart) {
    Game g;
    ASSERT_EQ(g.StartFrameTimer(25, 0, 0), 1);
    // No timer id means that the frames come from the idle callback.
    EXPECT_EQ(g.timerId, 0u);
    app->Run();
    ASSERT_EQ(g.frames.size(), 10u);
    for (size_t i = 0; i < g.frames.size(); ++i) {
        // The first frame runs at the start time itself, the tenth at 5000 + 225.
        EXPECT_EQ(g.frames[i].time, 5000 + 25 * i);
        EXPECT_EQ(g.frames[i].late, 0);
    }
    EXPECT_EQ(g.frameCount, 10);
    plat::DestroyWindow(g.hwnd);
}

TEST_F(FrameClockTest, LateFramesAndTheBacklogCut) {
    struct Case {
        int answer;
        uint32_t extraMs;  // how long frame 2 takes beyond its slot
        int lateOfFrame3;
    };
    // Frame 2 runs at 5025 and lasts until 5110; frame 3, due at 5050, is 60 ms (2 intervals) late.
    const Case cases[] = {{-1, 85, 2}, {0, 85, 2}, {1, 85, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer);
        plat::headless::SetTime(5000);
        Game g;
        g.answer = c.answer;
        g.stopAfter = 4;
        g.hook = [&](int n) {
            if (n == 2) plat::headless::AdvanceTime(c.extraMs);
        };
        g.StartFrameTimer(25, 0, 0);
        app->Run();
        ASSERT_EQ(g.frames.size(), 4u);
        EXPECT_EQ(g.frames[2].time, 5110u);
        EXPECT_EQ(g.frames[2].late, c.lateOfFrame3);
        plat::DestroyWindow(g.hwnd);
        g.hwnd = nullptr;
        if (c.answer != 0) {
            // Any non-zero answer cuts 24 ms per late interval: due after frame 3 is 5050 + 25 + 24 * 2.
            EXPECT_EQ(g.frames[3].time, 5123u);
            EXPECT_EQ(g.frames[3].late, 0);
        } else {
            // No cut: frame 4 was due at 5075 and runs at once, one interval late.
            EXPECT_EQ(g.frames[3].time, 5110u);
            EXPECT_EQ(g.frames[3].late, 1);
        }
        // Each pass has its own Game while the application lives on, so its main window is cleared
        // and the old quit message removed before the next one.
        app->mainWindow = nullptr;
        plat::Msg m;
        while (plat::PeekMessage(&m, true)) {
        }
    }
}

TEST_F(FrameClockTest, PauseAndSleepStopFramesAndShowInTheTitle) {
    Game g;
    struct Case {
        int paused, sleeping;
        const char* title;
    };
    const Case cases[] = {
        {0, 0, "ZORVEK/MALTHEN"},
        {1, 0, "ZORVEK/MALTHEN (Pause)"},
        {0, 1, "ZORVEK/MALTHEN (Sleep)"},
        {1, 1, "ZORVEK/MALTHEN (Pause)"},
    };
    for (const Case& c : cases) {
        // The second argument selects the state: 1 sets paused, 0 sets sleeping. State() combines
        // them as paused × 2 + sleeping, and the title names the pause when both are set.
        g.SetPauseState(c.paused, 1);
        g.SetPauseState(c.sleeping, 0);
        EXPECT_STREQ(plat::GetWindowText(g.hwnd), c.title);
        EXPECT_EQ(g.State(), c.paused * 2 + c.sleeping);
    }
    // Paused for 40 intervals: no frame runs, and the due time keeps pace.
    g.SetPauseState(0, 0);
    g.SetPauseState(1, 1);
    g.StartFrameTimer(25, 0, 0);
    int steps = 0;
    g.hook = nullptr;
    uint32_t start = plat::TimeGetTime();
    // 1000 ms are 40 intervals of 25. The loop does not advance the clock itself; it ends only
    // because simulated time passes while the steps run.
    while (plat::TimeGetTime() - start < 1000) {
        Orlix::GGameWindow::FrameIdleStep(reinterpret_cast<intptr_t>(&g));
        ++steps;
    }
    EXPECT_TRUE(g.frames.empty());
    EXPECT_EQ(g.fps, 0);
    EXPECT_EQ(g.fpsInvalid, 1);
    // Leaving the pause releases no burst: the next frame comes at once and the one after on time.
    g.SetPauseState(0, 1);
    g.stopAfter = 2;
    app->Run();
    ASSERT_EQ(g.frames.size(), 2u);
    // A due time left behind during the pause would show here as a late count.
    EXPECT_EQ(g.frames[0].late, 0);
    EXPECT_EQ(g.frames[1].time - g.frames[0].time, 25u);
    plat::DestroyWindow(g.hwnd);
}

TEST_F(FrameClockTest, SleepFollowsActivationMinimisingAndMenus) {
    Game g;
    struct Step {
        uint32_t message;
        plat::WParam wParam;
        plat::LParam lParam;
        int sleeping, minimised;
    };
    // The steps build on one another: each message meets the state left by the one before, so
    // their order matters. MenuSelect with 0xFFFF in the high word and a zero lParam reports that
    // the menu was closed.
    const Step steps[] = {
        {plat::msg::ActivateApp, 0, 0, 1, 0},
        {plat::msg::ActivateApp, 1, 0, 0, 0},
        {plat::msg::Size, plat::kSizeMinimized, 0, 1, 1},
        {plat::msg::ActivateApp, 1, 0, 1, 1},  // activating a minimised window does not wake it
        {plat::msg::Enable, 1, 0, 1, 1},
        {plat::msg::Size, plat::kSizeRestored, 0, 0, 0},  // restoring does
        {plat::msg::Enable, 0, 0, 1, 0},
        {plat::msg::Enable, 1, 0, 0, 0},
        {plat::msg::SetCursor, 0, 0, 1, 0},  // menu mode
        {plat::msg::MenuSelect, 0xFFFF0000, 0, 0, 0},
        {plat::msg::NcActivate, 0, 0, 1, 0},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(testing::Message() << std::hex << s.message << " " << s.wParam);
        plat::SendMessage(g.hwnd, s.message, s.wParam, s.lParam);
        EXPECT_EQ(g.sleeping, s.sleeping);
        EXPECT_EQ(g.minimised, s.minimised);
    }
    plat::DestroyWindow(g.hwnd);
}

TEST_F(FrameClockTest, SizeMoveDropsTheFramesItMissed) {
    struct Case {
        uint32_t lasted;
        uint32_t dueAdvance;
    };
    // The due time moves by whole intervals: 250 ms give ten and 60 ms give two, the remaining 10
    // being left over. 40 ms contain just one whole interval, and there it stays where it was.
    const Case cases[] = {{250, 250}, {40, 0}, {60, 50}, {0, 0}};
    Game g;
    for (const Case& c : cases) {
        // Restarting gives each case a fresh due time to measure from.
        g.StartFrameTimer(25, 0, 0);
        uint32_t due = g.dueTime;
        plat::SendMessage(g.hwnd, plat::msg::EnterSizeMove, 0, 0);
        plat::headless::AdvanceTime(c.lasted);
        plat::SendMessage(g.hwnd, plat::msg::ExitSizeMove, 0, 0);
        EXPECT_EQ(g.dueTime - due, c.dueAdvance) << c.lasted;
        EXPECT_EQ(g.fpsInvalid, 1);
    }
    plat::DestroyWindow(g.hwnd);
}

TEST_F(FrameClockTest, StartRefusalsAndTimerFallback) {
    Game g;
    EXPECT_EQ(g.StartFrameTimer(0, 10, 0), 0);
    EXPECT_EQ(g.interval, 0u);
    // A full idle list: timer mode with the interval as period; the first tick runs at once.
    for (int i = 0; i < 8; ++i) app->AddIdleCallback([](intptr_t) {}, i);
    // High enough that the frames run by the first tick post no quit message.
    g.stopAfter = 1000;
    EXPECT_EQ(g.StartFrameTimer(25, 0, 0), 1);
    EXPECT_NE(g.timerId, 0u);
    // A period of 0 was asked for; the interval takes its place.
    EXPECT_EQ(g.timerPeriod, 25u);
    // The tick runs frames on time until its period is over.
    ASSERT_GE(g.frames.size(), 1u);
    EXPECT_EQ(g.frames[0].time, g.startTime);
    for (size_t i = 1; i < g.frames.size(); ++i) EXPECT_EQ(g.frames[i].time - g.frames[i - 1].time, 25u);
    g.StopFrameTimer();
    EXPECT_EQ(g.timerId, 0u);
    EXPECT_EQ(g.interval, 0u);
    plat::DestroyWindow(g.hwnd);
}

TEST_F(FrameClockTest, TimerModeRunsFramesFromTimerMessages) {
    Game g;
    g.stopAfter = 8;
    // The period is twice the interval, so one tick has to cover two frames and still keep them 25
    // ms apart.
    ASSERT_EQ(g.StartFrameTimer(25, 50, 0), 1);
    app->Run();
    // At least 8, because a tick may run further frames after the quit message is posted.
    ASSERT_GE(g.frames.size(), 8u);
    for (size_t i = 1; i < g.frames.size(); ++i) EXPECT_EQ(g.frames[i].time - g.frames[i - 1].time, 25u);
    plat::DestroyWindow(g.hwnd);
}

TEST_F(FrameClockTest, RhythmHoldsAcrossTheClockWrapAndThousandsOfFramesAreCheap) {
    // The clock starts 50,000 ms before its largest value and 4000 frames take about 100,000, so
    // it wraps halfway. Unsigned subtraction still gives 25 across that point.
    plat::headless::SetTime(0xFFFFFFFFu - 25 * 2000);
    Game g;
    g.stopAfter = 4000;
    g.StartFrameTimer(25, 0, 0);
    app->Run();
    ASSERT_EQ(g.frames.size(), 4000u);
    for (size_t i = 1; i < g.frames.size(); ++i) {
        ASSERT_EQ(g.frames[i].time - g.frames[i - 1].time, 25u) << i;
        ASSERT_EQ(g.frames[i].late, 0) << i;
    }
    // A second's measuring window counts 40 frames.
    EXPECT_EQ(g.fps, 40);
    plat::DestroyWindow(g.hwnd);
}

TEST_F(FrameClockTest, DestroyEndsIdleMode) {
    Game g;
    g.StartFrameTimer(25, 0, 0);
    EXPECT_EQ(app->idleCount, 1);
    plat::DestroyWindow(g.hwnd);
    // The window's idle entry must go with it, or the loop would keep calling back with the
    // address of a destroyed window.
    EXPECT_EQ(app->idleCount, 0);
}

}  // namespace

/*
 * Drives the plat window calls on the headless platform and checks which messages a window gets,
 * in what order and at what virtual time. The fixture registers one class whose procedure is
 * LoggingProc. Creating and destroying a window reaches that procedure before the call returns,
 * while posted messages and timers wait until a PeekMessage and DispatchMessage loop hands them
 * over. Both routes append to the shared g_log, which the tests compare with an exact list, so a
 * test that cares only about later messages clears the log once its window exists.
 */
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "platform/clock.h"
#include "platform/headless/headless.h"
#include "platform/window.h"

namespace {

// Needs no lock: the threads in PostMessageFromOtherThreads only post, and the entries are added
// when the test's own thread dispatches.
std::vector<std::string> g_log;

// Passes each message on to DefWindowProc, logged or not. Close has no case here, so
// CloseLeadsToDestroy rests on the default handling alone. Timer and User entries carry wParam,
// which is how timer id 9 becomes "timer 9".
plat::LResult LoggingProc(plat::Hwnd h, uint32_t m, plat::WParam w, plat::LParam l) {
    switch (m) {
        case plat::msg::NcCreate:
            g_log.push_back("nccreate");
            break;
        case plat::msg::Create:
            g_log.push_back("create");
            break;
        case plat::msg::Destroy:
            g_log.push_back("destroy");
            // Still a window while it is told.
            EXPECT_TRUE(plat::IsWindow(h));
            break;
        case plat::msg::NcDestroy:
            g_log.push_back("ncdestroy");
            break;
        case plat::msg::Paint:
            g_log.push_back("paint");
            break;
        case plat::msg::Timer:
            g_log.push_back("timer " + std::to_string(w));
            break;
        case plat::msg::User:
            g_log.push_back("user " + std::to_string(w));
            break;
        default:
            break;
    }
    return plat::DefWindowProc(h, m, w, l);
}

class WindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        g_log.clear();
        // A fixed start makes due times exact: a 30 ms timer set now is due at 1030.
        plat::headless::SetTime(1000);
        // With 4 as the extra storage, slot 0 is usable and slot 1 is out of range, as
        // WindowSlotsArePointerSized checks.
        ASSERT_TRUE(plat::RegisterClass("WindowTest", LoggingProc, 4));
    }
    void TearDown() override {
        plat::Msg m;
        // Takes leftovers without dispatching them, so they neither run LoggingProc nor show up in
        // the next test.
        while (plat::PeekMessage(&m, true)) {
        }
        // Frees the name, since a second registration under it is refused and the next SetUp would
        // fail.
        plat::UnregisterClass("WindowTest");
    }
    // Takes and dispatches everything waiting; returns the message numbers seen.
    std::vector<uint32_t> Drain() {
        std::vector<uint32_t> seen;
        plat::Msg m;
        while (plat::PeekMessage(&m, true)) {
            seen.push_back(m.message);
            plat::DispatchMessage(m);
        }
        return seen;
    }
};

TEST_F(WindowTest, CreateAndDestroyAreToldInOrder) {
    EXPECT_EQ(plat::CreateWindow("NoSuchClass", "", 0, 0, 0, 10, 10, nullptr), nullptr);
    // SetUp already holds this name, so the duplicate is refused.
    EXPECT_FALSE(plat::RegisterClass("WindowTest", LoggingProc, 4));
    plat::Hwnd h = plat::CreateWindow("WindowTest", "t", 0, 0, 0, 10, 10, nullptr);
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(g_log, (std::vector<std::string>{"nccreate", "create"}));
    g_log.clear();
    EXPECT_TRUE(plat::DestroyWindow(h));
    // Both before DestroyWindow returns, and nothing after.
    EXPECT_EQ(g_log, (std::vector<std::string>{"destroy", "ncdestroy"}));
    EXPECT_FALSE(plat::IsWindow(h));
    EXPECT_FALSE(plat::DestroyWindow(h));
}

TEST_F(WindowTest, CloseLeadsToDestroy) {
    plat::Hwnd h = plat::CreateWindow("WindowTest", "", 0, 0, 0, 10, 10, nullptr);
    g_log.clear();
    plat::PostMessage(h, plat::msg::Close, 0, 0);
    Drain();
    EXPECT_EQ(g_log, (std::vector<std::string>{"destroy", "ncdestroy"}));
    EXPECT_FALSE(plat::IsWindow(h));
}

TEST_F(WindowTest, WindowSlotsArePointerSized) {
    plat::Hwnd h = plat::CreateWindow("WindowTest", "", 0, 0, 0, 10, 10, nullptr);
    int probe = 0;
    intptr_t pointer = reinterpret_cast<intptr_t>(&probe);
    // The return value is the slot's former content, and a new window's slots start at 0.
    EXPECT_EQ(plat::SetWindowLongPtr(h, 0, pointer), 0);
    EXPECT_EQ(plat::GetWindowLongPtr(h, 0), pointer);
    EXPECT_EQ(reinterpret_cast<int*>(plat::GetWindowLongPtr(h, 0)), &probe);
    // Out of range slots read as 0 and write nothing.
    EXPECT_EQ(plat::SetWindowLongPtr(h, 1, 5), 0);
    EXPECT_EQ(plat::GetWindowLongPtr(h, 1), 0);
    EXPECT_EQ(plat::GetWindowLongPtr(h, -1), 0);
    plat::DestroyWindow(h);
    EXPECT_EQ(plat::GetWindowLongPtr(h, 0), 0);
}

TEST_F(WindowTest, QueueOrderQuitAfterPostedAndPaintLast) {
    plat::Hwnd h = plat::CreateWindow("WindowTest", "", plat::kWsVisible, 0, 0, 10, 10, nullptr);
    // Posted first on purpose: Quit must still come out after both User messages.
    plat::PostQuitMessage(4);
    plat::PostMessage(h, plat::msg::User, 1, 0);
    plat::PostMessage(h, plat::msg::User, 2, 0);
    std::vector<uint32_t> seen;
    plat::Msg m;
    while (plat::PeekMessage(&m, true)) {
        seen.push_back(m.message);
        if (m.message == plat::msg::Quit) {
            EXPECT_EQ(m.wParam, 4u);
            // Quit belongs to no window, so there is nothing to dispatch it to.
            continue;
        }
        plat::DispatchMessage(m);
    }
    EXPECT_EQ(seen,
              (std::vector<uint32_t>{plat::msg::User, plat::msg::User, plat::msg::Quit, plat::msg::Paint}));
    plat::DestroyWindow(h);
    // Messages posted to a destroyed window are gone with it.
    EXPECT_TRUE(Drain().empty());
}

TEST_F(WindowTest, PostMessageFromOtherThreads) {
    plat::Hwnd h = plat::CreateWindow("WindowTest", "", 0, 0, 0, 10, 10, nullptr);
    g_log.clear();
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([h] {
            for (int i = 0; i < 250; ++i) plat::PostMessage(h, plat::msg::User, 7, 0);
        });
    }
    // Joining first matters: Drain stops at the first empty look, which could come while a thread
    // is still posting. Four threads with 250 posts each give the 1000 entries.
    for (auto& t : threads) t.join();
    Drain();
    EXPECT_EQ(g_log.size(), 1000u);
    plat::DestroyWindow(h);
}

void CountTick(plat::Hwnd, uint32_t, uintptr_t, uint32_t) {
    g_log.push_back("tick");
}

TEST_F(WindowTest, TimersFireOnTheVirtualClock) {
    plat::Hwnd h = plat::CreateWindow("WindowTest", "", 0, 0, 0, 10, 10, nullptr);
    g_log.clear();
    uintptr_t id = plat::SetTimer(h, 9, 30, nullptr);
    EXPECT_EQ(id, 9u);
    // Id 0 asks for a fresh nonzero id. With a callback the tick goes to CountTick, so the log
    // gets "tick" and no "timer" entry.
    uintptr_t cb = plat::SetTimer(h, 0, 50, CountTick);
    EXPECT_NE(cb, 0u);
    EXPECT_TRUE(Drain().empty());
    // WaitMessage moves the virtual clock on to the next due timer.
    plat::WaitMessage();
    EXPECT_EQ(plat::TimeGetTime(), 1030u);
    Drain();
    // Timer 9 fired at 1030 and is next due at 1060, so the 50 ms timer at 1050 comes first.
    plat::WaitMessage();
    EXPECT_EQ(plat::TimeGetTime(), 1050u);
    Drain();
    EXPECT_EQ(g_log, (std::vector<std::string>{"timer 9", "tick"}));
    EXPECT_TRUE(plat::KillTimer(h, 9));
    EXPECT_FALSE(plat::KillTimer(h, 9));
    plat::DestroyWindow(h);  // takes its timers with it
    // With no timer left this must still return, and leave nothing to dispatch.
    plat::WaitMessage();
    EXPECT_TRUE(Drain().empty());
}

TEST_F(WindowTest, GeometryAndTitle) {
    plat::Hwnd h = plat::CreateWindow("WindowTest", "one", plat::kWsCaption, 10, 20, 246, 265, nullptr);
    plat::Rect client, frame;
    ASSERT_TRUE(plat::GetClientRect(h, &client));
    ASSERT_TRUE(plat::GetWindowRect(h, &frame));
    EXPECT_EQ(frame.left, 10);
    EXPECT_EQ(frame.right - frame.left, 246);
    // The caption style takes 6 from the width and 25 from the height: 246 - 6 = 240 and 265 - 25
    // = 240.
    EXPECT_EQ(client.right, 240);
    EXPECT_EQ(client.bottom, 240);
    plat::SetWindowText(h, "ZORVEK/MALTHEN (Pause)");
    EXPECT_STREQ(plat::GetWindowText(h), "ZORVEK/MALTHEN (Pause)");
    plat::SetWindowStyle(h, 0);  // no caption: the client is the whole window
    plat::MoveWindow(h, 0, 0, 240, 240, false);
    plat::GetClientRect(h, &client);
    EXPECT_EQ(client.right, 240);
    EXPECT_FALSE(plat::IsWindowVisible(h));
    plat::ShowWindow(h, true);
    EXPECT_TRUE(plat::IsWindowVisible(h));
    plat::Point p{100, 50};
    plat::ScreenToClient(h, &p);
    // The window now sits at 0, 0 without a caption, so screen and client x agree.
    EXPECT_EQ(p.x, 100);
    plat::DestroyWindow(h);
}

}  // namespace

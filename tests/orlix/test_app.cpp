/*
 * Checks the window and application classes by sending real messages through the headless platform
 * and noting which virtual methods they reach. Recorder overrides the window's handlers and writes
 * a line for each call into the list behind g_calls, which the fixture points at its own vector.
 * AppTest registers the window class before any Recorder is built and creates the GApp that the
 * windows attach to. The remaining tests drive the message loop, its idle callbacks, window sizing
 * and the Print Screen key. Windows have to be destroyed while their objects still exist, since
 * the platform window keeps a pointer to its object.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "orlix/app.h"
#include "orlix/app_internal.h"
#include "platform/clock.h"
#include "platform/keys.h"
#include "platform/system.h"
#include "platform/window.h"

namespace {

constexpr const char* kClass = "TestAppClass";

// Set only between SetUp and TearDown; Note writes through it unchecked.
std::vector<std::string>* g_calls = nullptr;

// A window whose handlers mostly just note their name and decoded arguments. Those with a result
// return distinct numbers, so a test can tell that the handler's value reached the sender.
struct Recorder : Orlix::GWindow {
    Recorder() : GWindow(kClass, "", 0, 0, 0, 100, 80, nullptr) {}
    void Note(const std::string& s) { g_calls->push_back(s); }
    void OnDestroy() override { Note("destroy"); }
    plat::LResult OnCommand(int code, int id, plat::LParam) override {
        Note("command " + std::to_string(code) + " " + std::to_string(id));
        return 5;
    }
    void OnActivate(int a) override { Note("activate " + std::to_string(a)); }
    void OnEnable(int e) override { Note("enable " + std::to_string(e)); }
    void OnPaint(plat::Dc) override { Note("paint"); }
    void OnMaximize() override { Note("maximize"); }
    void OnMinimize() override { Note("minimize"); }
    void OnRestore() override { Note("restore"); }
    void OnKeyDown(int k, plat::LParam) override { Note("keydown " + std::to_string(k)); }
    void OnKeyUp(int k, plat::LParam) override { Note("keyup " + std::to_string(k)); }
    void OnEnterMenu() override { Note("entermenu"); }
    void OnExitMenu() override { Note("exitmenu"); }
    plat::LResult OnSetCursor() override {
        Note("setcursor");
        return 0;
    }
    void OnLButtonDown(int, int x, int y) override {
        Note("ldown " + std::to_string(x) + "," + std::to_string(y));
    }
    void OnRButtonUp(int, int x, int y) override {
        Note("rup " + std::to_string(x) + "," + std::to_string(y));
    }
    void OnMouseMove(int, int x, int y) override {
        Note("move " + std::to_string(x) + "," + std::to_string(y));
    }
    // The flag is part of the note to show that it has already changed when the handler runs: 1 on
    // entry, 0 on exit.
    void OnEnterSizeMove() override { Note("entersizemove " + std::to_string(inSizeMove)); }
    void OnExitSizeMove() override { Note("exitsizemove " + std::to_string(inSizeMove)); }
    // The comma operator makes the note first and then yields the result. The values 11 to 14 tell
    // the four outcomes apart.
    plat::LResult OnMciSuccessful(int d) override { return Note("mci ok " + std::to_string(d)), 11; }
    plat::LResult OnMciSuperseded(int d) override { return Note("mci superseded " + std::to_string(d)), 12; }
    plat::LResult OnMciAborted(int d) override { return Note("mci aborted " + std::to_string(d)), 13; }
    plat::LResult OnMciFailure(int d) override { return Note("mci failure " + std::to_string(d)), 14; }
};

class AppTest : public ::testing::Test {
protected:
    void SetUp() override {
        g_calls = &calls;
        // The 8 extra bytes are the window's slot 0, which holds the pointer to its object.
        plat::RegisterClass(kClass, &Orlix::GWindow::StaticWindowProc, 8);
        app = new Orlix::GApp(nullptr, nullptr);
    }
    void TearDown() override {
        delete app;
        // Cleared by hand so that the global does not point at the deleted application.
        g_app = nullptr;
        plat::UnregisterClass(kClass);
        g_calls = nullptr;
        // Drain whatever the test left behind.
        plat::Msg m;
        // The queue outlives a test, and a quit message left in it would end the next test's Run
        // at once.
        while (plat::PeekMessage(&m, true)) {
        }
    }
    std::vector<std::string> calls;
    Orlix::GApp* app = nullptr;
};

// Creation is finished when the constructor returns: the handle is set, the first window has
// become the main one and the pointer used during creation is cleared again.
TEST_F(AppTest, WindowAttachesAtFirstMessageAndBecomesMain) {
    Recorder w;
    ASSERT_NE(w.hwnd, nullptr);
    EXPECT_EQ(app->mainWindow, &w);
    EXPECT_EQ(g_creatingWindow, nullptr);
    EXPECT_EQ(plat::GetWindowLongPtr(w.hwnd, 0), reinterpret_cast<intptr_t>(&w));
    // Slot 0 holds a whole pointer.
    static_assert(sizeof(plat::GetWindowLongPtr(nullptr, 0)) == sizeof(void*));
    plat::DestroyWindow(w.hwnd);
}

// Sends one message per case and compares the notes, the result and the message fields stored in
// the window.
TEST_F(AppTest, MessagesReachTheirSlots) {
    Recorder w;
    // Drops anything noted while the window was being created.
    calls.clear();
    struct Case {
        uint32_t message;
        plat::WParam wParam;
        plat::LParam lParam;
        std::vector<std::string> expected;
        plat::LResult result;
    };
    // The words of a parameter are split before the handler sees them: 0x00030007 becomes code 3
    // and id 7, and the device 0x10009 is cut to its low word, 9. A SetCursor without a mouse
    // message in its high word also reports entering a menu, and a MenuSelect with 0xFFFF there
    // reports leaving it. An empty list means no handler is called, as for restore and minimize
    // commands or the unknown MCI code 16.
    const Case cases[] = {
        {plat::msg::Command, 0x00030007, 0, {"command 3 7"}, 5},
        {plat::msg::SysCommand, 0x0042, 0, {"command 0 66"}, 5},
        {plat::msg::SysCommand, plat::kScRestore, 0, {}, 0},
        {plat::msg::SysCommand, plat::kScMinimize, 0, {}, 0},
        {plat::msg::Enable, 1, 0, {"enable 1"}, 0},
        {plat::msg::ActivateApp, 0, 0, {"activate 0"}, 0},
        {plat::msg::NcActivate, 1, 0, {"activate 1"}, 1},
        {plat::msg::Size, plat::kSizeMinimized, 0, {"minimize"}, 0},
        {plat::msg::Size, plat::kSizeMaximized, 0, {"maximize"}, 0},
        {plat::msg::Size, plat::kSizeRestored, 0, {"restore"}, 0},
        {plat::msg::KeyDown, 'Z', 0, {"keydown 90"}, 0},
        {plat::msg::KeyUp, 'X', 0, {"keyup 88"}, 0},
        {plat::msg::SetCursor, 0, 0, {"entermenu", "setcursor"}, 0},
        {plat::msg::SetCursor, 0, plat::MakeLParam(1, plat::msg::MouseMove), {"setcursor"}, 0},
        {plat::msg::MenuSelect, 0xFFFF0000, 0, {"exitmenu"}, 0},
        {plat::msg::MenuSelect, 0x00010000, 0, {}, 0},
        {plat::msg::LButtonDown, 0, plat::MakeLParam(12, 34), {"ldown 12,34"}, 0},
        {plat::msg::RButtonUp, 0, plat::MakeLParam(5, 6), {"rup 5,6"}, 0},
        {plat::msg::MouseMove, 0, plat::MakeLParam(7, 8), {"move 7,8"}, 0},
        {plat::msg::EnterSizeMove, 0, 0, {"entersizemove 1"}, 0},
        {plat::msg::ExitSizeMove, 0, 0, {"exitsizemove 0"}, 0},
        {plat::msg::MciNotify, plat::kMciNotifySuccessful, 0x10009, {"mci ok 9"}, 11},
        {plat::msg::MciNotify, plat::kMciNotifySuperseded, 3, {"mci superseded 3"}, 12},
        {plat::msg::MciNotify, plat::kMciNotifyAborted, 4, {"mci aborted 4"}, 13},
        {plat::msg::MciNotify, plat::kMciNotifyFailure, 5, {"mci failure 5"}, 14},
        {plat::msg::MciNotify, 16, 5, {}, 0},
        {plat::msg::Paint, 0, 0, {"paint"}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.message << " " << c.wParam);
        calls.clear();
        // SendMessage returns only after the window has handled the message, so the notes are
        // complete here.
        plat::LResult r = plat::SendMessage(w.hwnd, c.message, c.wParam, c.lParam);
        EXPECT_EQ(calls, c.expected);
        EXPECT_EQ(r, c.result);
        EXPECT_EQ(w.message, c.message);
        EXPECT_EQ(w.wParam, c.wParam);
    }
    plat::DestroyWindow(w.hwnd);
}

// The posted Close is handled inside Run, which destroys the main window and so ends the loop. The
// handle is null afterwards, leaving nothing to destroy at the end.
TEST_F(AppTest, DestroyOfMainWindowEndsRunWithZero) {
    Recorder w;
    plat::PostMessage(w.hwnd, plat::msg::Close, 0, 0);
    EXPECT_EQ(app->Run(), 0);
    EXPECT_EQ(app->exitCode, 0);
    EXPECT_EQ(w.hwnd, nullptr);  // cleared at the non-client destroy
    ASSERT_FALSE(calls.empty());
    EXPECT_EQ(calls.back(), "destroy");
}

TEST_F(AppTest, DestroyingAnotherWindowDoesNotEndTheLoop) {
    Recorder main;
    Recorder other;
    EXPECT_EQ(app->mainWindow, &main);
    plat::DestroyWindow(other.hwnd);
    // If destroying the second window had ended the loop, Run would return 0 and not this 7.
    plat::PostQuitMessage(7);
    EXPECT_EQ(app->Run(), 7);
    plat::DestroyWindow(main.hwnd);
}

// Idle callbacks are plain functions with one integer argument, so their counts and call order are
// kept in globals.
int g_idleA = 0, g_idleB = 0;
std::vector<char>* g_order = nullptr;
void IdleA(intptr_t arg) {
    g_order->push_back('A');
    // Ends the loop on the call whose number equals the argument.
    if (++g_idleA == static_cast<int>(arg)) plat::PostQuitMessage(3);
}
void IdleB(intptr_t) {
    g_order->push_back('B');
    ++g_idleB;
}
void IdleC(intptr_t) {
    g_order->push_back('C');
}

TEST_F(AppTest, IdleCallbacksTakeTurnsOneBetweenLooks) {
    Recorder w;
    std::vector<char> order;
    g_order = &order;
    // The counters are globals, so a repeated run needs them back at 0 for the third call to be
    // the quitting one.
    g_idleA = g_idleB = 0;
    ASSERT_EQ(app->AddIdleCallback(IdleA, 3), 1);
    ASSERT_EQ(app->AddIdleCallback(IdleB, 0), 1);
    EXPECT_EQ(app->Run(), 3);
    // The third A posts the quit. The loop looks at the queue again before the next callback, so B
    // gets no third turn.
    EXPECT_EQ(std::string(order.begin(), order.end()), "ABABA");
    plat::DestroyWindow(w.hwnd);
}

TEST_F(AppTest, IdleListLimitsAndRemoval) {
    for (int i = 0; i < 8; ++i) EXPECT_EQ(app->AddIdleCallback(IdleC, i), 1);
    // The list holds eight; a ninth is refused with 0 and the count stays.
    EXPECT_EQ(app->AddIdleCallback(IdleC, 8), 0);
    EXPECT_EQ(app->idleCount, 8);
    // An entry is found by function and argument together, so a match on just one of them removes
    // nothing.
    EXPECT_EQ(app->RemoveIdleCallback(IdleC, 99), 0);
    EXPECT_EQ(app->RemoveIdleCallback(IdleB, 0), 0);

    struct Case {
        int next;       // idleIndex before the removal
        int removed;    // argument (= position) of the removed entry
        int nextAfter;  // argument of the entry that is then next
    };
    // Removing must not skip or repeat a turn. With 3 next, removing 1 moves the index back to 2,
    // where entry 3 now sits; removing 5 leaves it alone; removing 3 itself lets 4 slide into its
    // place.
    const Case cases[] = {{3, 3, 4}, {3, 1, 3}, {3, 5, 3}, {0, 0, 1}};
    for (const Case& c : cases) {
        Orlix::GApp local(nullptr, nullptr);
        // Argument and position start out equal, so the argument still identifies an entry after
        // the others have shifted.
        for (int i = 0; i < 8; ++i) local.AddIdleCallback(IdleC, i);
        local.idleIndex = c.next;
        EXPECT_EQ(local.RemoveIdleCallback(IdleC, c.removed), 1);
        EXPECT_EQ(local.idleCount, 7);
        EXPECT_EQ(local.idle[local.idleIndex].argument, c.nextAfter);
    }
    // Points the global back at the fixture's application after the local ones.
    g_app = app;
}

TEST_F(AppTest, DeactivationOfMainWindowIsToldBeforeDispatch) {
    Recorder w;
    calls.clear();
    plat::PostMessage(w.hwnd, plat::msg::ActivateApp, 0, 0);
    // Queued behind the activation message, so Run handles that one first and then returns.
    plat::PostQuitMessage(0);
    app->Run();
    // Once from the loop's own look, once from the dispatch.
    EXPECT_EQ(calls, (std::vector<std::string>{"activate 0", "activate 0"}));
    plat::DestroyWindow(w.hwnd);
}

TEST_F(AppTest, SetClientSizeKeepsTheWindowOnTheScreen) {
    Recorder w;
    plat::Rect frame, client;
    plat::GetWindowRect(w.hwnd, &frame);
    plat::GetClientRect(w.hwnd, &client);
    // A client rectangle starts at 0,0, so its right and bottom are its size; the rest of the
    // outer rectangle is the frame.
    int extraW = (frame.right - frame.left) - client.right;
    int extraH = (frame.bottom - frame.top) - client.bottom;
    int sw = plat::GetScreenWidth(), sh = plat::GetScreenHeight();
    // A width of -1 marks a case in which the window must stay as it was.
    struct Case {
        int x, y, cw, ch, force;
        int fits;
        int left, top, width, height;  // expected outer rectangle
    };
    // In the second case the window starts 50 from the right and bottom edges and is moved back
    // until it just fits. A client wider than the screen returns 0: without force nothing changes,
    // with force the size is applied and the left edge goes to 0.
    const Case cases[] = {
        {10, 20, 240, 240, 0, 1, 10, 20, 240 + extraW, 240 + extraH},
        {sw - 50, sh - 50, 240, 240, 0, 1, sw - 240 - extraW, sh - 240 - extraH, 240 + extraW, 240 + extraH},
        {5, 5, sw + 10, 100, 0, 0, 5, 5, -1, -1},
        {5, 5, sw + 10, 100, 1, 0, 0, 5, sw + 10 + extraW, 100 + extraH},
    };
    for (const Case& c : cases) {
        // Undoes the size and place left by the previous case.
        plat::MoveWindow(w.hwnd, c.x, c.y, 100, 80, false);
        plat::Rect before;
        plat::GetWindowRect(w.hwnd, &before);
        EXPECT_EQ(w.SetClientSize(c.cw, c.ch, 0, c.force), c.fits);
        plat::Rect r;
        plat::GetWindowRect(w.hwnd, &r);
        if (c.width < 0) {
            EXPECT_EQ(r.left, before.left);
            EXPECT_EQ(r.right - r.left, before.right - before.left);
            continue;
        }
        EXPECT_EQ(r.left, c.left);
        EXPECT_EQ(r.top, c.top);
        EXPECT_EQ(r.right - r.left, c.width);
        EXPECT_EQ(r.bottom - r.top, c.height);
    }
    // Zero keeps the outer size and only moves the window back onto the screen.
    plat::MoveWindow(w.hwnd, sw - 10, 0, 200, 100, false);
    // 200 wide at sw - 10 would reach past the edge, so the window moves to sw - 200.
    EXPECT_EQ(w.SetClientSize(0, 0, 0, 0), 1);
    plat::GetWindowRect(w.hwnd, &frame);
    EXPECT_EQ(frame.left, sw - 200);
    EXPECT_EQ(frame.right - frame.left, 200);
    plat::DestroyWindow(w.hwnd);
}

TEST_F(AppTest, PrintScreenInAWindowCopiesNothing) {
    Recorder w;
    plat::OpenClipboard();
    // Three marker bytes that a copied picture would replace.
    plat::SetClipboardDib({1, 2, 3});
    plat::CloseClipboard();
    // Names the base class because Recorder's own OnKeyUp only makes a note and would never reach
    // the Print Screen handling.
    w.GWindow::OnKeyUp(plat::vk::Snapshot, 0);
    EXPECT_EQ(plat::ClipboardDib(), (std::vector<uint8_t>{1, 2, 3}));
    plat::DestroyWindow(w.hwnd);
}

}  // namespace

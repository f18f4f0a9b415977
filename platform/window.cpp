/*
 * Keeps the table of windows, window classes and timers behind a Win32-style interface, and hands
 * what touches the real display to the backend reached through Video(). A window handle is a plain
 * pointer, so calls check it against the set of live windows before using it. PeekMessage gathers
 * work in a fixed order: posted messages, then quit, then due timers, then paint requests.
 * DispatchMessage passes each one to a timer callback or to the window's procedure. The posted
 * queue and the quit state are guarded by a mutex; the windows, classes and timers are not, so
 * they belong to one thread.
 */
#include "platform/window.h"

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <deque>
#include <map>
#include <mutex>
#include <set>

#include "platform/backend_ops.h"
#include "platform/clock.h"
#include "platform/end_signals_internal.h"
#include "platform/window_internal.h"

namespace plat {

// Holds nothing: a cursor is told apart by its address alone, and a null one means hidden.
struct CursorRec {};

namespace {

CursorRec g_arrow;

// What RegisterClass stores; CreateWindow copies the procedure into the window, so a window
// outlives the removal of its class.
struct ClassRec {
    WindowProc proc = nullptr;
    int extraBytes = 0;
};

// A timer is known by the pair of hwnd and id; due is the clock time in milliseconds at which it
// next fires.
struct TimerRec {
    Hwnd hwnd = nullptr;
    uintptr_t id = 0;
    uint32_t period = 0;
    uint32_t due = 0;
    TimerProc proc = nullptr;
    bool posted = false;  // a msg::Timer is waiting in the queue (timers never pile up)
};

std::map<std::string, ClassRec>& Classes() {
    static std::map<std::string, ClassRec> classes;
    return classes;
}
// The live windows. A handle counts as valid only while it is in this set.
std::set<WindowRec*>& Windows() {
    static std::set<WindowRec*> windows;
    return windows;
}
std::vector<TimerRec>& Timers() {
    static std::vector<TimerRec> timers;
    return timers;
}

// The posted queue is the one thing other threads touch.
std::mutex g_queueMutex;
std::deque<Msg> g_queue;
// Quit is a flag beside the queue, not an entry in it, so it can be held back until the queue is
// empty.
bool g_quitPending = false;
int g_quitCode = 0;

Hwnd g_active = nullptr;
Hwnd g_focus = nullptr;
uintptr_t g_nextTimerId = 0x1000;

Cursor g_cursor = &g_arrow;
bool g_cursorClipped = false;
Rect g_cursorClip;

// A due timer: posts its message once (a timer never queues twice), like the system does.
bool TakeDueTimer(Msg* out, bool remove) {
    uint32_t now = TimeGetTime();
    for (TimerRec& t : Timers()) {
        if (t.posted || TimeBefore(now, t.due)) continue;
        out->hwnd = t.hwnd;
        out->message = msg::Timer;
        out->wParam = t.id;
        out->lParam = reinterpret_cast<LParam>(t.proc);
        out->time = now;
        // The next due time counts from now, not from the missed one, so a late loop gets one
        // message and no burst: with a period of 100 and due at 1000, a timer taken at 1350 is
        // next due at 1450.
        if (remove) {
            t.due = now + t.period;
        }
        return true;
    }
    return false;
}

bool TakePaint(Msg* out, bool remove) {
    for (WindowRec* w : Windows()) {
        // A hidden window keeps its request, which is served once it is shown.
        if (!w->needsPaint || !w->visible || w->destroying) continue;
        out->hwnd = w;
        out->message = msg::Paint;
        out->wParam = 0;
        out->lParam = 0;
        out->time = TimeGetTime();
        if (remove) {
            // Painting validates; a window that does not paint loses the request, not the loop.
            w->needsPaint = false;
        }
        return true;
    }
    return false;
}

// Gives the earliest due time of all timers; *due is left unwritten when there are none.
bool NextTimerDue(uint32_t* due) {
    bool any = false;
    uint32_t now = TimeGetTime();
    for (const TimerRec& t : Timers()) {
        if (!any || TimeBefore(t.due, *due)) *due = t.due;
        any = true;
    }
    // An overdue timer is reported as due now, so the wait is never handed a time in the past.
    if (any && TimeBefore(*due, now)) *due = now;
    return any;
}

void RemoveTimersOf(Hwnd hwnd) {
    auto& timers = Timers();
    timers.erase(
        std::remove_if(timers.begin(), timers.end(), [&](const TimerRec& t) { return t.hwnd == hwnd; }),
        timers.end());
}

// Drops what is still queued for a window that is going away; messages posted to no window stay.
void RemoveQueuedFor(Hwnd hwnd) {
    std::lock_guard<std::mutex> lock(g_queueMutex);
    g_queue.erase(
        std::remove_if(g_queue.begin(), g_queue.end(), [&](const Msg& m) { return m.hwnd == hwnd; }),
        g_queue.end());
}

}  // namespace

void Screen::Resize(int w, int h) {
    w = std::max(w, 0);
    h = std::max(h, 0);
    // The same size keeps the picture; a real change clears every pixel to 0.
    if (w == width && h == height) return;
    width = w;
    height = h;
    // The cast makes the product a size_t one, so a large width and height do not overflow int.
    pixels.assign(static_cast<size_t>(w) * h, 0);
    ChangedAnywhere();
}

// The border widths on each side, not a rectangle on the screen. With a caption, an outer size of
// 646 by 505 leaves a client area of 640 by 480; without one, or in a display mode, outer and
// client sizes are equal.
Rect FrameOf(const WindowRec* w) {
    if (!(w->style & kWsCaption) || w->displayMode) return {};
    return {3, 22, 3, 3};
}

// Compares the pointer with the live set without following it, so a handle to a destroyed window
// yields null and is not read.
WindowRec* LookUp(Hwnd hwnd) {
    if (!hwnd) return nullptr;
    auto& windows = Windows();
    return windows.count(hwnd) ? hwnd : nullptr;
}

// In a display mode the screen keeps the size it has, whatever the client area does.
void SyncScreen(WindowRec* w) {
    if (!w->displayMode) w->screen.Resize(w->clientWidth, w->clientHeight);
}

bool RegisterClass(const char* className, WindowProc proc, int extraBytes) {
    if (!className || !proc || extraBytes < 0) return false;
    auto& classes = Classes();
    // A name already taken is refused, and the first registration stands.
    if (classes.count(className)) return false;
    classes[className] = {proc, extraBytes};
    return true;
}

bool UnregisterClass(const char* className) {
    return className && Classes().erase(className) > 0;
}

Hwnd CreateWindow(const char* className, const char* title, uint32_t style, int x, int y, int width,
                  int height, Hwnd /*parent*/) {
    auto it = Classes().find(className ? className : "");
    if (it == Classes().end()) return nullptr;
    auto* w = new WindowRec;
    w->className = it->first;
    w->proc = it->second.proc;
    // The extra bytes are rounded up to whole slots, with one at the least: with 8-byte slots, 12
    // bytes give (12 + 7) / 8 = 2 slots, and 0 bytes still give 1. GetWindowLongPtr and
    // SetWindowLongPtr take the index of a slot, not a byte offset.
    size_t slots = std::max<size_t>(
        1, (static_cast<size_t>(it->second.extraBytes) + sizeof(intptr_t) - 1) / sizeof(intptr_t));
    w->longs.assign(slots, 0);
    w->title = title ? title : "";
    w->style = style;
    w->x = x;
    w->y = y;
    Rect f = FrameOf(w);
    w->clientWidth = std::max(0, width - f.left - f.right);
    w->clientHeight = std::max(0, height - f.top - f.bottom);
    w->visible = (style & kWsVisible) != 0;
    SyncScreen(w);
    // Done before the window is listed or its procedure called, so a failure here has only the
    // record to delete.
    if (!Video().createNative(w)) {
        delete w;
        return nullptr;
    }
    // Listed before the first messages go out, so that the procedure can already use the handle,
    // for example to store its own pointer with SetWindowLongPtr.
    Windows().insert(w);
    if (!g_active) g_active = w;
    if (!g_focus) g_focus = w;
    w->proc(w, msg::NcCreate, 0, 0);
    w->proc(w, msg::Create, 0, 0);
    if (w->visible) w->needsPaint = true;
    return w;
}

bool DestroyWindow(Hwnd hwnd) {
    WindowRec* w = LookUp(hwnd);
    if (!w || w->destroying) return false;
    // Set before the procedure runs: a handler that calls DestroyWindow again gets false instead
    // of a second teardown.
    w->destroying = true;
    RemoveTimersOf(w);
    w->proc(w, msg::Destroy, 0, 0);
    w->proc(w, msg::NcDestroy, 0, 0);
    // The handle stays valid through both messages above and goes stale here. The queue is cleared
    // only afterwards, so that what those handlers posted to the window goes too.
    Windows().erase(w);
    RemoveQueuedFor(w);
    if (g_active == w) g_active = nullptr;
    if (g_focus == w) g_focus = nullptr;
    DetachWindowDC(w->windowDC);
    Video().destroyNative(w);
    delete w;
    return true;
}

bool IsWindow(Hwnd hwnd) {
    return LookUp(hwnd) != nullptr;
}

intptr_t GetWindowLongPtr(Hwnd hwnd, int slot) {
    WindowRec* w = LookUp(hwnd);
    if (!w || slot < 0 || static_cast<size_t>(slot) >= w->longs.size()) return 0;
    return w->longs[slot];
}

// Returns the former value; 0 can also mean a bad handle or slot.
intptr_t SetWindowLongPtr(Hwnd hwnd, int slot, intptr_t value) {
    WindowRec* w = LookUp(hwnd);
    if (!w || slot < 0 || static_cast<size_t>(slot) >= w->longs.size()) return 0;
    intptr_t old = w->longs[slot];
    w->longs[slot] = value;
    return old;
}

LResult DefWindowProc(Hwnd hwnd, uint32_t message, WParam wParam, LParam /*lParam*/) {
    switch (message) {
        case msg::Close:
            DestroyWindow(hwnd);
            return 0;
        case msg::SysCommand:
            // The low four bits of wParam are masked off before the comparison. The close is
            // posted, not carried out, so the window's own procedure sees msg::Close and may keep
            // the window open.
            if ((wParam & 0xFFF0) == kScClose) PostMessage(hwnd, msg::Close, 0, 0);
            return 0;
        case msg::NcActivate:
            return 1;
        default:
            return 0;
    }
}

// Calls the procedure at once, past the queue, and returns its result; 0 for a window that is
// gone.
LResult SendMessage(Hwnd hwnd, uint32_t message, WParam wParam, LParam lParam) {
    WindowRec* w = LookUp(hwnd);
    if (!w) return 0;
    return w->proc(w, message, wParam, lParam);
}

bool PostMessage(Hwnd hwnd, uint32_t message, WParam wParam, LParam lParam) {
    std::lock_guard<std::mutex> lock(g_queueMutex);
    // The handle is not checked here: DispatchMessage drops a message whose window is gone. The
    // time of 0 is replaced when PeekMessage hands the message out.
    g_queue.push_back({hwnd, message, wParam, lParam, 0});
    return true;
}

void PostQuitMessage(int exitCode) {
    std::lock_guard<std::mutex> lock(g_queueMutex);
    g_quitPending = true;
    // A second call before the quit is taken replaces the exit code.
    g_quitCode = exitCode;
}

namespace {
bool (*g_displayLostHandler)() = nullptr;
pid_t g_handlerProcess = 0;
}  // namespace

bool OpenDisplay(std::string* why) {
    return Video().openDisplay(why);
}

void SetDisplayLostHandler(bool (*keep)()) {
    g_displayLostHandler = keep;
    // Remembered so that DisplayLost can tell this process from a child forked later, which
    // inherits the handler but has another pid.
    g_handlerProcess = getpid();
}

void DisplayLost() {
    // Nothing may go back to the display, not even through the exit handlers (which would find
    // it gone again): the process ends here. A child of ours with a display of its own (SDL shows
    // its message boxes from one) only ends: the game itself keeps what must be kept.
    static std::atomic<bool> entered{false};
    // The exchange also catches a handler that runs into the lost display itself: the second entry
    // ends the process instead of calling the handler again.
    if (entered.exchange(true) || (g_displayLostHandler && getpid() != g_handlerProcess)) _exit(1);
    std::fputs("the display has gone: the game ends\n", stderr);
    const bool kept = !g_displayLostHandler || g_displayLostHandler();
    _exit(kept ? 0 : 1);
}

bool PeekMessage(Msg* out, bool remove) {
    Video().pumpEvents();
    TakeEndRequest();
    {
        // The lock covers only the queue and the quit flag, and is let go before the timers and
        // windows are looked at.
        std::lock_guard<std::mutex> lock(g_queueMutex);
        if (!g_queue.empty()) {
            *out = g_queue.front();
            out->time = TimeGetTime();
            if (remove) g_queue.pop_front();
            return true;
        }
        // Reached only with an empty queue, so everything posted is delivered before the quit,
        // even what was posted after PostQuitMessage.
        if (g_quitPending) {
            *out = {nullptr, msg::Quit, static_cast<WParam>(g_quitCode), 0, TimeGetTime()};
            if (remove) g_quitPending = false;
            return true;
        }
    }
    if (TakeDueTimer(out, remove)) return true;
    return TakePaint(out, remove);
}

static bool AnythingWaiting() {
    {
        std::lock_guard<std::mutex> lock(g_queueMutex);
        if (!g_queue.empty() || g_quitPending) return true;
    }
    Msg m;
    // Asked without removal, so the message is still there for the next PeekMessage.
    return TakeDueTimer(&m, false) || TakePaint(&m, false);
}

void WaitMessage() {
    for (;;) {
        Video().pumpEvents();
        TakeEndRequest();
        if (AnythingWaiting()) return;
        uint32_t due = 0;
        bool haveTimer = NextTimerDue(&due);
        // A null pointer means no timer limits the wait. When the backend returns false the call
        // ends even with nothing waiting, so a caller must not count on a message being there.
        if (!Video().waitEvents(haveTimer ? &due : nullptr)) return;
    }
}

LResult DispatchMessage(const Msg& m) {
    if (m.message == msg::Timer && m.lParam) {
        for (TimerRec& t : Timers()) {
            if (t.hwnd == m.hwnd && t.id == m.wParam) t.posted = false;
        }
        auto proc = reinterpret_cast<TimerProc>(m.lParam);
        // A timer with a callback bypasses the window procedure. A timer of no window is called as
        // it is; one with a window only while that window lives, as it may have been destroyed
        // since the message was taken.
        if (m.hwnd == nullptr || LookUp(m.hwnd)) proc(m.hwnd, msg::Timer, m.wParam, m.time);
        return 0;
    }
    WindowRec* w = LookUp(m.hwnd);
    if (!w) return 0;
    return w->proc(w, m.message, m.wParam, m.lParam);
}

uintptr_t SetTimer(Hwnd hwnd, uintptr_t id, uint32_t periodMs, TimerProc proc) {
    if (hwnd && !LookUp(hwnd)) return 0;
    // Without a window the given id is ignored and a fresh one made, so the caller must keep the
    // returned id to stop the timer.
    if (!hwnd || id == 0) id = g_nextTimerId++;
    // Setting a timer again under the same window and id replaces the old one and starts its
    // period afresh.
    KillTimer(hwnd, id);
    TimerRec t;
    t.hwnd = hwnd;
    t.id = id;
    // With a period of 0 the timer would be due at every look, and paint requests, which come
    // after timers, would never be reached.
    t.period = std::max<uint32_t>(periodMs, 1);
    t.due = TimeGetTime() + t.period;
    t.proc = proc;
    Timers().push_back(t);
    return id;
}

bool KillTimer(Hwnd hwnd, uintptr_t id) {
    auto& timers = Timers();
    auto it = std::find_if(timers.begin(), timers.end(),
                           [&](const TimerRec& t) { return t.hwnd == hwnd && t.id == id; });
    if (it == timers.end()) return false;
    timers.erase(it);
    return true;
}

bool SetWindowText(Hwnd hwnd, const char* text) {
    WindowRec* w = LookUp(hwnd);
    if (!w) return false;
    w->title = text ? text : "";
    Video().applyTitle(w);
    return true;
}

const char* GetWindowText(Hwnd hwnd) {
    WindowRec* w = LookUp(hwnd);
    return w ? w->title.c_str() : "";
}

uint32_t GetWindowStyle(Hwnd hwnd) {
    WindowRec* w = LookUp(hwnd);
    return w ? w->style : 0;
}

void SetWindowStyle(Hwnd hwnd, uint32_t style) {
    WindowRec* w = LookUp(hwnd);
    if (!w) return;
    w->style = style;
    // The style can show a window but not hide it: clearing kWsVisible leaves it visible, and
    // hiding takes ShowWindow.
    w->visible = (style & kWsVisible) != 0 || w->visible;
    Video().applyGeometry(w);
}

void ShowWindow(Hwnd hwnd, bool show) {
    WindowRec* w = LookUp(hwnd);
    if (!w || w->visible == show) return;
    w->visible = show;
    if (show) w->needsPaint = true;
    Video().applyGeometry(w);
}

bool IsWindowVisible(Hwnd hwnd) {
    WindowRec* w = LookUp(hwnd);
    return w && w->visible;
}

bool IsIconic(Hwnd hwnd) {
    WindowRec* w = LookUp(hwnd);
    return w && w->iconic;
}

bool GetWindowRect(Hwnd hwnd, Rect* rect) {
    WindowRec* w = LookUp(hwnd);
    if (!w || !rect) return false;
    // The reverse of the sum in CreateWindow: a captioned window at 10, 20 with a client area of
    // 640 by 480 ends at 656, 525.
    Rect f = FrameOf(w);
    *rect = {w->x, w->y, w->x + f.left + w->clientWidth + f.right, w->y + f.top + w->clientHeight + f.bottom};
    return true;
}

bool GetClientRect(Hwnd hwnd, Rect* rect) {
    WindowRec* w = LookUp(hwnd);
    if (!w || !rect) return false;
    *rect = {0, 0, w->clientWidth, w->clientHeight};
    return true;
}

bool MoveWindow(Hwnd hwnd, int x, int y, int width, int height, bool repaint) {
    WindowRec* w = LookUp(hwnd);
    if (!w) return false;
    Rect f = FrameOf(w);
    int cw = std::max(0, width - f.left - f.right);
    int ch = std::max(0, height - f.top - f.bottom);
    // Compared before the new size is stored. A plain move sends no msg::Size.
    bool resized = cw != w->clientWidth || ch != w->clientHeight;
    w->x = x;
    w->y = y;
    w->clientWidth = cw;
    w->clientHeight = ch;
    SyncScreen(w);
    Video().applyGeometry(w);
    // Sent after the screen and the native window have the new size, so the handler can draw at
    // once. The client size is packed with the width low: 640 by 480 gives 0x01E00280.
    if (resized) SendMessage(w, msg::Size, kSizeRestored, MakeLParam(cw, ch));
    if (repaint) w->needsPaint = true;
    return true;
}

int GetScreenWidth() {
    int w = 0, h = 0;
    Video().desktopSize(&w, &h);
    return w;
}

int GetScreenHeight() {
    int w = 0, h = 0;
    Video().desktopSize(&w, &h);
    return h;
}

void InvalidateRect(Hwnd hwnd, const Rect* /*rect*/, bool /*erase*/) {
    WindowRec* w = LookUp(hwnd);
    // The whole window is marked, whatever the rectangle; repeated calls before the next paint
    // merge into one request.
    if (w) w->needsPaint = true;
}

void ValidateRect(Hwnd hwnd, const Rect* /*rect*/) {
    WindowRec* w = LookUp(hwnd);
    if (w) w->needsPaint = false;
}

void UpdateWindow(Hwnd hwnd) {
    WindowRec* w = LookUp(hwnd);
    if (w && w->needsPaint && w->visible) {
        // Cleared before the message, so that an InvalidateRect made while painting survives as a
        // new request.
        w->needsPaint = false;
        SendMessage(w, msg::Paint, 0, 0);
    }
}

Hwnd GetActiveWindow() {
    return LookUp(g_active);
}
Hwnd GetFocusWindow() {
    return LookUp(g_focus);
}

// The event pumps report activation through here.
void NoteActivation(Hwnd hwnd, bool active) {
    if (active) {
        g_active = hwnd;
        g_focus = hwnd;
    } else if (g_active == hwnd) {
        // Only the window that is still active is cleared, so a late deactivation of one window
        // does not undo the activation of another. The focus stays where it was.
        g_active = nullptr;
    }
}

void ForEachWindow(void (*fn)(WindowRec* w, void* arg), void* arg) {
    // Works on a copy, and checks each window again before its turn, because fn may destroy
    // windows and so change the set.
    std::vector<WindowRec*> all(Windows().begin(), Windows().end());
    for (WindowRec* w : all) {
        if (LookUp(w)) fn(w, arg);
    }
}

Cursor LoadArrowCursor() {
    return &g_arrow;
}

Cursor SetCursor(Cursor cursor) {
    Cursor old = g_cursor;
    g_cursor = cursor;
    // The backend hears only of a change, and only whether a cursor is to be seen.
    if (old != cursor) Video().applyCursorVisible(cursor != nullptr);
    return old;
}

bool GetCursorPos(Point* point) {
    return point && Video().cursorPos(point);
}

bool ScreenToClient(Hwnd hwnd, Point* point) {
    WindowRec* w = LookUp(hwnd);
    if (!w || !point) return false;
    Rect f = FrameOf(w);
    // With a captioned window at 10, 20 the client area starts at 13, 42, so the screen point 113,
    // 142 becomes 100, 100.
    point->x -= w->x + f.left;
    point->y -= w->y + f.top;
    return true;
}

void ClipCursor(const Rect* rect) {
    g_cursorClipped = rect != nullptr;
    if (rect) g_cursorClip = *rect;
    for (WindowRec* w : Windows()) {
        // A clip is applied only to windows in a display mode, while a release goes to every
        // window, so none keeps an old clip after leaving that mode.
        if (w->displayMode || !rect) Video().applyCursorClip(w, rect);
    }
}

bool GetCursorClip(Rect* rect) {
    // Without a clip *rect is left untouched; a null rect just asks whether there is one.
    if (g_cursorClipped && rect) *rect = g_cursorClip;
    return g_cursorClipped;
}

}  // namespace plat

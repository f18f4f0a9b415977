/*
 * Runs a game window's frames at a fixed interval and tracks whether the game is paused or asleep.
 * StartFrameTimer chooses the driver, an idle callback or a window timer, and both step functions
 * call OnFrame when dueTime is reached and move dueTime on. Window events go through
 * SetPauseState, which updates title, cursor and frame rate count together. Unless runInactive is
 * set, a non-zero State() makes the drivers skip frames while dueTime still advances.
 */
#include "orlix/frame_clock.h"

#include <algorithm>
#include <cstdio>

#include "orlix/display_mode.h"
#include "platform/clock.h"

// Copied into a window when it is constructed, so a later change doesn't reach windows that
// already exist.
plat::Cursor g_cursorPaused = nullptr;
plat::Cursor g_cursorRunning = nullptr;

namespace Orlix {

namespace {
// "After or equal" on the wrapping clock.
inline bool Before(uint32_t a, uint32_t b) {
    // Callers negate this to get the after-or-equal test.
    return plat::TimeBefore(a, b);
}
}  // namespace

GGameWindow::GGameWindow(const char* className, const char* text, uint32_t style, int x, int y, int width,
                         int height, plat::Hwnd parent, const char* titleText)
    : GWindow(className, text, style, x, y, width, height, parent) {
    sleeping = 0;
    paused = 1;
    timerId = 0;
    interval = 0;
    minimised = 0;
    cursorPaused = g_cursorPaused;
    cursorRunning = g_cursorRunning;
    // Only the pointer is kept, and UpdateTitle reads it at later state changes, so the string
    // must outlive the window.
    title = titleText;
    // paused starts at 1, so this always applies the running state once.
    if (hwnd) SetPauseState(0, 1);
}

void GGameWindow::ApplyCursor(plat::Cursor cursor) {
    plat::Cursor previous = plat::SetCursor(cursor);
    if (previous != cursor) OnCursorChanged();
}

// A non-zero which sets paused and zero sets sleeping; the other flag keeps its value. If neither
// changes, nothing is notified.
void GGameWindow::SetPauseState(int value, int which) {
    int newPaused = which ? value : paused;
    int newSleeping = which ? sleeping : value;
    if (newPaused == paused && newSleeping == sleeping) return;
    int oldState = State();
    paused = newPaused;
    sleeping = newSleeping;
    // Starts a new one-second window, so time spent in the former state doesn't distort the next
    // frame rate.
    fpsInvalid = 0;
    fpsWindowStart = plat::TimeGetTime();
    fpsFrames = 0;
    UpdateTitle();
    ApplyCursor((paused || sleeping) ? cursorPaused : cursorRunning);
    OnPauseChanged(oldState);
}

void GGameWindow::UpdateTitle() {
    // Pause wins over sleep when both are set.
    const char* format = paused ? "%s (Pause)" : (sleeping ? "%s (Sleep)" : "%s");
    char text[256];
    std::snprintf(text, sizeof(text), format, title ? title : "");
    plat::SetWindowText(hwnd, text);
}

plat::LResult GGameWindow::OnSetCursor() {
    plat::Point p;
    plat::GetCursorPos(&p);
    plat::ScreenToClient(hwnd, &p);
    // A negative client y lies above the client area, where the paused cursor is shown even while
    // the game runs.
    ApplyCursor((State() != 0 || p.y < 0) ? cursorPaused : cursorRunning);
    return 0;
}

void GGameWindow::OnActivate(int active) {
    // Activating a minimised window doesn't wake it; OnSize does that when the window is restored.
    if (!(minimised && active)) SetPauseState(active ? 0 : 1, 0);
    OrlixActivate(active);
}

void GGameWindow::OnEnable(int enabled) {
    if (!(minimised && enabled)) SetPauseState(enabled ? 0 : 1, 0);
}

void GGameWindow::OnEnterMenu() {
    SetPauseState(1, 0);
}

void GGameWindow::OnExitMenu() {
    if (!minimised) SetPauseState(0, 0);
}

plat::LResult GGameWindow::OnSize() {
    if (wParam == plat::kSizeMinimized) {
        minimised = 1;
        SetPauseState(1, 0);
    } else if (minimised) {
        inSizeMove = 0;
        minimised = 0;
        SetPauseState(0, 0);
    }
    return GWindow::OnSize();
}

void GGameWindow::OnSysRestore() {
    if (minimised) {
        // Clears the mark without waking the game. With minimised at 0, a later OnActivate or
        // OnEnable can end the sleep.
        inSizeMove = 0;
        minimised = 0;
    }
}

void GGameWindow::OnExitSizeMove() {
    if (interval == 0) return;
    uint32_t now = plat::TimeGetTime();
    // Drops the whole intervals missed during the move instead of playing them back. With dueTime
    // 1000, now 1350 and interval 100, n is 3 and dueTime becomes 1300; a single missed interval
    // is left for the frame step to handle.
    uint32_t n = Before(dueTime, now) ? (now - dueTime) / interval : 0;
    if (n > 1) dueTime += interval * n;
    fpsInvalid = 1;
}

void GGameWindow::OnDestroy() {
    // The callback holds this pointer as its argument, so it must not outlive the window.
    if (g_app) g_app->RemoveIdleCallback(&GGameWindow::FrameIdleStep, reinterpret_cast<intptr_t>(this));
}

// Works for either driver. A timerId of 0 also tells a running FrameTimerProc to leave its loop,
// so OnFrame may call this.
void GGameWindow::StopFrameTimer() {
    if (timerId) {
        plat::KillTimer(hwnd, timerId);
        timerId = 0;
    }
    if (g_app) g_app->RemoveIdleCallback(&GGameWindow::FrameIdleStep, reinterpret_cast<intptr_t>(this));
    interval = 0;
}

// A period of 0 asks for the idle loop, with the window timer as the fallback if no callback can
// be added. The previous clock is stopped first, even when the arguments are then refused.
int GGameWindow::StartFrameTimer(uint32_t intervalMs, uint32_t period, int runInactiveFlag) {
    StopFrameTimer();
    if (intervalMs == 0 && period != 0) return 0;
    runInactive = runInactiveFlag;
    interval = intervalMs;
    fpsInvalid = 1;
    fps = 0;
    fpsFrames = 0;
    frameCount = 0;
    if (period == 0 && g_app) {
        timerPeriod = 0;
        startTime = dueTime = fpsWindowStart = plat::TimeGetTime();
        if (g_app->AddIdleCallback(&GGameWindow::FrameIdleStep, reinterpret_cast<intptr_t>(this))) return 1;
    }
    // A tick lasts at least one interval and may hold several frames: interval 20 with period 55
    // keeps 55, and FrameTimerProc fits the due frames into it.
    period = std::max(intervalMs, period);
    timerId = plat::SetTimer(hwnd, 0, period, &GGameWindow::FrameTimerProc);
    if (timerId) {
        timerPeriod = period;
        startTime = dueTime = fpsWindowStart = plat::TimeGetTime();
        // Runs the first tick at once instead of waiting a full period; if its OnFrame stops the
        // timer, the result below is 0.
        FrameTimerProc(hwnd, plat::msg::Timer, timerId, startTime);
    }
    return timerId ? 1 : 0;
}

void GGameWindow::SelectFramePalette(plat::Dc dc) {
    if (palette && !g_skipPaletteSelect) {
        plat::SelectPalette(dc, palette, false);
        plat::RealizePalette(dc);
    }
}

void GGameWindow::MeasureFps(uint32_t now) {
    // The second test is needed because the unsigned difference is huge when now lies before the
    // window start.
    if (now - fpsWindowStart >= 1000 && !Before(now, fpsWindowStart)) {
        // Adding 1000 rather than taking now keeps the windows from drifting.
        fpsWindowStart += 1000;
        if (!fpsInvalid) fps = fpsFrames;
        fpsInvalid = 0;
        fpsFrames = 0;
    }
}

void GGameWindow::FrameIdleStep(intptr_t argument) {
    auto* self = reinterpret_cast<GGameWindow*>(argument);
    uint32_t now = plat::TimeGetTime();
    if (Before(now, self->dueTime)) {
        plat::GdiFlush();
        now = plat::TimeGetTime();
        if (Before(now, self->dueTime)) {
            plat::SleepEx(self->dueTime - now, true);
            now = plat::TimeGetTime();
        }
    }
    // The alertable sleep can end early; the next idle call then waits for the rest.
    if (Before(now, self->dueTime)) return;
    if (!self->runInactive && self->State() != 0) {
        self->fpsInvalid = 1;
        self->dueTime += self->interval;
        return;
    }
    // Kept in a local so that ReleaseDC gets the same handle after OnFrame, whatever happened to
    // the window.
    plat::Hwnd hwnd = self->hwnd;
    plat::Dc dc = plat::GetDC(hwnd);
    self->SelectFramePalette(dc);
    uint32_t late = 0;
    if (self->interval) {
        // With interval 40, dueTime 1000 and now 1130, late is 3 and dueTime becomes 1040. If
        // OnFrame returns non-zero, 39 * 3 is added as well, giving 1157, so the delay is written
        // off; if it returns 0, the following steps catch up.
        late = (now - self->dueTime) / self->interval;
        self->dueTime += self->interval;
    }
    ++self->frameCount;
    ++self->fpsFrames;
    self->MeasureFps(now);
    int r = self->OnFrame(dc, static_cast<int>(late));
    // The frame may have destroyed the window; the object itself is still the caller's.
    if (r) self->dueTime += (self->interval - 1) * late;
    plat::ReleaseDC(hwnd, dc);
}

void GGameWindow::FrameTimerProc(plat::Hwnd hwnd, uint32_t, uintptr_t, uint32_t) {
    auto* self = reinterpret_cast<GGameWindow*>(plat::GetWindowLongPtr(hwnd, 0));
    if (!self) return;
    uint32_t now = plat::TimeGetTime();
    // The time this tick may fill with frames before it gives control back to the message loop.
    uint32_t end = now + self->timerPeriod;
    if (!Before(now, end) || self->inSizeMove || (!self->runInactive && self->State() != 0)) {
        self->fpsInvalid = 1;
        self->dueTime += self->interval;
        return;
    }
    plat::Dc dc = plat::GetDC(hwnd);
    self->SelectFramePalette(dc);
    now = plat::TimeGetTime();
    do {
        if (Before(now, self->dueTime)) {
            plat::GdiFlush();
            now = plat::TimeGetTime();
            if (Before(now, self->dueTime)) plat::SleepEx(self->dueTime - now, true);
            now = plat::TimeGetTime();
        }
        uint32_t late = self->interval ? (now - self->dueTime) / self->interval : 0;
        // Worked out before OnFrame, which may change the interval.
        uint32_t extra = (self->interval - 1) * late;
        ++self->frameCount;
        self->dueTime += self->interval;
        // Checked again on each pass, since the state can change while the loop runs.
        if (!self->runInactive && self->State() != 0) {
            self->fpsInvalid = 1;
        } else {
            ++self->fpsFrames;
            self->MeasureFps(now);
            int r = self->OnFrame(dc, static_cast<int>(late));
            if (r) self->dueTime += extra;
            if (self->timerId == 0) break;
        }
        now = plat::TimeGetTime();
    } while (!Before(end, now));
    plat::ReleaseDC(hwnd, dc);
}

}  // namespace Orlix

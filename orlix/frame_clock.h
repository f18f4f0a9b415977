#pragma once
// The game window: a frame clock driven from the idle loop (or a timer), a pause flag set by the
// program, a sleep flag that follows activation, and a title and cursor that show the state.
#include <cstdint>

#include "orlix/app.h"

namespace Orlix {

class GGameWindow : public GWindow {
public:
    GGameWindow(const char* className, const char* text, uint32_t style, int x, int y, int width, int height,
                plat::Hwnd parent, const char* title);

    void OnDestroy() override;
    void OnActivate(int active) override;
    void OnEnable(int enabled) override;
    plat::LResult OnSize() override;
    void OnSysRestore() override;
    void OnEnterMenu() override;
    void OnExitMenu() override;
    plat::LResult OnSetCursor() override;
    void OnExitSizeMove() override;

    virtual void UpdateTitle();
    virtual void OnPauseChanged(int oldState) { (void)oldState; }
    virtual int OnFrame(plat::Dc dc, int late) { return (void)dc, (void)late, 1; }

    void SetPauseState(int value, int which);
    int StartFrameTimer(uint32_t intervalMs, uint32_t timerPeriodMs, int runInactiveFlag);
    void StopFrameTimer();
    int State() const { return paused * 2 + sleeping; }

    static void FrameIdleStep(intptr_t window);
    static void FrameTimerProc(plat::Hwnd hwnd, uint32_t message, uintptr_t id, uint32_t time);

    int32_t sleeping = 0;
    int32_t paused = 0;
    uintptr_t timerId = 0;
    int32_t runInactive = 0;
    uint32_t interval = 0;
    uint32_t startTime = 0;
    int32_t frameCount = 0;
    uint32_t timerPeriod = 0;
    uint32_t dueTime = 0;
    uint32_t fpsWindowStart = 0;
    int32_t fpsFrames = 0;
    int32_t fps = 0;
    int32_t fpsInvalid = 0;
    int32_t minimised = 0;
    plat::Cursor cursorPaused = nullptr;
    plat::Cursor cursorRunning = nullptr;
    const char* title = nullptr;

private:
    void ApplyCursor(plat::Cursor cursor);
    void SelectFramePalette(plat::Dc dc);
    void MeasureFps(uint32_t now);
};

}  // namespace Orlix

extern plat::Cursor g_cursorPaused;
extern plat::Cursor g_cursorRunning;

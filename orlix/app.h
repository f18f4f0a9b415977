/*
 * Declares one loop object and one window base meant to be derived from. GApp keeps a fixed table
 * of idle function and argument pairs beside the state of its loop, and points at a main window.
 * GWindow holds the handle and the parts of a message as fields, so handlers without parameters,
 * such as OnSize, can look there for details. The globals at the end sit outside the namespace and
 * are shared by the whole program.
 */
#pragma once
// The application object (message loop with idle callbacks) and the window base class that turns
// every message into a virtual handler call.
#include <cstdint>

#include "platform/display.h"
#include "platform/window.h"

namespace Orlix {

class GWindow;

using IdleFunction = void (*)(intptr_t argument);

// The argument is an intptr_t, so it can carry either a plain number or a pointer cast to an
// integer.
struct IdleEntry {
    IdleFunction function = nullptr;
    intptr_t argument = 0;
};

class GApp {
public:
    GApp(void* instance, void* prevInstance);
    virtual ~GApp() = default;

    virtual void OnMainWindowDestroy();

    int AddIdleCallback(IdleFunction function, intptr_t argument);
    int RemoveIdleCallback(IdleFunction function, intptr_t argument);
    int Run();
    // The idle list arrives as a bare pointer with no length beside it.
    int MessageLoop(plat::Hwnd mainWindow, void* accelerators, IdleEntry* idleList);

    int32_t idleIndex = 0;
    int32_t idleCount = 0;
    // Storage is fixed inside the object: valid indices are 0 to 7, so idleCount must not pass 8.
    IdleEntry idle[8];
    void* instance = nullptr;
    void* prevInstance = nullptr;
    int32_t exitCode = 0;
    void* accelerators = nullptr;  // no accelerator tables on this system; kept for the loop's shape
    int32_t initialised = 0;
    // A raw pointer: the defaulted destructor of GApp does not delete the window.
    GWindow* mainWindow = nullptr;
};

// Handlers with an empty inline body ignore their event, so a derived class overrides just the
// ones it needs.
class GWindow {
public:
    GWindow(const char* className, const char* text, uint32_t style, int x, int y, int width, int height,
            plat::Hwnd parent);
    virtual ~GWindow() = default;

    virtual void OnDestroy() {}
    virtual plat::LResult OnCommand(int notifyCode, int id, plat::LParam control);
    virtual void OnActivate(int active) { (void)active; }
    virtual void OnEnable(int enabled) { (void)enabled; }
    virtual void OnPaint(plat::Dc dc) { (void)dc; }
    virtual plat::LResult OnSize();
    virtual plat::LResult OnWindowPosChanging(plat::LParam windowPos);
    virtual void OnMaximize() {}
    virtual void OnMinimize() {}
    virtual void OnRestore() {}
    virtual void OnSysRestore() {}
    virtual void OnGetMinMaxInfo(plat::LParam minMaxInfo) { (void)minMaxInfo; }
    virtual void OnKeyDown(int virtualKey, plat::LParam lParam) { (void)virtualKey, (void)lParam; }
    virtual void OnKeyUp(int virtualKey, plat::LParam lParam);
    virtual void OnEnterMenu() {}
    virtual void OnExitMenu() {}
    virtual plat::LResult OnSetCursor();
    virtual void OnCursorChanged() {}
    virtual void OnLButtonDown(int keys, int x, int y) { (void)keys, (void)x, (void)y; }
    virtual void OnLButtonUp(int keys, int x, int y) { (void)keys, (void)x, (void)y; }
    virtual void OnMButtonDown(int keys, int x, int y) { (void)keys, (void)x, (void)y; }
    virtual void OnMButtonUp(int keys, int x, int y) { (void)keys, (void)x, (void)y; }
    virtual void OnRButtonDown(int keys, int x, int y) { (void)keys, (void)x, (void)y; }
    virtual void OnRButtonUp(int keys, int x, int y) { (void)keys, (void)x, (void)y; }
    virtual void OnMouseMove(int keys, int x, int y) { (void)keys, (void)x, (void)y; }
    virtual void OnEnterSizeMove() {}
    virtual void OnExitSizeMove() {}
    // The comma expression discards the parameter and yields 0 as the result.
    virtual plat::LResult OnMciAborted(int deviceId) { return (void)deviceId, 0; }
    virtual plat::LResult OnMciSuccessful(int deviceId) { return (void)deviceId, 0; }
    virtual plat::LResult OnMciSuperseded(int deviceId) { return (void)deviceId, 0; }
    virtual plat::LResult OnMciFailure(int deviceId) { return (void)deviceId, 0; }
    virtual plat::LResult WindowProc();

    // Static because a window system callback has no object pointer; the object has to be found
    // from what the call brings or from shared state.
    static plat::LResult StaticWindowProc(plat::Hwnd hwnd, uint32_t message, plat::WParam wParam,
                                          plat::LParam lParam);
    int SetClientSize(int clientWidth, int clientHeight, int repaint, int force);

    plat::Hwnd hwnd = nullptr;
    // One set per object, with no room to keep an outer message's values beside those of a nested
    // one.
    uint32_t message = 0;
    plat::WParam wParam = 0;
    plat::LParam lParam = 0;
    int32_t inSizeMove = 0;
    plat::Palette palette = nullptr;

protected:
    plat::LResult DefaultProc();
    void PaletteStep(plat::Dc dc);
    int RealisePalette();
};

}  // namespace Orlix

extern Orlix::GApp* g_app;
extern void* g_orlixModule;
extern int g_skipPaletteSelect;

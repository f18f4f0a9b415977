/*
 * Runs a Windows-style message loop and turns the messages of a native window into virtual calls
 * on its GWindow object. A GApp must exist before the first window is made, because the GWindow
 * constructor registers that window as the main one there. StaticWindowProc ties the native handle
 * to the object on its first message, then stores the message in the object's fields and calls
 * WindowProc, which picks the handler. While the queue is empty, the loop runs the idle callbacks
 * in turn, one per pass. Destroying the main window posts the quit message that ends the loop.
 */
#include "orlix/app.h"

#include <algorithm>

#include "orlix/app_internal.h"
#include "orlix/orlix.h"
#include "platform/keys.h"
#include "platform/system.h"

Orlix::GApp* g_app = nullptr;
// Carries the object from the GWindow constructor to the first message of its window, when the
// handle has no object stored yet. It holds a single window, so creations must not overlap before
// that message.
Orlix::GWindow* g_creatingWindow = nullptr;
void* g_orlixModule = nullptr;
// When nonzero, PaletteStep selects no palette; the callers still realise whatever the device
// context holds.
int g_skipPaletteSelect = 0;

namespace Orlix {

GApp::GApp(void* inst, void* prev) : instance(inst), prevInstance(prev) {
    g_app = this;
    g_orlixModule = inst;
}

void GApp::OnMainWindowDestroy() {
    plat::PostQuitMessage(0);
}

// Returns 0 when the eight slots are taken. The same function and argument may be added twice and
// then get two turns; RemoveIdleCallback takes out the first match and leaves the other.
int GApp::AddIdleCallback(IdleFunction function, intptr_t argument) {
    if (idleCount >= 8) return 0;
    idle[idleCount].function = function;
    idle[idleCount].argument = argument;
    ++idleCount;
    return 1;
}

int GApp::RemoveIdleCallback(IdleFunction function, intptr_t argument) {
    int found = -1;
    for (int i = 0; i < idleCount; ++i) {
        if (idle[i].function == function && idle[i].argument == argument) {
            found = i;
            break;
        }
    }
    if (found < 0) return 0;
    // The callback that was due next stays next.
    if (found < idleIndex) --idleIndex;
    // The count drops first, so the shift reads idle[i + 1] no further than the old last entry.
    // With idleIndex 2, removing entry 0 makes idleIndex 1, which is where the shift puts the
    // callback that was due.
    --idleCount;
    for (int i = found; i < idleCount; ++i) idle[i] = idle[i + 1];
    idle[idleCount] = {};
    return 1;
}

int GApp::Run() {
    // The main window's handle is read once, before the loop starts, so a main window made later
    // would not get the early deactivation notice.
    exitCode = MessageLoop(mainWindow ? mainWindow->hwnd : nullptr, accelerators, idle);
    return exitCode;
}

// The entries come from idleList but their number and the next turn come from the members, so the
// list passed must be the one those members describe.
int GApp::MessageLoop(plat::Hwnd mainHwnd, void* /*accelerators*/, IdleEntry* idleList) {
    for (;;) {
        plat::Msg m;
        if (!plat::PeekMessage(&m, true)) {
            if (idleCount == 0) {
                // With no callbacks, the thread sleeps until a message arrives instead of
                // spinning.
                plat::WaitMessage();
                continue;
            }
            if (idleIndex >= idleCount) idleIndex = 0;
            // The entry is copied and the index advanced before the call, so a callback may remove
            // itself. Running entry 0 sets the index to 1, and its removal brings that back to 0,
            // where the next callback now sits.
            IdleEntry entry = idleList[idleIndex];
            ++idleIndex;
            entry.function(entry.argument);
            continue;
        }
        // A deactivation of the main window is told to its object before anything else handles it.
        if (m.message == plat::msg::ActivateApp && m.hwnd == mainHwnd && m.wParam == 0 && mainHwnd) {
            auto* object = reinterpret_cast<GWindow*>(plat::GetWindowLongPtr(mainHwnd, 0));
            // The message is still dispatched below, so OnActivate(0) can be reached again through
            // WindowProc and has to tolerate a repeat.
            if (object) object->OnActivate(0);
        }
        // A quit message belongs to no window, so it must be caught here; dispatching it would
        // reach no window procedure. Its wParam is the exit code given to PostQuitMessage.
        if (m.message == plat::msg::Quit) return static_cast<int>(m.wParam);
        plat::DispatchMessage(m);
    }
}

GWindow::GWindow(const char* className, const char* text, uint32_t style, int x, int y, int width, int height,
                 plat::Hwnd parent) {
    // This must come before CreateWindow, which sends messages before it returns. During that time
    // the object is still a plain GWindow, so overrides in derived classes are not called for
    // messages such as Create.
    g_creatingWindow = this;
    hwnd = plat::CreateWindow(className, text, style, x, y, width, height, parent);
    if (g_app && !g_app->mainWindow) g_app->mainWindow = this;
}

// Window slot 0 holds the object pointer, so the window class must reserve room for it. A message
// that arrives with neither a stored object nor one being created gets default handling.
plat::LResult GWindow::StaticWindowProc(plat::Hwnd h, uint32_t msgNumber, plat::WParam wp, plat::LParam lp) {
    auto* object = reinterpret_cast<GWindow*>(plat::GetWindowLongPtr(h, 0));
    if (!object) {
        object = g_creatingWindow;
        if (!object) return plat::DefWindowProc(h, msgNumber, wp, lp);
        g_creatingWindow = nullptr;
        // The handle is set here as well as in the constructor, because handlers need hwnd while
        // CreateWindow is still running.
        object->hwnd = h;
        plat::SetWindowLongPtr(h, 0, reinterpret_cast<intptr_t>(object));
    }
    // The fields hold one message at a time. If handling it makes the system send another to this
    // window, that one replaces them, and they are not restored afterwards.
    object->message = msgNumber;
    object->wParam = wp;
    object->lParam = lp;
    return object->WindowProc();
}

plat::LResult GWindow::DefaultProc() {
    return plat::DefWindowProc(hwnd, message, wParam, lParam);
}

plat::LResult GWindow::OnCommand(int, int, plat::LParam) {
    return DefaultProc();
}

plat::LResult GWindow::OnSize() {
    switch (wParam) {
        case plat::kSizeRestored:
            OnRestore();
            break;
        case plat::kSizeMinimized:
            OnMinimize();
            break;
        case plat::kSizeMaximized:
            OnMaximize();
            break;
        default:
            break;
    }
    return 0;
}

plat::LResult GWindow::OnWindowPosChanging(plat::LParam) {
    return DefaultProc();
}

plat::LResult GWindow::OnSetCursor() {
    return DefaultProc();
}

// Windows reports the Print Screen key on release. The copy is made just for the window that owns
// the full-screen surface, and the clipboard is opened as the last condition, so it is never left
// open on an early return.
void GWindow::OnKeyUp(int virtualKey, plat::LParam) {
    if (virtualKey != plat::vk::Snapshot) return;
    Orlix::ORLIX* owner = GetFullScreenOrlix();
    if (!owner || owner->hwnd != hwnd || !plat::OpenClipboard()) return;
    CopyScreenToClipboard(owner);
    plat::CloseClipboard();
}

void GWindow::PaletteStep(plat::Dc dc) {
    if (palette && !g_skipPaletteSelect) plat::SelectPalette(dc, palette, false);
}

// RealizePalette returns how many entries changed; a nonzero count means the pixels on screen no
// longer match, so the whole window is repainted.
int GWindow::RealisePalette() {
    plat::Dc dc = plat::GetDC(hwnd);
    PaletteStep(dc);
    int count = plat::RealizePalette(dc);
    plat::ReleaseDC(hwnd, dc);
    if (count) plat::InvalidateRect(hwnd, nullptr, true);
    return count;
}

plat::LResult GWindow::WindowProc() {
    namespace msg = plat::msg;
    switch (message) {
        case msg::Create:
            return 0;
        case msg::Destroy:
            OnDestroy();
            // Other windows can be destroyed without ending the program.
            if (g_app && g_app->mainWindow == this) g_app->OnMainWindowDestroy();
            return 0;
        case msg::Size:
            return OnSize();
        case msg::Enable:
            OnEnable(static_cast<int>(wParam));
            return 0;
        case msg::Paint: {
            plat::Dc dc = plat::BeginPaint(hwnd);
            // The palette has to be in the device context before OnPaint draws with it.
            PaletteStep(dc);
            plat::RealizePalette(dc);
            OnPaint(dc);
            plat::EndPaint(hwnd, dc);
            return 0;
        }
        case msg::ActivateApp:
            OnActivate(static_cast<int>(wParam));
            return 0;
        case msg::SetCursor:
            // A zero high word means that a menu has become active. The value OnSetCursor returns
            // is dropped; the answer comes from DefaultProc.
            if (plat::HiWord(static_cast<uintptr_t>(lParam)) == 0) OnEnterMenu();
            OnSetCursor();
            return DefaultProc();
        case msg::GetMinMaxInfo:
            OnGetMinMaxInfo(lParam);
            return 0;
        case msg::WindowPosChanging:
            return OnWindowPosChanging(lParam);
        case msg::NcDestroy: {
            // NcDestroy is the last message a window gets. DefaultProc still needs the handle, so
            // it is cleared afterwards.
            plat::LResult r = DefaultProc();
            hwnd = nullptr;
            return r;
        }
        case msg::NcActivate: {
            plat::LResult r = DefaultProc();
            OnActivate(static_cast<int>(wParam));
            return r;
        }
        case msg::KeyDown:
            OnKeyDown(static_cast<int>(wParam), lParam);
            return 0;
        case msg::KeyUp:
            OnKeyUp(static_cast<int>(wParam), lParam);
            return 0;
        case msg::Command:
            return OnCommand(plat::HiWord(wParam), plat::LoWord(wParam), lParam);
        case msg::SysCommand:
            // Values from 0xF000 up are the system's own commands, such as move and close. Lower
            // ones are items the program added to the system menu and go to OnCommand.
            if (wParam >= 0xF000) return DefaultProc();
            return OnCommand(plat::HiWord(wParam), plat::LoWord(wParam), lParam);
        case msg::MenuSelect:
            // This pair of values is how Windows says that the menu has closed.
            if (plat::HiWord(wParam) == 0xFFFF && lParam == 0) {
                OnExitMenu();
                plat::InvalidateRect(hwnd, nullptr, false);
            }
            return DefaultProc();
        case msg::MouseMove:
            // The casts to int16_t keep the sign: with the mouse captured left of the window,
            // 0xFFFF must become -1, not 65535.
            OnMouseMove(static_cast<int>(wParam), static_cast<int16_t>(plat::LoWord(lParam)),
                        static_cast<int16_t>(plat::HiWord(lParam)));
            return 0;
        case msg::LButtonDown:
        case msg::LButtonUp:
        case msg::RButtonDown:
        case msg::RButtonUp:
        case msg::MButtonDown:
        case msg::MButtonUp: {
            int keys = static_cast<int>(wParam);
            int x = static_cast<int16_t>(plat::LoWord(lParam)),
                y = static_cast<int16_t>(plat::HiWord(lParam));
            if (message == msg::LButtonDown) OnLButtonDown(keys, x, y);
            if (message == msg::LButtonUp) OnLButtonUp(keys, x, y);
            if (message == msg::RButtonDown) OnRButtonDown(keys, x, y);
            if (message == msg::RButtonUp) OnRButtonUp(keys, x, y);
            if (message == msg::MButtonDown) OnMButtonDown(keys, x, y);
            if (message == msg::MButtonUp) OnMButtonUp(keys, x, y);
            return 0;
        }
        case msg::EnterSizeMove:
            inSizeMove = 1;
            OnEnterSizeMove();
            return 0;
        case msg::ExitSizeMove:
            inSizeMove = 0;
            OnExitSizeMove();
            return 0;
        case msg::QueryNewPalette:
            return RealisePalette();
        case msg::PaletteChanged:
            // Reacting to a change this window caused itself would realise the palette again and
            // could go round endlessly.
            if (reinterpret_cast<plat::Hwnd>(wParam) == hwnd) return DefaultProc();
            return RealisePalette();
        case msg::MciNotify: {
            int device = plat::LoWord(static_cast<uintptr_t>(lParam));
            switch (wParam) {
                case plat::kMciNotifySuccessful:
                    return OnMciSuccessful(device);
                case plat::kMciNotifySuperseded:
                    return OnMciSuperseded(device);
                case plat::kMciNotifyAborted:
                    return OnMciAborted(device);
                case plat::kMciNotifyFailure:
                    return OnMciFailure(device);
                default:
                    return DefaultProc();
            }
        }
        default:
            return DefaultProc();
    }
}

// A width or height of 0 keeps the present one. The return value says whether the window fits the
// screen, even when force made an oversized one go through.
int GWindow::SetClientSize(int clientWidth, int clientHeight, int repaint, int force) {
    plat::Rect window, client;
    plat::GetWindowRect(hwnd, &window);
    plat::GetClientRect(hwnd, &client);
    int windowWidth = window.right - window.left, windowHeight = window.bottom - window.top;
    // The frame is the difference between window and client size: 656 outside and 640 inside give
    // 16, so a client width of 800 needs 816.
    int outerWidth = clientWidth ? clientWidth + (windowWidth - client.right) : windowWidth;
    int outerHeight = clientHeight ? clientHeight + (windowHeight - client.bottom) : windowHeight;
    int limitX = plat::GetScreenWidth(), limitY = plat::GetScreenHeight();
    int left = window.left, top = window.top;
    // A window that would cross the right edge is moved left, but not past 0, so an oversized one
    // keeps its left edge visible.
    if (left + outerWidth > limitX) left = std::max(limitX - outerWidth, 0);
    if (top + outerHeight > limitY) top = std::max(limitY - outerHeight, 0);
    bool fits = left + outerWidth <= limitX && top + outerHeight <= limitY;
    if (fits || force) plat::MoveWindow(hwnd, left, top, outerWidth, outerHeight, repaint != 0);
    return fits ? 1 : 0;
}

}  // namespace Orlix

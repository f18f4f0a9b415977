#pragma once
// Windows and the message queue: numbered messages delivered to a per-class procedure, one queue
// for the process (the window thread reads it; PostMessage may be called from any thread).
#include <cstdint>
#include <string>

#include "platform/messages.h"
#include "platform/types.h"

namespace plat {

using WindowProc = LResult (*)(Hwnd hwnd, uint32_t message, WParam wParam, LParam lParam);

struct Msg {
    Hwnd hwnd = nullptr;
    uint32_t message = 0;
    WParam wParam = 0;
    LParam lParam = 0;
    uint32_t time = 0;
};

// Window styles.
constexpr uint32_t kWsCaption = 0x00C00000;  // a title bar and border
constexpr uint32_t kWsVisible = 0x10000000;

// extraBytes: the window extra memory; every slot is pointer-sized (slot index i covers bytes
// i * sizeof(intptr_t) onwards), so at least one slot is always reserved.
bool RegisterClass(const char* className, WindowProc proc, int extraBytes);
bool UnregisterClass(const char* className);

// Sends msg::NcCreate and msg::Create before it returns; null when the class is unknown or the
// system refuses the window (then nothing was sent).
Hwnd CreateWindow(const char* className, const char* title, uint32_t style, int x, int y, int width,
                  int height, Hwnd parent);
// Sends msg::Destroy and then msg::NcDestroy synchronously, then the handle is gone.
bool DestroyWindow(Hwnd hwnd);
bool IsWindow(Hwnd hwnd);

intptr_t GetWindowLongPtr(Hwnd hwnd, int slot);
intptr_t SetWindowLongPtr(Hwnd hwnd, int slot, intptr_t value);  // returns the previous value

// The default handling: msg::Close destroys the window; everything else answers 0.
LResult DefWindowProc(Hwnd hwnd, uint32_t message, WParam wParam, LParam lParam);
LResult SendMessage(Hwnd hwnd, uint32_t message, WParam wParam, LParam lParam);
// Thread-safe. hwnd null posts a thread message (delivered by PeekMessage, dispatched to nobody).
bool PostMessage(Hwnd hwnd, uint32_t message, WParam wParam, LParam lParam);
void PostQuitMessage(int exitCode);
// Takes the next message (pumping the system's events first); false when none is waiting.
bool PeekMessage(Msg* msg, bool remove);
// Blocks until a message is waiting (headless: moves the virtual clock on to the next timer or
// scripted event, and returns at once when there is none).
void WaitMessage();
LResult DispatchMessage(const Msg& msg);
// The display the windows live on can vanish for good (the X server ended with the session).
// Then `keep` runs, to write what must not be lost; it must not touch a window, for there is no
// display left to draw on. The process ends right after it: exit code 0 when `keep` reports
// success (or none is set), else 1. Null: nothing runs first.
void SetDisplayLostHandler(bool (*keep)());
// Brings up the display the program's windows are to show on, before anything else is done: false,
// with why in `why` (one line), where there is none, for a program that shows nothing has no
// reason to run.
bool OpenDisplay(std::string* why);

// Timers post msg::Timer, or call the callback (with the window, msg::Timer, id, time) when given.
using TimerProc = void (*)(Hwnd hwnd, uint32_t message, uintptr_t id, uint32_t time);
uintptr_t SetTimer(Hwnd hwnd, uintptr_t id, uint32_t periodMs, TimerProc proc);
bool KillTimer(Hwnd hwnd, uintptr_t id);

bool SetWindowText(Hwnd hwnd, const char* text);
const char* GetWindowText(Hwnd hwnd);  // valid until the next SetWindowText
uint32_t GetWindowStyle(Hwnd hwnd);
void SetWindowStyle(Hwnd hwnd, uint32_t style);  // caption on or off
void ShowWindow(Hwnd hwnd, bool show);
bool IsWindowVisible(Hwnd hwnd);
bool IsIconic(Hwnd hwnd);
// Outer rectangle in screen coordinates and the client rectangle (0, 0, width, height).
bool GetWindowRect(Hwnd hwnd, Rect* rect);
bool GetClientRect(Hwnd hwnd, Rect* rect);
bool MoveWindow(Hwnd hwnd, int x, int y, int width, int height, bool repaint);
// Usable desktop size for a window's outer rectangle (the full-screen-client metrics).
int GetScreenWidth();
int GetScreenHeight();
// Marks the client area for a msg::Paint; rect null = all of it.
void InvalidateRect(Hwnd hwnd, const Rect* rect, bool erase);
void ValidateRect(Hwnd hwnd, const Rect* rect);
void UpdateWindow(Hwnd hwnd);  // sends msg::Paint now when the window needs painting
Hwnd GetActiveWindow();
Hwnd GetFocusWindow();

// Cursor: null hides it over the client area.
struct CursorRec;
using Cursor = CursorRec*;
Cursor LoadArrowCursor();
Cursor SetCursor(Cursor cursor);  // returns the previous one
bool GetCursorPos(Point* point);  // screen coordinates
bool ScreenToClient(Hwnd hwnd, Point* point);
// Confines the pointer to a rectangle of the full-screen picture's coordinates; null frees it.
void ClipCursor(const Rect* rect);
bool GetCursorClip(Rect* rect);  // false when the pointer is free

}  // namespace plat

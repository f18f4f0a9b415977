#pragma once
// What the two back ends share about a window: its record, its 8-bit screen, the queue hooks.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/display.h"
#include "platform/window.h"

namespace plat {

struct Screen {
    int32_t width = 0;
    int32_t height = 0;
    std::vector<uint8_t> pixels;
    Rgb palette[256] = {};
    bool dirty = false;
    void Resize(int w, int h);
    PixelArea Area() { return {pixels.empty() ? nullptr : pixels.data(), width, height, width}; }
};

struct WindowRec {
    std::string className;
    WindowProc proc = nullptr;
    std::vector<intptr_t> longs;
    std::string title;
    uint32_t style = 0;
    int32_t x = 0, y = 0;  // outer top-left on the desktop
    int32_t clientWidth = 0, clientHeight = 0;
    bool visible = false;
    bool iconic = false;
    bool needsPaint = false;
    bool destroying = false;
    bool displayMode = false;  // exclusive full screen with a mode-sized picture
    Screen screen;
    Dc windowDC = nullptr;
    void* native = nullptr;  // the SDL back end's own record
};

// The frame a caption adds around the client area (left, top, right, bottom).
Rect FrameOf(const WindowRec* w);
WindowRec* LookUp(Hwnd hwnd);  // null when the handle is not a live window
// Resizes the window's screen to what it shows: the client area, or the display mode.
void SyncScreen(WindowRec* w);
// The event pumps report activation changes here (GetActiveWindow follows them).
void NoteActivation(Hwnd hwnd, bool active);
void DetachWindowDC(Dc dc);
void ForEachWindow(void (*fn)(WindowRec* w, void* arg), void* arg);

}  // namespace plat

#pragma once
// What the two back ends share about a window: its record, its 8-bit screen, the queue hooks.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/display.h"
#include "platform/window.h"

namespace plat {

// A rectangle of the screen that holds a source picture enlarged by whole numbers: its pixels are
// those at (x + i * zoomX, y + j * zoomY) for i < width, j < height.
struct ZoomedPicture {
    int32_t x = 0;
    int32_t y = 0;
    int32_t width = 0;  // 0: none
    int32_t height = 0;
    int32_t zoomX = 1;
    int32_t zoomY = 1;
    bool operator==(const ZoomedPicture&) const = default;
};

struct Screen {
    int32_t width = 0;
    int32_t height = 0;
    std::vector<uint8_t> pixels;
    Rgb palette[256] = {};
    bool dirty = false;
    // What a back end that keeps its own copy must take again: everything (`changedAll`: the palette
    // or pixels outside any known enlargement changed), or only the `zoomed` picture's pixels, which
    // every present through a whole-number enlargement renews.
    bool changedAll = true;
    ZoomedPicture zoomed;
    void Resize(int w, int h);
    PixelArea Area() { return {pixels.empty() ? nullptr : pixels.data(), width, height, width}; }
    // Anything may have been written: no enlargement is known any longer.
    void ChangedAnywhere() {
        changedAll = true;
        zoomed = {};
        dirty = true;
    }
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
// A back end whose display has gone for good calls this: the handler runs and the process ends.
[[noreturn]] void DisplayLost();

}  // namespace plat

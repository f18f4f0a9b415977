#pragma once
// The SDL side of windows, events and presentation. Only the system layer includes this.
#include <cstdint>

#include "platform/window_internal.h"

namespace plat::sdl {

bool EnsureVideo();  // SDL video up; false when there is no display
bool CreateNative(WindowRec* w);
void DestroyNative(WindowRec* w);
void ApplyTitle(WindowRec* w);
void ApplyGeometry(WindowRec* w);  // position, client size, caption, visibility
void ApplyDisplayMode(WindowRec* w);
void Flush(WindowRec* w);
void PumpEvents();
void WaitEvents(uint32_t timeoutMs);
void ApplyCursorVisible(bool visible);
void ApplyCursorClip(WindowRec* w, const Rect* rect);
bool CursorPos(Point* p);
void DesktopSize(int* width, int* height);
int ShowMessageBox(WindowRec* owner, const char* text, const char* caption, uint32_t flags);
void InhibitScreenSaver(bool inhibit);
// The window's shown pixels as 0xAARRGGBB, read back from the renderer (tests).
bool ReadPixels(WindowRec* w, std::vector<uint32_t>* pixels, int* width, int* height);

}  // namespace plat::sdl

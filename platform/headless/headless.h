#pragma once
// Control of the headless back end: the virtual clock, scripted keys and the captured frames.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/types.h"

namespace plat::headless {

void SetTime(uint32_t ms);
void AdvanceTime(uint32_t ms);
// Sleeping moves the clock; a hook (when set) sees every sleep first, e.g. to stop a runaway loop.
void SetSleepHook(std::function<void(uint32_t ms)> hook);

// A key goes down or up when the clock reaches atMs: its held state changes and the key message
// goes to the focused window. Events are kept in time order; equal times keep their order.
void ScheduleKey(uint32_t atMs, int virtualKey, bool down);
// Lines "<ms> <key> down|up", key as a number or a name (Left, Z, F1, ...); false on a bad line.
bool LoadKeyScript(const std::string& text, std::string* error);
void ClearKeyScript();
bool NextScriptTime(uint32_t* atMs);
void RunDueScript();  // applies every event that is due

struct Frame {
    int32_t width = 0;
    int32_t height = 0;
    std::vector<uint8_t> pixels;  // top row first, width bytes a row
    Rgb palette[256] = {};
    uint64_t Hash() const;  // FNV-1a over the size, the pixels and the palette
    bool WritePng(const std::string& path) const;
    uint8_t At(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
};
// Every flush of a window's screen is a captured frame.
uint64_t FrameCount();
const Frame& LastFrame();
void SetFrameHook(std::function<void(const Frame&)> hook);

void SetDesktopSize(int width, int height);  // 1024 x 768 unless set

}  // namespace plat::headless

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
    std::vector<uint8_t> pixels;  // top row first, width bytes a row (empty in a view)
    Rgb palette[256] = {};
    // A view's pixels: the window's own screen, valid only while the frame hook runs.
    const uint8_t* view = nullptr;
    const uint8_t* Data() const { return view ? view : pixels.data(); }
    uint64_t Hash() const;  // FNV-1a over the size, the pixels and the palette
    bool WritePng(const std::string& path) const;
    uint8_t At(int x, int y) const { return Data()[static_cast<size_t>(y) * width + x]; }
};
// Every flush of a window's screen is a captured frame.
uint64_t FrameCount();
const Frame& LastFrame();
// The hook sees every captured frame. Unless `keepLastFrame`, nothing is copied: the hook gets a
// view of the screen (read it through Data, At, Hash or WritePng, during the call) and LastFrame
// stays as it was, which spares a runner that only hashes or saves some frames a copy of every one.
void SetFrameHook(std::function<void(const Frame&)> hook, bool keepLastFrame = true);

void SetDesktopSize(int width, int height);  // 1024 x 768 unless set

}  // namespace plat::headless

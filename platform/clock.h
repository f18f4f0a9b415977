#pragma once
// The wrapping 32-bit millisecond counter and sleep. Headless: a virtual clock that moves only
// when the program sleeps (or a test moves it).
#include <cstdint>

namespace plat {

uint32_t TimeGetTime();
void Sleep(uint32_t ms);
// The library's alertable sleep; nothing here is alertable, so it is Sleep.
inline void SleepEx(uint32_t ms, bool /*alertable*/) {
    Sleep(ms);
}

// True when a is before b on the wrapping clock (signed 32-bit difference).
inline bool TimeBefore(uint32_t a, uint32_t b) {
    return static_cast<int32_t>(a - b) < 0;
}

}  // namespace plat

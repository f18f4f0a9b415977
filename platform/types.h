#pragma once
// The small value types that every part of the system layer shares.
#include <cstdint>

#include "platform/png.h"  // Rgb

namespace plat {

struct WindowRec;
using Hwnd = WindowRec*;  // a window; null = none
using WParam = uintptr_t;
using LParam = intptr_t;
using LResult = intptr_t;

struct Rect {
    int32_t left = 0;
    int32_t top = 0;
    int32_t right = 0;
    int32_t bottom = 0;
};

struct Point {
    int32_t x = 0;
    int32_t y = 0;
};

inline uint16_t LoWord(uintptr_t v) {
    return static_cast<uint16_t>(v & 0xFFFF);
}
inline uint16_t HiWord(uintptr_t v) {
    return static_cast<uint16_t>((v >> 16) & 0xFFFF);
}
inline LParam MakeLParam(uint16_t lo, uint16_t hi) {
    return static_cast<LParam>(static_cast<uint32_t>(lo) | (static_cast<uint32_t>(hi) << 16));
}

}  // namespace plat

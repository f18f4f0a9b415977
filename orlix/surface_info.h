#pragma once
// The description of a locked pixel area, handed out for the screen and for patterns alike.
#include <cstdint>

namespace Orlix {}

struct SurfaceInfo {
    int32_t width = 0;
    int32_t height = 0;
    uint8_t* bits = nullptr;  // base address; a pointer, so it is pointer-sized
    int32_t offset = 0;       // bytes from bits to the first pixel of the top row
    int32_t pitch = 0;        // signed bytes from a row to the row below it (negative for bottom-up)
    int32_t clipLeft = 0;
    int32_t clipTop = 0;
    int32_t clipRight = 0;
    int32_t clipBottom = 0;
    int32_t bytesPerPixel = 0;

    // Address of pixel (x, y), the way every blit addresses it.
    uint8_t* At(int x, int y) const {
        return bits + offset + static_cast<intptr_t>(y) * pitch + x * bytesPerPixel;
    }
};

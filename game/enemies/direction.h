#pragma once

#include <cstdint>

// Direction of (dx, dy) in 256 steps per turn, 0 along +x, 64 along +y (down). Results run from
// 0 to 256: directions just above +x give 256, which every table look-up takes as 0 (& 255).
int32_t Direction(int32_t dx, int32_t dy);

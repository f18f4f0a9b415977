#pragma once
// Constant tables and small arithmetic shared by the library and the game.
#include <cstdint>

// 256 * sin(2 pi i / 256) rounded, for i = 0..255, then the first 64 again: entry i + 64 is the cosine.
extern const int32_t g_sinTable[320];

// m * n / d rounded to nearest (halves away from zero); -1 on overflow or a zero divisor.
int32_t MulDiv(int32_t m, int32_t n, int32_t d);
// Whether the processor reports MMX.
bool CpuHasMmx();

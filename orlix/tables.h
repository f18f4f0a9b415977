#pragma once
// Constant tables and small arithmetic shared by the library and the game.
#include <cstdint>

// 256 * sin(2 pi i / 256) rounded, for i = 0..255, then the first 64 again: entry i + 64 is the cosine.
extern const int32_t g_sinTable[320];
// 128 * sin(2 pi i / 256) truncated toward zero, limited to -127..127.
extern const int8_t g_orlixSin8[256];
// The first quarter of the rotate draws' sine in 14.18: (floor(524288 * sin(2 pi i / 256) + 1)) / 2.
extern const int32_t g_orlixQuarterSin[65];

// m * n / d rounded to nearest (halves away from zero); -1 on overflow or a zero divisor.
int32_t MulDiv(int32_t m, int32_t n, int32_t d);
// Whether the processor reports MMX.
bool CpuHasMmx();

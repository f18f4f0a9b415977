#pragma once
// The library's own sine tables, read only by its draws.
#include "orlix/tables.h"

// 128 * sin(2 pi i / 256) truncated toward zero, limited to -127..127.
extern const int8_t g_orlixSin8[256];
// The first quarter of the rotate draws' sine in 14.18: (floor(524288 * sin(2 pi i / 256) + 1)) / 2.
extern const int32_t g_orlixQuarterSin[65];

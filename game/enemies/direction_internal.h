#pragma once
// The arctangent table behind the direction functions.
#include "game/enemies/direction.h"

// Integer parts of 1000 * tan(k * pi / 128), k = 0 to 63.
extern const int32_t g_tanTable[64];

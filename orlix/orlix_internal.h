#pragma once
// The presentation back end and the surface count, read only inside the library.
#include "orlix/orlix.h"

extern uint8_t g_backEnd;
extern int32_t g_orlixUseCount;

#pragma once
// The input object table, read only inside the library.
#include "orlix/input.h"

extern InputObject g_inputObjects[kMaxInputObjects];
extern int32_t g_inputObjectsUsed;
extern int32_t g_inputObjectCount;

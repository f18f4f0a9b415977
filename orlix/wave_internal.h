#pragma once
// The wave slots and the sound back end, read only inside the library.
#include "orlix/wave.h"

extern std::vector<WaveSlot> g_waveSlots;
extern int32_t g_soundBackEnd;
extern int32_t g_waveCount;

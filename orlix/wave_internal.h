#pragma once
// The wave slots and the sound back end, read only inside the library.
#include "orlix/wave.h"

extern std::vector<WaveSlot> g_waveSlots;
extern int32_t g_soundBackEnd;
extern int32_t g_waveCount;

// A wave file larger than this is refused unread, as one whose header claims too much: the game's
// effects take a small fraction of it.
constexpr uint64_t kLargestWaveFile = uint64_t{16} << 20;

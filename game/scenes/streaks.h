#pragma once
// The background streaks of the title and the system log: on every sixth frame one falls from the
// top edge, three frames later one rises from the bottom, each with a fading trail.
#include <cstdint>

class VumiEnemy;

// Adds the streak that frame f starts, if any, to the pool.
void AddStreak(VumiEnemy* pool, int32_t f);

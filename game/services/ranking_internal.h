#pragma once
// The shipped stage files' digests, read only by the ranking.
#include "game/services/ranking.h"

// MD5 of each shipped stage file as 32 hex digits ("" when the build shipped none).
extern const char* const g_stageDigests[7];

// The digests of the stage files this build ships, generated from them by game/digests.cmake.
#include "game/services/ranking.h"
#include "game/services/ranking_internal.h"

#if __has_include("stage_digests.inc")
#include "stage_digests.inc"
#else
// A build that ships no stage file has nothing to compare with.
const char* const g_stageDigests[7] = {"", "", "", "", "", "", ""};
#endif

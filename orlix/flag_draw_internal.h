#pragma once
// The flagged draws' blitter table and copy hook, read only inside the library.
#include "orlix/flag_draw.h"

extern Blitter g_orlixBlitters[64];
extern FlagDrawHook g_orlixFlagDrawHook;

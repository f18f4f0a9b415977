#pragma once
// Where the registered patterns came from, read only inside the library.
#include "orlix/pattern.h"

extern PatternSource g_patternSources[kPatternSourceLimit];
extern int g_patternSourceCount;

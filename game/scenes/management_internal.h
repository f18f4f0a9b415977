#pragma once
// The step observer tests hang on the game context's frame.
#include "game/scenes/management.h"

extern ManagementStepObserver g_managementObserver;

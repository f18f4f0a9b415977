#pragma once
// The window's state that only the game reads.
#include "game/program/window.h"

// The pattern set LoadPatternSet registers from 1349 on (99: the splash set alone).
extern int8_t g_darSet;
// The working directory, read again before every load so that a change of it counts.
extern std::string g_currentDirectory;

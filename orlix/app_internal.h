#pragma once
// The window being created, read only inside the library.
#include "orlix/app.h"

extern Orlix::GWindow* g_creatingWindow;

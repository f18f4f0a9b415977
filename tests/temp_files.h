#pragma once
// Moved to tests/support/; this name stays until every suite includes it from there.
#include "tests/support/temp_files.h"

#pragma once
// Moved to tests/support/; this name stays until every suite includes it from there.
#include "tests/support/files.h"
#include "tests/support/process.h"

#pragma once
// Moved to tests/support/; this name stays until every suite includes it from there.
#include "tests/support/file_size_limit.h"

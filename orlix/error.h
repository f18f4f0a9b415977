#pragma once
// The library's one failure report: a box titled "Orlix Error" and the same text as debug output.
#include <cstdint>
#include <string>

// Shows nothing for a code of 0 or above.
void OrlixError(int32_t code, const char* context);

// The text OrlixError shows for a code and context ("%s: %s%s"); empty for a code of 0 or above.
std::string OrlixErrorText(int32_t code, const char* context);

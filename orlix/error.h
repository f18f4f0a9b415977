#pragma once
// The library's one failure report: a box titled "Orlix Error" and the same text as debug output.
#include <cstdint>
#include <string>

// The codes a report selects its fixed text by; every one is negative. The report takes any
// int32_t: other negative values show a generic text.
enum OrlixErrorCode : int32_t {
    kOrlixResourceMissing = -1,  // a file or resource was not found
    kOrlixTooManyPatterns = -2,  // no room left in the pattern store
    kOrlixOutOfMemory = -3,
    kOrlixOpenFailed = -4,         // a file could not be opened, read or created
    kOrlixRopNotCreated = -5,      // a ROP table that was never created
    kOrlixBadHandle = -6,          // a missing or refused handle or argument
    kOrlixUnknownDarVersion = -7,  // an archive of a version this library does not read
    kOrlixNotInitialised = -8,     // a surface that was never initialised
};

// Shows nothing for a code of 0 or above.
void OrlixError(int32_t code, const char* context);

// The text OrlixError shows for a code and context ("%s: %s%s"); empty for a code of 0 or above.
std::string OrlixErrorText(int32_t code, const char* context);

#pragma once
// Debug output: kept in memory (tests and the headless runner read it) and written to stderr when
// the environment variable VUMI_DEBUG is set.
#include <string>

namespace plat {

void OutputDebugString(const char* text);
// Everything written since the last ClearDebugOutput (the last 64 KB).
std::string DebugOutput();
void ClearDebugOutput();

}  // namespace plat

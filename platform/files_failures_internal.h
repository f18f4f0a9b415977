#pragma once
// The record of failed writes, for the other files of the file layer (files_failures.cpp).
#include <string>

namespace plat::files {

// Names the file (as the game names it) and the reason (errno) on stderr and keeps them, once for
// each file; errno is kept.
void TellWriteFailed(const std::string& name);

}  // namespace plat::files

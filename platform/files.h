#pragma once
// Every path the game names goes through here: '\' and '/' both separate, a leading ".\" is
// dropped, and a name that is missing exactly is matched case-insensitively.
#include <cstdio>
#include <string>

namespace plat {

// The path as this system spells it (separators and the leading "./" only).
std::string NormalisePath(const std::string& path);
// The path of an existing file or folder, matched case-insensitively part by part when the exact
// name is missing; the normalised path when nothing matches (a file that is about to be made).
std::string ResolvePath(const std::string& path);
// fopen on the resolved path.
FILE* OpenFile(const std::string& path, const char* mode);
bool FileExists(const std::string& path);

}  // namespace plat

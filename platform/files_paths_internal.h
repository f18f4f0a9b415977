#pragma once
// Spelling and resolving paths, for the other files of the file layer (files_paths.cpp).
#include <string>

namespace plat::files {

bool Exists(const std::string& path);
// The folder a path's last part lives in.
std::string FolderOf(const std::string& path);
// `relative` under `base` ("" for the working folder).
std::string Under(const std::string& base, const std::string& relative);
// ResolvePath in one folder alone: `norm` under `base`, as a path relative to it.
std::string ResolveUnder(const std::string& base, const std::string& norm);
// A relative path with its "." and "name/.." parts taken out; false when a ".." part climbs out of
// the folder the path is relative to.
bool Fold(const std::string& norm, std::string* folded);

}  // namespace plat::files

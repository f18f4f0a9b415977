#pragma once
// The copy of a file that keeps its holes, for the overlays (files_copy.cpp).
#include <cstdint>
#include <string>

#include "platform/files_replace_internal.h"

namespace plat::files {

// Puts a copy of the regular file `from` (open, `size` bytes; -1 for an empty file) at `target`, its
// holes left holes, with what stands there `existing` (with Existing::Kept true, and nothing
// changed, when a file is there already).
bool CopyTo(int from, uint64_t size, const std::string& target, Existing existing);

}  // namespace plat::files

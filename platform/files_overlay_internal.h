#pragma once
// The overlays, for the calls of the file layer (files_overlay.cpp).
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>

#include "platform/files.h"

namespace plat::files {

// Whether a path names a file of the game folder, which an overlay takes (a normalised path), and
// the overlay's name of it.
bool Overlaid(const std::string& norm, std::string* name);
// A path an overlay would take but for a ".." part that climbs out of the game folder.
bool ClimbsOutOfTheOverlay(const std::string& norm);
// A reader of the overlay's file `name`; null with errno ENOENT when the overlay holds none.
FILE* OpenOverlayReader(const std::string& name, uint64_t* size);
// Where the other calls find the overlay's file: a memory file by its name, a folder's by its
// path there; empty when the overlay holds none.
std::string OverlayPath(const std::string& name);
// A writer for the overlay's file `name`; `norm` is how the game names it.
FILE* OpenOverlayWriter(const std::string& name, const std::string& norm, const char* mode);
// Puts a whole file the game wrote in the overlay, telling no failure.
ReplaceResult StoreInOverlay(const std::string& name, const void* data, size_t size,
                             const std::function<bool()>& abandon, Flush flush);

}  // namespace plat::files

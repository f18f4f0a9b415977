#pragma once
// Writes one file of the game folder as the game saves its own files (plat::ReplaceFile): a new
// file of its own in the same folder renamed over the name, so that a link standing there is
// replaced and never followed, a reader never sees half a file, and two builds at once leave one
// build's whole file. Not flushed to the disk, which would only cost time: the build makes again a
// file that is missing, but takes one that a power loss left empty or short, with a fresh time,
// as made; it is made again once it is removed.
#include <cstddef>
#include <string>

// Empty when written; else why not, naming the file. A folder, a FIFO or anything else that is
// neither a file nor a link at the name is not the builder's to replace: it is left as it is.
std::string WriteDataFile(const std::string& path, const void* data, size_t size);

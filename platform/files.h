#pragma once
// Every path the game names goes through here: in a relative path '\' and '/' both separate and a
// leading ".\" is dropped (an absolute one is this system's spelling already, kept as it is), and
// a name that is missing exactly is matched case-insensitively. An overlay, when one is set,
// takes the files the game writes.
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace plat {

// What the game writes can be kept apart from the game folder it reads, as an overlay of that
// folder (as a port keeps its save path apart from its data path): every file the game writes by a
// relative path (OpenFile in a mode that writes, ReplaceFile) goes to the overlay, and a relative
// path is read there first, then in the game folder. Only the headless runner sets one; without it
// every path means what it always did.
enum class Overlay {
    None,
    Memory,  // kept in this process alone: nothing is written on disk, and it goes with the process
    Folder,  // a folder laid out as the game folder, each file written as ReplaceFile writes
};
// Set once, before the game starts; `folder` (absolute, existing) for Overlay::Folder.
void SetOverlay(Overlay kind, const std::string& folder = {});
Overlay CurrentOverlay();
// The folder of Overlay::Folder; empty otherwise.
const std::string& OverlayFolder();

// The path as this system spells it (separators and the leading "./" of a relative path only).
std::string NormalisePath(const std::string& path);
// The path of an existing file or folder, matched case-insensitively part by part when the exact
// name is missing; the normalised path when nothing matches (a file that is about to be made). A
// file of the overlay's is named as the other calls here find it there.
std::string ResolvePath(const std::string& path);
// Opens the regular file at exactly this path to read it, never blocking: a folder, a FIFO, a
// device or anything else fails as a file that cannot be opened (errno EISDIR or EINVAL). *size,
// when asked for, is the size of the file that was opened. A file of the overlay's is read there.
FILE* OpenRegularFile(const std::string& path, uint64_t* size = nullptr);
// fopen on the resolved path, of a regular file only and never blocking (above), whatever the mode:
// a writer must not wait for good on a FIFO any more than a reader. With an overlay, a writer
// starts from what a reader would see, and what it wrote is there once it is closed.
FILE* OpenFile(const std::string& path, const char* mode);
// OpenFile to read, refusing a file larger than `largest` bytes (errno EFBIG) before anything of
// it is read: a reader that takes its file whole takes no more than its kind can sensibly hold.
FILE* OpenFileWithin(const std::string& path, uint64_t largest);
// Reads the rest of an open file into *bytes, never more than largest + 1 bytes: false (errno
// EFBIG) when there was more than `largest`, as in a file that grew after its size was checked,
// and false (errno EIO) when reading failed; *bytes is empty then.
bool ReadWithin(FILE* file, uint64_t largest, std::vector<uint8_t>* bytes);
// OpenFileWithin, then ReadWithin, then closed: the whole file, or false with errno saying why.
bool ReadFileWithin(const std::string& path, uint64_t largest, std::vector<uint8_t>* bytes);
bool FileExists(const std::string& path);

enum class ReplaceResult { Replaced, NotCreated, NotWritten };
// Replaces the file at exactly this path (with an overlay, the overlay's) with `data`: written to
// path + ".tmp" (made afresh; one an interrupted save left behind is removed first), flushed to the disk,
// renamed over the old file, and the folder flushed. The new file keeps the old one's permissions. On failure
// errno says why, the old file is whole and no temporary file is left. `abandon`, when given, is asked last,
// just before the rename: true fails the save as NotWritten with errno ECANCELED.
ReplaceResult ReplaceFile(const std::string& path, const void* data, size_t size,
                          const std::function<bool()>& abandon = {});

}  // namespace plat

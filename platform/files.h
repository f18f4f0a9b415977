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
// path is read there first, then in the game folder. A relative path whose ".." parts climb out of
// the game folder is never written then (errno EACCES). Only the headless runner sets one; without
// it every path means what it always did.
enum class Overlay {
    None,
    Memory,  // kept in this process alone: nothing is written on disk, and it goes with the process
    Folder,  // a folder laid out as the game folder, each file written as ReplaceFile writes, an
             // append ("a") at the end of the file there (the game folder's copied in first, its
             // holes kept; a link at the name, symbolic or hard, replaced by a copy, never
             // appended through, and a link that leads nowhere by a new file)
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
// file of the overlay's is named as the other calls here find it there: a file of the memory
// overlay by the game's own path, which no call but these opens. So the path is for the calls of
// this header alone; a stream they open of a memory file has no descriptor (fileno is -1).
std::string ResolvePath(const std::string& path);
// Opens the regular file at exactly this path to read it, never blocking: a folder, a FIFO, a
// device or anything else fails as a file that cannot be opened (errno EISDIR or EINVAL). *size,
// when asked for, is the size of the file that was opened. A file of the overlay's is read there.
FILE* OpenRegularFile(const std::string& path, uint64_t* size = nullptr);
// fopen on the resolved path, of a regular file only and never blocking (above), whatever the mode:
// a writer must not wait for good on a FIFO any more than a reader. With an overlay, a writer
// starts from what a reader would see, and what it wrote is there once it is closed; an append
// ("a", "ab") writes only what it appends, at once, and appends from many threads all stay; what
// stands in the game folder at its name but is no regular file (a FIFO) is no file to start from. A
// writer that cannot be opened, and a write or close of one that fails, is told (FailedWrites); a
// write that fails part-way reports no more than reached the file. A writer has no descriptor
// (fileno is -1).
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
// Whether a replacement reaches the disk before it takes the name: a player's file must survive a
// power loss whole; a file its writer can make again (the data builder's) needs no flush.
enum class Flush { ToDisk, No };
// Replaces the file at exactly this path (with an overlay, the overlay's) with `data`: written to a
// new file of its own in the same folder, flushed to the disk, given the name in one step (renamed
// over the old file, or linked in where none stood), and the folder flushed. Two writers at once
// leave one writer's whole file, and neither fails for the other; nothing that stood beside the file
// is touched but what a killed writer of it left (below). The new file keeps the old one's permission
// bits, never its set-ID bits, and is never readable by more accounts than the old one was: it is
// made with no more bits than those (a file made new as open() makes one), so where the file system
// refuses to set them the save is made all the same with fewer, and that is said once on stderr. On
// failure errno says why, it is told (FailedWrites), the old file is whole and no temporary file is
// left; on success errno is as it was.
// What a writer killed before the rename leaves depends on the file system. Where it has unnamed
// files (O_TMPFILE: ext4, xfs, btrfs, tmpfs), nothing, but in the moment the unnamed file takes a name
// of its own just before the rename; where it has none (vfat, many FUSE and network file systems, or
// a process without /proc), that named file from the start. That name is ".#NAME." and six letters or
// digits, beside the file, which no person gives a file. A later save of the file, once it succeeded,
// removes such a leftover when it is a regular file, no live writer holds its lock and it was not
// modified for 15 minutes (a writer whose lock cannot be seen, through another view of the folder or
// on a file system without locks, is long done by then); a process reads a folder for them once, at
// its first save there, and looks at a young one again at its later saves. Nothing else beside the
// file is removed, whatever its name. A first save, with no file at the name yet, links the new file
// in under it directly. `abandon`, when given, is asked last, just before the rename: true fails the
// save as NotWritten with errno ECANCELED, which is no failure to tell.
ReplaceResult ReplaceFile(const std::string& path, const void* data, size_t size,
                          const std::function<bool()>& abandon = {}, Flush flush = Flush::ToDisk);

// The files whose writes through OpenFile and ReplaceFile failed in this process, once each, as
// "path: reason" with the path as the game named it (normalised) and the first reason; each was named
// on stderr ("cannot write path: reason") when it first failed.
std::vector<std::string> FailedWrites();

// Opens /dev/null on whichever of descriptors 0, 1 and 2 is closed, so that no file opened later
// takes one of their numbers and receives what is written to standard output or error. Called by
// every program before it opens anything; ends the program (status 127) where /dev/null cannot be
// opened.
void OpenStandardDescriptors();

}  // namespace plat

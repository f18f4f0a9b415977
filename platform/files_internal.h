#pragma once
// What the files of the file layer share among themselves; the rest of the program sees only
// platform/files.h.
#include <sys/stat.h>
#include <sys/types.h>

#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>

#include "platform/files.h"

namespace plat::files {

// --- paths (files_paths.cpp) ---------------------------------------------------------------------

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

// --- failures (files_failures.cpp) ---------------------------------------------------------------

// Names the file (as the game names it) and the reason (errno) on stderr and keeps them, once for
// each file; errno is kept.
void TellWriteFailed(const std::string& name);

// --- descriptors and streams (files_streams.cpp) -------------------------------------------------

// Writes all of it, going on after a short write; false with errno when the system takes no more.
// *written, when asked for, is what reached the file.
bool WriteAll(int fd, const void* data, size_t size, size_t* written = nullptr);
// open() flags for an fopen mode ("r", "wb", "a+", ...).
int OpenFlags(const char* mode);
// A descriptor of the regular file at the path. Non-blocking, so a FIFO opens (or fails) at once
// instead of waiting for the other end; anything but a regular file is refused once it is open
// (errno EISDIR for a folder, EINVAL for anything else).
int OpenRegularDescriptor(const std::string& path, int flags, struct stat* st);
// fdopen of OpenRegularDescriptor, a plain reader.
FILE* OpenRegular(const std::string& path, const char* mode, uint64_t* size);

// A stream of our own behind a FILE, kept to fopencookie's contract: a read returns what it read, 0
// at the end, -1 on error; a write returns what reached the file, never less than 0 and never more
// than it was given, a short count being the error; a seek and the close return 0, or -1 on error.
class Stream {
public:
    virtual ~Stream() = default;
    virtual ssize_t Read(char* buffer, size_t size);
    virtual ssize_t Write(const char* buffer, size_t size);
    virtual int Seek(off64_t* offset, int whence);
    virtual int Close() { return 0; }
};
// The stream behind a FILE of this mode; null with errno when none could be made (the stream goes).
FILE* OpenStream(std::unique_ptr<Stream> stream, const char* mode);
// A stream on a descriptor (taken over, closed on failure too) that names its file, `name`, whenever
// a write or the close fails.
FILE* OpenDescriptorStream(int fd, const std::string& name, const char* mode);

// --- replacing a file (files_replace.cpp) --------------------------------------------------------

// ReplaceFile at exactly this path, telling no failure.
ReplaceResult ReplaceExactly(const std::string& path, const void* data, size_t size,
                             const std::function<bool()>& abandon, Flush flush);
// Puts a copy of the regular file `from` (open, `size` bytes; -1 for an empty file) at `target`, its
// holes left holes: over whatever stands there when `over` (a link, which is replaced, never written
// through), else only where nothing does (true, and nothing changed, when a file is there already).
bool CopyTo(int from, uint64_t size, const std::string& target, bool over);

// --- the overlays (files_overlay.cpp) ------------------------------------------------------------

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

#pragma once
// Descriptors and the streams of our own behind a FILE, for the other files of the file layer
// (files_streams.cpp).
#include <sys/stat.h>
#include <sys/types.h>

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

namespace plat::files {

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

}  // namespace plat::files

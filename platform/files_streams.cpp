// Descriptors of regular files, and the streams of our own behind a FILE.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "platform/files_failures_internal.h"
#include "platform/files_streams_internal.h"

namespace plat::files {

// A size of 0 succeeds without a call to write. On failure *written still holds the bytes that
// went out before it, which DescriptorStream::Write passes on.
bool WriteAll(int fd, const void* data, size_t size, size_t* written) {
    const auto* p = static_cast<const uint8_t*>(data);
    size_t done = 0;
    bool ok = true;
    while (done < size) {
        const ssize_t n = write(fd, p + done, size - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            // A write that returns 0 sets no errno; one is given here, as a false result promises
            // it.
            if (n == 0) errno = EIO;
            ok = false;
            break;
        }
        done += static_cast<size_t>(n);
    }
    if (written) *written = done;
    return ok;
}

// Only the first letter and a '+' anywhere count, so "rb+" and "r+b" both give O_RDWR. Any first
// letter other than 'w' or 'a' opens for reading and creates nothing.
int OpenFlags(const char* mode) {
    const bool update = std::strchr(mode, '+') != nullptr;
    switch (mode[0]) {
        case 'w':
            return (update ? O_RDWR : O_WRONLY) | O_CREAT | O_TRUNC;
        case 'a':
            return (update ? O_RDWR : O_WRONLY) | O_CREAT | O_APPEND;
        default:
            return update ? O_RDWR : O_RDONLY;
    }
}

int OpenRegularDescriptor(const std::string& path, int flags, struct stat* st) {
    const int fd = open(path.c_str(), flags | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0666);
    if (fd < 0) return -1;
    int error = 0;
    if (fstat(fd, st) != 0) {
        error = errno;
    } else if (S_ISDIR(st->st_mode)) {
        error = EISDIR;
    } else if (!S_ISREG(st->st_mode)) {
        error = EINVAL;
    }
    if (error != 0) {
        // close may change errno, so the reason is put back after it.
        close(fd);
        errno = error;
        return -1;
    }
    return fd;
}

// *size is the length at opening: 0 for a "w" mode, which has truncated the file by then, and 0 on
// failure too.
FILE* OpenRegular(const std::string& path, const char* mode, uint64_t* size) {
    if (size) *size = 0;
    struct stat st;
    const int fd = OpenRegularDescriptor(path, OpenFlags(mode), &st);
    if (fd < 0) return nullptr;
    FILE* file = fdopen(fd, mode);
    if (!file) {
        const int error = errno;
        close(fd);
        errno = error;
        return nullptr;
    }
    if (size) *size = static_cast<uint64_t>(st.st_size);
    return file;
}

ssize_t Stream::Read(char*, size_t) {
    errno = EBADF;
    return -1;
}

// Returns 0, not -1: for fopencookie a short count is what marks a failed write.
ssize_t Stream::Write(const char*, size_t) {
    errno = EBADF;
    return 0;
}

int Stream::Seek(off64_t*, int) {
    errno = ESPIPE;
    return -1;
}

// The FILE owns the stream once fopencookie has succeeded, and fclose destroys it through the last
// call below. Until then the unique_ptr does, so a failure destroys the stream on return.
FILE* OpenStream(std::unique_ptr<Stream> stream, const char* mode) {
    static const cookie_io_functions_t kCalls = {
        [](void* cookie, char* buffer, size_t size) {
            return static_cast<Stream*>(cookie)->Read(buffer, size);
        },
        // glibc takes a negative count, or one past what it gave, as that many bytes written: a
        // failed write would have it read past its buffer.
        [](void* cookie, const char* buffer, size_t size) {
            const ssize_t n = static_cast<Stream*>(cookie)->Write(buffer, size);
            return std::clamp<ssize_t>(n, 0, static_cast<ssize_t>(size));
        },
        [](void* cookie, off64_t* offset, int whence) {
            return static_cast<Stream*>(cookie)->Seek(offset, whence);
        },
        [](void* cookie) {
            const std::unique_ptr<Stream> owned(static_cast<Stream*>(cookie));
            return owned->Close();
        },
    };
    FILE* file = fopencookie(stream.get(), mode, kCalls);
    if (file) stream.release();
    return file;
}

namespace {

// A writer on a descriptor that names its file whenever a write or the close fails.
class DescriptorStream final : public Stream {
public:
    DescriptorStream(int fd, const std::string& name) : fd_(fd), name_(name) {}
    ~DescriptorStream() override {
        // Reached with an open fd_ when no FILE could be made; errno is kept so that the caller
        // sees why fopencookie failed.
        const int error = errno;
        if (fd_ >= 0) close(fd_);
        errno = error;
    }

    ssize_t Read(char* buffer, size_t size) override {
        ssize_t n;
        do n = read(fd_, buffer, size);
        while (n < 0 && errno == EINTR);
        return n;
    }

    // If 1000 of 4096 bytes reach the file, 1000 is returned, and the short count makes the FILE's
    // write fail.
    ssize_t Write(const char* buffer, size_t size) override {
        size_t written = 0;
        if (WriteAll(fd_, buffer, size, &written)) return static_cast<ssize_t>(size);
        TellWriteFailed(name_);
        return static_cast<ssize_t>(written);
    }

    // fopencookie wants the new position, counted from the start of the file, back in *offset.
    int Seek(off64_t* offset, int whence) override {
        const off64_t at = lseek64(fd_, *offset, whence);
        if (at < 0) return -1;
        *offset = at;
        return 0;
    }

    int Close() override {
        const int fd = fd_;
        // Cleared before the close, so the destructor that follows cannot close the number again,
        // which by then may belong to another file.
        fd_ = -1;
        if (close(fd) == 0) return 0;
        TellWriteFailed(name_);
        return -1;
    }

private:
    int fd_;
    std::string name_;
};

}  // namespace

FILE* OpenDescriptorStream(int fd, const std::string& name, const char* mode) {
    return OpenStream(std::make_unique<DescriptorStream>(fd, name), mode);
}

}  // namespace plat::files

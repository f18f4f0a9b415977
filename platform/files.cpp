// The file layer's calls: each path the game names goes to its overlay, when one takes it, or to the
// disk.
#include "platform/files.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>

#include "platform/files_failures_internal.h"
#include "platform/files_overlay_internal.h"
#include "platform/files_paths_internal.h"
#include "platform/files_replace_internal.h"
#include "platform/files_streams_internal.h"

namespace plat {

namespace {

// A file to read where a reader of the game finds it: the overlay's, else the game folder's (matched
// in any case when `resolve`, else at exactly this path).
FILE* OpenToRead(const std::string& path, bool resolve, uint64_t* size) {
    const std::string norm = NormalisePath(path);
    std::string name;
    if (files::Overlaid(norm, &name)) {
        FILE* file = files::OpenOverlayReader(name, size);
        if (file || errno != ENOENT) return file;
    }
    return files::OpenRegular(resolve ? files::ResolveUnder("", norm) : path, "rb", size);
}

}  // namespace

std::string ResolvePath(const std::string& path) {
    const std::string norm = NormalisePath(path);
    std::string name;
    // The other calls here look in the overlay first: the game's own path finds it there.
    if (files::Overlaid(norm, &name)) {
        if (std::string held = files::OverlayPath(name); !held.empty()) return held;
    }
    return files::ResolveUnder("", norm);
}

FILE* OpenRegularFile(const std::string& path, uint64_t* size) {
    return OpenToRead(path, /*resolve=*/false, size);
}

FILE* OpenFile(const std::string& path, const char* mode) {
    const char* m = mode && *mode ? mode : "r";
    const bool writes = m[0] == 'w' || m[0] == 'a' || std::strchr(m, '+') != nullptr;
    if (!writes) return OpenToRead(path, /*resolve=*/true, nullptr);
    const std::string norm = NormalisePath(path);
    std::string name;
    FILE* file = nullptr;
    if (files::Overlaid(norm, &name)) {
        file = files::OpenOverlayWriter(name, norm, m);
    } else if (files::ClimbsOutOfTheOverlay(norm)) {
        errno = EACCES;
    } else {
        struct stat st;
        const int fd = files::OpenRegularDescriptor(files::ResolveUnder("", norm), files::OpenFlags(m), &st);
        if (fd >= 0) file = files::OpenDescriptorStream(fd, norm, m);
    }
    if (!file) files::TellWriteFailed(norm);
    return file;
}

FILE* OpenFileWithin(const std::string& path, uint64_t largest) {
    uint64_t size = 0;
    FILE* file = OpenToRead(path, /*resolve=*/true, &size);
    if (file && size > largest) {
        std::fclose(file);
        errno = EFBIG;
        return nullptr;
    }
    return file;
}

bool ReadWithin(FILE* file, uint64_t largest, std::vector<uint8_t>* bytes) {
    bytes->clear();
    uint8_t block[16384];
    for (;;) {
        // One byte past the bound is enough to tell a larger file.
        const uint64_t left = largest - bytes->size();
        const size_t want = left < sizeof block ? static_cast<size_t>(left) + 1 : sizeof block;
        const size_t n = std::fread(block, 1, want, file);
        bytes->insert(bytes->end(), block, block + n);
        if (bytes->size() > largest) {
            bytes->clear();
            errno = EFBIG;
            return false;
        }
        if (n < want) break;
    }
    if (std::ferror(file)) {
        bytes->clear();
        errno = EIO;
        return false;
    }
    return true;
}

bool ReadFileWithin(const std::string& path, uint64_t largest, std::vector<uint8_t>* bytes) {
    bytes->clear();
    FILE* file = OpenFileWithin(path, largest);
    if (!file) return false;
    const bool read = ReadWithin(file, largest, bytes);
    const int error = errno;
    std::fclose(file);
    errno = error;
    return read;
}

bool FileExists(const std::string& path) {
    const std::string norm = NormalisePath(path);
    std::string name;
    if (files::Overlaid(norm, &name) && !files::OverlayPath(name).empty()) return true;
    return files::Exists(files::ResolveUnder("", norm));
}

ReplaceResult ReplaceFile(const std::string& path, const void* data, size_t size,
                          const std::function<bool()>& abandon, Flush flush) {
    const int error = errno;
    const std::string norm = NormalisePath(path);
    std::string name;
    ReplaceResult result;
    if (files::Overlaid(norm, &name)) {
        result = files::StoreInOverlay(name, data, size, abandon, flush);
    } else if (files::ClimbsOutOfTheOverlay(norm)) {
        errno = EACCES;
        result = ReplaceResult::NotCreated;
    } else {
        result = files::ReplaceExactly(path, data, size, abandon, flush);
    }
    // A save its caller abandoned has not failed.
    if (result != ReplaceResult::Replaced && errno != ECANCELED) files::TellWriteFailed(norm);
    // What the steps of a save that succeeded met on the way (a name that stood) is no news.
    if (result == ReplaceResult::Replaced) errno = error;
    return result;
}

}  // namespace plat

#include "platform/files.h"

#include <dirent.h>
#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <limits>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

namespace plat {

namespace {

bool Exists(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0;
}

// The folder a path's last part lives in.
std::string FolderOf(const std::string& path) {
    size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

bool WriteAll(int fd, const void* data, size_t size) {
    const auto* p = static_cast<const uint8_t*>(data);
    while (size > 0) {
        ssize_t n = write(fd, p, size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        p += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

// A new file, never one that stood at the name before: a leftover of an interrupted save goes
// first, and a link planted there is never followed.
int CreateFresh(const std::string& path, mode_t mode) {
    for (int attempt = 0; attempt < 2; ++attempt) {
        int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
        if (fd >= 0 || errno != EEXIST || attempt > 0) return fd;
        if (unlink(path.c_str()) != 0) return -1;
    }
    return -1;
}

}  // namespace

std::string NormalisePath(const std::string& path) {
    // An absolute path is this system's spelling already: a '\' in it is part of a name.
    const bool absolute = !path.empty() && path[0] == '/';
    std::string out;
    out.reserve(path.size());
    size_t i = 0;
    // A path that starts with '\' names the game's own drive root, which here is the game folder.
    bool rootOfDrive = !path.empty() && path[0] == '\\';
    if (rootOfDrive) {
        while (i < path.size() && (path[i] == '\\' || path[i] == '/')) ++i;
    }
    for (; i < path.size(); ++i) {
        char c = path[i] == '\\' && !absolute ? '/' : path[i];
        if (c == '/' && !out.empty() && out.back() == '/') continue;
        out += c;
    }
    while (out.size() >= 2 && out[0] == '.' && out[1] == '/') out.erase(0, 2);
    return out;
}

namespace {

// `relative` under `base` ("" for the working folder).
std::string Under(const std::string& base, const std::string& relative) {
    return base.empty() ? relative : base + "/" + relative;
}

// ResolvePath in one folder alone: `norm` under `base`, as a path relative to it.
std::string ResolveUnder(const std::string& base, const std::string& norm) {
    if (norm.empty() || Exists(Under(base, norm))) return norm;
    // Walk the parts, taking the exact name where it exists, else a case-insensitive match.
    std::string built;
    size_t pos = 0;
    if (norm[0] == '/') {
        built = "/";
        pos = 1;
    }
    while (pos <= norm.size()) {
        size_t next = norm.find('/', pos);
        if (next == std::string::npos) next = norm.size();
        std::string part = norm.substr(pos, next - pos);
        pos = next + 1;
        if (part.empty()) continue;
        std::string candidate =
            built.empty() ? part : (built.back() == '/' ? built + part : built + "/" + part);
        if (!Exists(Under(base, candidate)) && part != "." && part != "..") {
            std::string folder = built.empty() ? "." : built;
            if (DIR* dir = opendir(Under(base, folder).c_str())) {
                while (dirent* entry = readdir(dir)) {
                    if (strcasecmp(entry->d_name, part.c_str()) == 0) {
                        candidate = built.empty() ? entry->d_name
                                                  : (built.back() == '/' ? built + entry->d_name
                                                                         : built + "/" + entry->d_name);
                        break;
                    }
                }
                closedir(dir);
            }
        }
        built = candidate;
        if (!Exists(Under(base, built))) return norm;
    }
    return built;
}

// --- the overlay ---------------------------------------------------------------------------------

using Bytes = std::shared_ptr<const std::vector<uint8_t>>;

// Set once before the game starts; the files of a memory overlay are read on the music thread too,
// so they are looked up and replaced under the lock, and a reader keeps the bytes it opened.
Overlay g_overlay = Overlay::None;
std::string g_overlayFolder;
std::mutex g_memoryMutex;
std::map<std::string, Bytes> g_memoryFiles;  // by the game's path, normalised, in lower case

std::string MemoryKey(const std::string& norm) {
    std::string key = norm;
    for (char& c : key) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return key;
}

Bytes MemoryFile(const std::string& norm) {
    std::lock_guard lock(g_memoryMutex);
    const auto found = g_memoryFiles.find(MemoryKey(norm));
    return found == g_memoryFiles.end() ? nullptr : found->second;
}

// Whether a path names a file of the game folder, which an overlay takes (a normalised path).
bool Overlaid(const std::string& norm) {
    return g_overlay != Overlay::None && !norm.empty() && norm[0] != '/';
}

// Where the overlay's folder holds this file (absolute); empty when it does not.
std::string InOverlayFolder(const std::string& norm) {
    if (g_overlay != Overlay::Folder) return {};
    const std::string resolved = Under(g_overlayFolder, ResolveUnder(g_overlayFolder, norm));
    return Exists(resolved) ? resolved : std::string();
}

// Where a file the game writes goes in the overlay's folder: the file it holds under any case, else
// the game's name in the folder it holds under any case; the folders it lacks are made.
std::string OverlayFolderTarget(const std::string& norm) {
    if (std::string held = InOverlayFolder(norm); !held.empty()) return held;
    const size_t slash = norm.find_last_of('/');
    if (slash == std::string::npos) return Under(g_overlayFolder, norm);
    std::string folder = ResolveUnder(g_overlayFolder, norm.substr(0, slash));
    for (size_t at = folder.find('/');; at = folder.find('/', at + 1)) {
        mkdir(Under(g_overlayFolder, folder.substr(0, at)).c_str(), 0777);
        if (at == std::string::npos) break;
    }
    return Under(g_overlayFolder, folder + norm.substr(slash));
}

// ReplaceFile at exactly this path.
ReplaceResult ReplaceExactly(const std::string& path, const void* data, size_t size,
                             const std::function<bool()>& abandon) {
    const std::string temporary = path + ".tmp";
    struct stat old;
    const bool hadOld = stat(path.c_str(), &old) == 0;
    int fd = CreateFresh(temporary, 0666);
    if (fd < 0) return ReplaceResult::NotCreated;
    bool ok = (!hadOld || fchmod(fd, old.st_mode & 07777) == 0) && WriteAll(fd, data, size);
    // On the disk before the rename, so a power loss cannot leave an empty file in its place.
    ok = fsync(fd) == 0 && ok;
    ok = close(fd) == 0 && ok;
    // The flush can take long; a caller told to stop meanwhile keeps the old file.
    if (ok && abandon && abandon()) {
        ok = false;
        errno = ECANCELED;
    }
    if (!ok || rename(temporary.c_str(), path.c_str()) != 0) {
        int error = errno;
        unlink(temporary.c_str());
        errno = error;
        return ReplaceResult::NotWritten;
    }
    // The rename itself reaches the disk with the folder; a folder that cannot be flushed still
    // holds the whole new file.
    int folder = open(FolderOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder >= 0) {
        fsync(folder);
        close(folder);
    }
    return ReplaceResult::Replaced;
}

// Puts a whole file the game wrote in the overlay.
ReplaceResult StoreInOverlay(const std::string& norm, const void* data, size_t size,
                             const std::function<bool()>& abandon) {
    if (g_overlay == Overlay::Folder) return ReplaceExactly(OverlayFolderTarget(norm), data, size, abandon);
    const auto* p = static_cast<const uint8_t*>(data);
    Bytes bytes = std::make_shared<const std::vector<uint8_t>>(p, p + size);
    if (abandon && abandon()) {
        errno = ECANCELED;
        return ReplaceResult::NotWritten;
    }
    std::lock_guard lock(g_memoryMutex);
    g_memoryFiles[MemoryKey(norm)] = std::move(bytes);
    return ReplaceResult::Replaced;
}

// A stream over a file of the memory overlay or one being written for the overlay.
struct OverlayStream {
    std::string norm;  // the game's path, for a writer; empty for a reader
    std::vector<uint8_t> bytes;
    size_t at = 0;
    bool append = false;
};

ssize_t StreamRead(void* cookie, char* buffer, size_t size) {
    auto* s = static_cast<OverlayStream*>(cookie);
    const size_t n = s->at < s->bytes.size() ? std::min(size, s->bytes.size() - s->at) : 0;
    std::memcpy(buffer, s->bytes.data() + s->at, n);
    s->at += n;
    return static_cast<ssize_t>(n);
}

ssize_t StreamWrite(void* cookie, const char* buffer, size_t size) {
    auto* s = static_cast<OverlayStream*>(cookie);
    if (s->append) s->at = s->bytes.size();
    if (s->bytes.size() < s->at + size) s->bytes.resize(s->at + size);
    std::memcpy(s->bytes.data() + s->at, buffer, size);
    s->at += size;
    return static_cast<ssize_t>(size);
}

int StreamSeek(void* cookie, off64_t* offset, int whence) {
    auto* s = static_cast<OverlayStream*>(cookie);
    const off64_t from = whence == SEEK_SET   ? 0
                         : whence == SEEK_CUR ? static_cast<off64_t>(s->at)
                                              : static_cast<off64_t>(s->bytes.size());
    if (*offset < -from) {
        errno = EINVAL;
        return -1;
    }
    s->at = static_cast<size_t>(from + *offset);
    *offset = static_cast<off64_t>(s->at);
    return 0;
}

// A writer's file reaches the overlay whole when it is closed, as a save does.
int StreamClose(void* cookie) {
    std::unique_ptr<OverlayStream> s(static_cast<OverlayStream*>(cookie));
    if (s->norm.empty()) return 0;
    return StoreInOverlay(s->norm, s->bytes.data(), s->bytes.size(), {}) == ReplaceResult::Replaced ? 0 : -1;
}

FILE* OpenStream(std::unique_ptr<OverlayStream> stream, const char* mode) {
    FILE* file = fopencookie(stream.get(), mode, {StreamRead, StreamWrite, StreamSeek, StreamClose});
    if (file) stream.release();
    return file;
}

// open() flags for an fopen mode ("r", "wb", "a+", ...).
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

// Non-blocking, so a FIFO opens (or fails) at once instead of waiting for the other end; anything
// but a regular file is refused once it is open.
FILE* OpenRegular(const std::string& path, const char* mode, uint64_t* size) {
    if (size) *size = 0;
    int fd = open(path.c_str(), OpenFlags(mode) | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0666);
    if (fd < 0) return nullptr;
    struct stat st;
    int error = 0;
    if (fstat(fd, &st) != 0) {
        error = errno;
    } else if (S_ISDIR(st.st_mode)) {
        error = EISDIR;
    } else if (!S_ISREG(st.st_mode)) {
        error = EINVAL;
    }
    if (error != 0) {
        close(fd);
        errno = error;
        return nullptr;
    }
    FILE* file = fdopen(fd, mode);
    if (!file) {
        error = errno;
        close(fd);
        errno = error;
        return nullptr;
    }
    if (size) *size = static_cast<uint64_t>(st.st_size);
    return file;
}

// A file to read where a reader of the game finds it: the overlay's, else the game folder's (matched
// in any case when `resolve`, else at exactly this path).
FILE* OpenToRead(const std::string& path, bool resolve, uint64_t* size) {
    const std::string norm = NormalisePath(path);
    if (Overlaid(norm)) {
        if (Bytes bytes = MemoryFile(norm)) {
            auto stream = std::make_unique<OverlayStream>();
            stream->bytes = *bytes;
            if (size) *size = stream->bytes.size();
            return OpenStream(std::move(stream), "rb");
        }
        if (std::string held = InOverlayFolder(norm); !held.empty()) return OpenRegular(held, "rb", size);
    }
    return OpenRegular(resolve ? ResolveUnder("", norm) : path, "rb", size);
}

// A writer for the overlay, starting from what a reader sees where the mode keeps it ("a", "r+").
FILE* OpenOverlayWriter(const std::string& norm, const char* mode) {
    auto stream = std::make_unique<OverlayStream>();
    stream->norm = norm;
    stream->append = mode[0] == 'a';
    if (mode[0] != 'w') {
        FILE* old = OpenToRead(norm, /*resolve=*/true, nullptr);
        if (!old && (mode[0] == 'r' || errno != ENOENT)) return nullptr;
        const bool read = !old || ReadWithin(old, std::numeric_limits<uint64_t>::max() - 1, &stream->bytes);
        if (old) std::fclose(old);
        if (!read) {
            errno = EIO;
            return nullptr;
        }
    }
    return OpenStream(std::move(stream), mode);
}

}  // namespace

void SetOverlay(Overlay kind, const std::string& folder) {
    g_overlay = kind;
    g_overlayFolder = kind == Overlay::Folder ? folder : std::string();
    std::lock_guard lock(g_memoryMutex);
    g_memoryFiles.clear();
}

Overlay CurrentOverlay() {
    return g_overlay;
}

const std::string& OverlayFolder() {
    return g_overlayFolder;
}

std::string ResolvePath(const std::string& path) {
    const std::string norm = NormalisePath(path);
    if (Overlaid(norm)) {
        // The other calls here look in the overlay first: the game's own path finds it there.
        if (MemoryFile(norm)) return norm;
        if (std::string held = InOverlayFolder(norm); !held.empty()) return held;
    }
    return ResolveUnder("", norm);
}

FILE* OpenRegularFile(const std::string& path, uint64_t* size) {
    return OpenToRead(path, /*resolve=*/false, size);
}

FILE* OpenFile(const std::string& path, const char* mode) {
    const char* m = mode && *mode ? mode : "r";
    const bool writes = m[0] == 'w' || m[0] == 'a' || std::strchr(m, '+') != nullptr;
    if (!writes) return OpenToRead(path, /*resolve=*/true, nullptr);
    const std::string norm = NormalisePath(path);
    if (Overlaid(norm)) return OpenOverlayWriter(norm, m);
    return OpenRegular(ResolveUnder("", norm), m, nullptr);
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
    if (Overlaid(norm) && (MemoryFile(norm) || !InOverlayFolder(norm).empty())) return true;
    return Exists(ResolveUnder("", norm));
}

ReplaceResult ReplaceFile(const std::string& path, const void* data, size_t size,
                          const std::function<bool()>& abandon) {
    const std::string norm = NormalisePath(path);
    if (Overlaid(norm)) return StoreInOverlay(norm, data, size, abandon);
    return ReplaceExactly(path, data, size, abandon);
}

}  // namespace plat

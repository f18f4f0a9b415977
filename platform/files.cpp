#include "platform/files.h"

#include <dirent.h>
#include <fcntl.h>
#include <strings.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <ctime>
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

// Every failed write the game made, as "path: reason", for a runner to tell.
std::mutex g_failuresMutex;
std::vector<std::string> g_failures;

// Names the file and the reason (errno) on stderr and keeps them; errno is kept.
void TellWriteFailed(const std::string& path) {
    const int error = errno;
    const std::string line = path + ": " + std::strerror(error);
    std::fprintf(stderr, "cannot write %s\n", line.c_str());
    {
        std::lock_guard lock(g_failuresMutex);
        g_failures.push_back(line);
    }
    errno = error;
}

// A name beside `path` ending in random letters. It is taken with O_EXCL or linkat, which fail on a
// name that exists, so a file of the user's that happens to have it is never touched.
std::string TemporaryName(const std::string& path) {
    static const char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    uint8_t random[8] = {};
    if (getrandom(random, sizeof random, 0) != sizeof random) {
        static std::atomic<uint64_t> counter{0};
        const uint64_t n = ++counter ^ static_cast<uint64_t>(time(nullptr));
        std::memcpy(random, &n, sizeof random);
    }
    std::string name = path + ".";
    for (const uint8_t r : random) name += kLetters[r % (sizeof kLetters - 1)];
    return name;
}

// Cleared once an unnamed file could not be linked in for want of /proc (a bare chroot): from then
// on every temporary is named.
std::atomic<bool> g_unnamedLinks{true};

// Where a file of a replacement is written before it takes the name: an unnamed file in the
// target's folder (O_TMPFILE), which a killed writer leaves nowhere; where the file system has
// none, a new file of a name of its own (*named), never one that stood there before.
int CreateTemporary(const std::string& path, std::string* named) {
    named->clear();
    int fd = g_unnamedLinks ? open(FolderOf(path).c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666) : -1;
    if (fd >= 0 || (g_unnamedLinks && errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL)) return fd;
    for (int attempt = 0; attempt < 100; ++attempt) {
        *named = TemporaryName(path);
        fd = open(named->c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (fd >= 0 || errno != EEXIST) break;
    }
    if (fd < 0) named->clear();
    return fd;
}

// Gives the unnamed file fd the name `target`, which must be free. Through /proc, as an ordinary
// account can; false with errno when there is no /proc, nor the right to link by descriptor.
bool LinkUnnamed(int fd, const std::string& target) {
    const std::string self = "/proc/self/fd/" + std::to_string(fd);
    return linkat(AT_FDCWD, self.c_str(), AT_FDCWD, target.c_str(), AT_SYMLINK_FOLLOW) == 0 ||
           (errno == ENOENT && linkat(fd, "", AT_FDCWD, target.c_str(), AT_EMPTY_PATH) == 0);
}

// Gives an unnamed file a name of its own beside `path` (*named).
bool LinkTemporary(int fd, const std::string& path, std::string* named) {
    for (int attempt = 0; attempt < 100; ++attempt) {
        *named = TemporaryName(path);
        if (LinkUnnamed(fd, *named)) return true;
        if (errno == ENOENT && access("/proc/self/fd", F_OK) != 0) g_unnamedLinks = false;
        if (errno != EEXIST) break;
    }
    named->clear();
    return false;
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

// ReplaceFile at exactly this path.
ReplaceResult ReplaceExactly(const std::string& path, const void* data, size_t size,
                             const std::function<bool()>& abandon, Flush flush) {
    struct stat old;
    const bool hadOld = stat(path.c_str(), &old) == 0;
    std::string named;
    const int fd = CreateTemporary(path, &named);
    if (fd < 0) return ReplaceResult::NotCreated;
    bool ok = (!hadOld || fchmod(fd, old.st_mode & 07777) == 0) && WriteAll(fd, data, size);
    // On the disk before the rename, so a power loss cannot leave an empty file in its place.
    if (flush == Flush::ToDisk) ok = ok && fsync(fd) == 0;
    // The flush can take long; a caller told to stop meanwhile keeps the old file.
    if (ok && abandon && abandon()) {
        ok = false;
        errno = ECANCELED;
    }
    // An unnamed file has a name of its own only from here to the rename: no call links a file
    // over another.
    if (ok && named.empty()) ok = LinkTemporary(fd, path, &named);
    ok = close(fd) == 0 && ok;
    if (!ok && !g_unnamedLinks && named.empty()) return ReplaceExactly(path, data, size, abandon, flush);
    if (!ok || rename(named.c_str(), path.c_str()) != 0) {
        const int error = errno;
        if (!named.empty()) unlink(named.c_str());
        errno = error;
        return ReplaceResult::NotWritten;
    }
    // The rename itself reaches the disk with the folder; a folder that cannot be flushed still
    // holds the whole new file.
    if (flush == Flush::ToDisk) {
        const int folder = open(FolderOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (folder >= 0) {
            fsync(folder);
            close(folder);
        }
    }
    return ReplaceResult::Replaced;
}

// --- the overlay ---------------------------------------------------------------------------------

// A file of the game folder that the appends of a memory file follow: its first `size` bytes are the
// memory file's first. Open while anything reads it, so it is never read whole.
struct BaseFile {
    int fd = -1;
    uint64_t size = 0;
    ~BaseFile() {
        if (fd >= 0) close(fd);
    }
};

struct MemoryFile {
    std::shared_ptr<const BaseFile> base;  // none for a file the game wrote whole
    std::vector<uint8_t> bytes;            // after the base's
};

// Set once before the game starts; the files of a memory overlay are read on the music thread too,
// so they are looked up and changed under the lock, and a reader keeps a copy of what it opened.
Overlay g_overlay = Overlay::None;
std::string g_overlayFolder;
std::mutex g_memoryMutex;
std::map<std::string, MemoryFile> g_memoryFiles;  // by the game's path, folded, in lower case

std::string MemoryKey(const std::string& norm) {
    std::string key = norm;
    for (char& c : key) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return key;
}

// A copy of the memory overlay's file; false when it holds none.
bool CopyMemoryFile(const std::string& norm, MemoryFile* copy) {
    std::lock_guard lock(g_memoryMutex);
    const auto found = g_memoryFiles.find(MemoryKey(norm));
    if (found == g_memoryFiles.end()) return false;
    if (copy) *copy = found->second;
    return true;
}

bool InMemory(const std::string& norm) {
    return CopyMemoryFile(norm, nullptr);
}

// A relative path with its "." and "name/.." parts taken out; false when a ".." part climbs out
// of the folder the path is relative to.
bool Fold(const std::string& norm, std::string* folded) {
    std::vector<std::string> parts;
    for (size_t pos = 0; pos <= norm.size();) {
        size_t next = norm.find('/', pos);
        if (next == std::string::npos) next = norm.size();
        const std::string part = norm.substr(pos, next - pos);
        pos = next + 1;
        if (part.empty() || part == ".") continue;
        if (part != "..") {
            parts.push_back(part);
        } else if (parts.empty()) {
            return false;
        } else {
            parts.pop_back();
        }
    }
    folded->clear();
    for (const std::string& part : parts) *folded += (folded->empty() ? "" : "/") + part;
    return true;
}

// Whether a path names a file of the game folder, which an overlay takes (a normalised path), and
// the overlay's name of it. A path that climbs out of the game folder is no file of it.
bool Overlaid(const std::string& norm, std::string* name) {
    return g_overlay != Overlay::None && !norm.empty() && norm[0] != '/' && Fold(norm, name) &&
           !name->empty();
}

// A path an overlay would take but for a ".." part that climbs out of the game folder: never
// written, so that nothing of a run lands outside its overlay.
bool ClimbsOutOfTheOverlay(const std::string& norm) {
    std::string folded;
    return g_overlay != Overlay::None && !norm.empty() && norm[0] != '/' && !Fold(norm, &folded);
}

// Where the overlay's folder holds this file (absolute); empty when it does not.
std::string InOverlayFolder(const std::string& name) {
    if (g_overlay != Overlay::Folder) return {};
    const std::string resolved = Under(g_overlayFolder, ResolveUnder(g_overlayFolder, name));
    return Exists(resolved) ? resolved : std::string();
}

// Where a file the game writes goes in the overlay's folder: the file it holds under any case, else
// the game's name in the folder it holds under any case; the folders it lacks are made.
std::string OverlayFolderTarget(const std::string& name) {
    if (std::string held = InOverlayFolder(name); !held.empty()) return held;
    const size_t slash = name.find_last_of('/');
    if (slash == std::string::npos) return Under(g_overlayFolder, name);
    std::string folder = ResolveUnder(g_overlayFolder, name.substr(0, slash));
    for (size_t at = folder.find('/');; at = folder.find('/', at + 1)) {
        mkdir(Under(g_overlayFolder, folder.substr(0, at)).c_str(), 0777);
        if (at == std::string::npos) break;
    }
    return Under(g_overlayFolder, folder + name.substr(slash));
}

// Puts a whole file the game wrote in the overlay.
ReplaceResult StoreInOverlay(const std::string& name, const void* data, size_t size,
                             const std::function<bool()>& abandon, Flush flush) {
    if (g_overlay == Overlay::Folder)
        return ReplaceExactly(OverlayFolderTarget(name), data, size, abandon, flush);
    const auto* p = static_cast<const uint8_t*>(data);
    MemoryFile file{nullptr, std::vector<uint8_t>(p, p + size)};
    if (abandon && abandon()) {
        errno = ECANCELED;
        return ReplaceResult::NotWritten;
    }
    std::lock_guard lock(g_memoryMutex);
    g_memoryFiles[MemoryKey(name)] = std::move(file);
    return ReplaceResult::Replaced;
}

// A stream over a file of the memory overlay, one being written whole for the overlay, or one
// appending to a file of the memory overlay.
struct OverlayStream {
    enum class Kind { Reader, WholeWriter, MemoryAppender } kind = Kind::Reader;
    std::string name;  // the overlay's name, for a writer
    std::shared_ptr<const BaseFile> base;
    std::vector<uint8_t> bytes;  // after the base's
    uint64_t at = 0;
    bool append = false;
    uint64_t Size() const { return (base ? base->size : 0) + bytes.size(); }
};

ssize_t StreamRead(void* cookie, char* buffer, size_t size) {
    auto* s = static_cast<OverlayStream*>(cookie);
    const uint64_t baseSize = s->base ? s->base->size : 0;
    size_t n = 0;
    if (s->at < baseSize) {
        n = static_cast<size_t>(std::min<uint64_t>(size, baseSize - s->at));
        const ssize_t got = pread(s->base->fd, buffer, n, static_cast<off_t>(s->at));
        if (got < 0) return -1;
        // A base file that shrank since reads as the zeros it lost, so the size holds.
        std::memset(buffer + got, 0, n - static_cast<size_t>(got));
    } else if (s->at - baseSize < s->bytes.size()) {
        const size_t from = static_cast<size_t>(s->at - baseSize);
        n = std::min(size, s->bytes.size() - from);
        std::memcpy(buffer, s->bytes.data() + from, n);
    }
    s->at += n;
    return static_cast<ssize_t>(n);
}

ssize_t StreamWrite(void* cookie, const char* buffer, size_t size) {
    auto* s = static_cast<OverlayStream*>(cookie);
    if (s->kind == OverlayStream::Kind::MemoryAppender) {
        // Straight into the file under the lock, so that appends from many threads all stay.
        std::lock_guard lock(g_memoryMutex);
        std::vector<uint8_t>& bytes = g_memoryFiles[MemoryKey(s->name)].bytes;
        bytes.insert(bytes.end(), buffer, buffer + size);
        return static_cast<ssize_t>(size);
    }
    if (s->append) s->at = s->bytes.size();
    if (s->bytes.size() < s->at + size) s->bytes.resize(static_cast<size_t>(s->at + size));
    if (size > 0) std::memcpy(s->bytes.data() + s->at, buffer, size);
    s->at += size;
    return static_cast<ssize_t>(size);
}

int StreamSeek(void* cookie, off64_t* offset, int whence) {
    auto* s = static_cast<OverlayStream*>(cookie);
    const off64_t from = whence == SEEK_SET   ? 0
                         : whence == SEEK_CUR ? static_cast<off64_t>(s->at)
                                              : static_cast<off64_t>(s->Size());
    if (*offset < -from) {
        errno = EINVAL;
        return -1;
    }
    s->at = static_cast<uint64_t>(from + *offset);
    *offset = static_cast<off64_t>(s->at);
    return 0;
}

// A whole writer's file reaches the overlay when it is closed, as a save does.
int StreamClose(void* cookie) {
    std::unique_ptr<OverlayStream> s(static_cast<OverlayStream*>(cookie));
    if (s->kind != OverlayStream::Kind::WholeWriter) return 0;
    if (StoreInOverlay(s->name, s->bytes.data(), s->bytes.size(), {}, Flush::ToDisk) ==
        ReplaceResult::Replaced)
        return 0;
    TellWriteFailed(s->name);
    return -1;
}

FILE* OpenStream(std::unique_ptr<OverlayStream> stream, const char* mode) {
    FILE* file = fopencookie(stream.get(), mode, {StreamRead, StreamWrite, StreamSeek, StreamClose});
    if (file) stream.release();
    return file;
}

// A writer on a descriptor that names its file whenever a write or the close fails.
struct DescriptorStream {
    int fd;
    std::string path;
};

ssize_t DescriptorRead(void* cookie, char* buffer, size_t size) {
    const auto* s = static_cast<DescriptorStream*>(cookie);
    ssize_t n;
    do n = read(s->fd, buffer, size);
    while (n < 0 && errno == EINTR);
    return n;
}

ssize_t DescriptorWrite(void* cookie, const char* buffer, size_t size) {
    const auto* s = static_cast<DescriptorStream*>(cookie);
    if (WriteAll(s->fd, buffer, size)) return static_cast<ssize_t>(size);
    if (errno == 0) errno = EIO;
    TellWriteFailed(s->path);
    return -1;
}

int DescriptorSeek(void* cookie, off64_t* offset, int whence) {
    const auto* s = static_cast<DescriptorStream*>(cookie);
    const off64_t at = lseek64(s->fd, *offset, whence);
    if (at < 0) return -1;
    *offset = at;
    return 0;
}

int DescriptorClose(void* cookie) {
    std::unique_ptr<DescriptorStream> s(static_cast<DescriptorStream*>(cookie));
    if (close(s->fd) == 0) return 0;
    TellWriteFailed(s->path);
    return -1;
}

FILE* OpenDescriptorStream(int fd, const std::string& path, const char* mode) {
    auto stream = std::make_unique<DescriptorStream>(DescriptorStream{fd, path});
    FILE* file =
        fopencookie(stream.get(), mode, {DescriptorRead, DescriptorWrite, DescriptorSeek, DescriptorClose});
    if (!file) {
        const int error = errno;
        close(fd);
        errno = error;
        return nullptr;
    }
    stream.release();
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

// A descriptor of the regular file at the path. Non-blocking, so a FIFO opens (or fails) at once
// instead of waiting for the other end; anything but a regular file is refused once it is open.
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
        close(fd);
        errno = error;
        return -1;
    }
    return fd;
}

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

// A file to read where a reader of the game finds it: the overlay's, else the game folder's (matched
// in any case when `resolve`, else at exactly this path).
FILE* OpenToRead(const std::string& path, bool resolve, uint64_t* size) {
    const std::string norm = NormalisePath(path);
    std::string name;
    if (Overlaid(norm, &name)) {
        MemoryFile memory;
        if (CopyMemoryFile(name, &memory)) {
            auto stream = std::make_unique<OverlayStream>();
            stream->base = std::move(memory.base);
            stream->bytes = std::move(memory.bytes);
            if (size) *size = stream->Size();
            return OpenStream(std::move(stream), "rb");
        }
        if (std::string held = InOverlayFolder(name); !held.empty()) return OpenRegular(held, "rb", size);
    }
    return OpenRegular(resolve ? ResolveUnder("", norm) : path, "rb", size);
}

// Copies the regular file `from` (open) into `to`, its holes left holes: what it costs is what the
// file holds, not its length.
bool CopyKeepingHoles(int from, int to, uint64_t size) {
    std::vector<char> block(65536);
    for (off_t at = 0; static_cast<uint64_t>(at) < size;) {
        off_t data = lseek(from, at, SEEK_DATA);
        if (data < 0 && errno == ENXIO) break;  // holes to the end
        if (data < 0) data = at;                // a file system that tells no holes
        off_t hole = lseek(from, data, SEEK_HOLE);
        if (hole < 0) hole = static_cast<off_t>(size);
        for (at = data; at < hole;) {
            const ssize_t n = pread(from, block.data(), std::min<size_t>(block.size(), hole - at), at);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) {
                if (n == 0) errno = EIO;
                return false;
            }
            if (lseek(to, at, SEEK_SET) < 0 || !WriteAll(to, block.data(), static_cast<size_t>(n)))
                return false;
            at += n;
        }
    }
    return ftruncate(to, static_cast<off_t>(size)) == 0;
}

// Gives the new file `fd` (named `named`, or unnamed when that is empty) the name `target` unless a
// file stands there already; the name of its own goes.
bool LinkInUnlessThere(int fd, const std::string& named, const std::string& target) {
    bool linked;
    if (named.empty()) {
        linked = LinkUnnamed(fd, target);
    } else {
        linked = link(named.c_str(), target.c_str()) == 0;
        const int error = errno;
        unlink(named.c_str());
        errno = error;
    }
    return linked || errno == EEXIST;
}

// An appender in the overlay's folder, writing at the end of the file there; a file of the game
// folder is copied in first, holes kept. Null with errno ELOOP when a link stands at the name (it
// is replaced, as a save replaces it, never written through).
FILE* OpenFolderAppender(const std::string& name, const char* mode) {
    const std::string target = OverlayFolderTarget(name);
    struct stat st;
    if (lstat(target.c_str(), &st) != 0) {
        const int from = OpenRegularDescriptor(ResolveUnder("", name), O_RDONLY, &st);
        if (from < 0 && errno != ENOENT) return nullptr;
        if (from >= 0) {
            std::string named;
            const int to = CreateTemporary(target, &named);
            bool ok = to >= 0 && CopyKeepingHoles(from, to, static_cast<uint64_t>(st.st_size)) &&
                      LinkInUnlessThere(to, named, target);
            const int error = errno;
            if (to >= 0) close(to);
            if (!ok && !named.empty()) unlink(named.c_str());
            close(from);
            errno = error;
            if (!ok) return nullptr;
        }
    }
    const int fd = OpenRegularDescriptor(target, OpenFlags(mode) | O_NOFOLLOW, &st);
    if (fd < 0) return nullptr;
    return OpenDescriptorStream(fd, name, mode);
}

// An appender of the memory overlay: the file of the game folder stays where it is, read through
// for what was there before.
FILE* OpenMemoryAppender(const std::string& name, const char* mode) {
    if (!InMemory(name)) {
        auto base = std::make_shared<BaseFile>();
        struct stat st;
        base->fd = OpenRegularDescriptor(ResolveUnder("", name), O_RDONLY, &st);
        if (base->fd < 0 && errno != ENOENT) return nullptr;
        base->size = base->fd < 0 ? 0 : static_cast<uint64_t>(st.st_size);
        std::lock_guard lock(g_memoryMutex);
        // Another thread's appender may have made it meanwhile: its file stands.
        g_memoryFiles.try_emplace(MemoryKey(name), MemoryFile{base->fd < 0 ? nullptr : std::move(base), {}});
    }
    auto stream = std::make_unique<OverlayStream>();
    stream->kind = OverlayStream::Kind::MemoryAppender;
    stream->name = name;
    return OpenStream(std::move(stream), mode);
}

// A writer for the overlay. An append ("a", "ab") writes only what it appends; any other writer
// starts from what a reader sees where the mode keeps it ("r+", "a+") and is stored whole.
FILE* OpenOverlayWriter(const std::string& name, const char* mode) {
    const bool appendOnly = mode[0] == 'a' && std::strchr(mode, '+') == nullptr;
    if (appendOnly && g_overlay == Overlay::Memory) return OpenMemoryAppender(name, mode);
    if (appendOnly) {
        if (FILE* file = OpenFolderAppender(name, mode)) return file;
        if (errno != ELOOP) return nullptr;
    }
    auto stream = std::make_unique<OverlayStream>();
    stream->kind = OverlayStream::Kind::WholeWriter;
    stream->name = name;
    stream->append = mode[0] == 'a';
    if (mode[0] != 'w') {
        FILE* old = OpenToRead(name, /*resolve=*/true, nullptr);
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
    std::string name;
    if (Overlaid(norm, &name)) {
        // The other calls here look in the overlay first: the game's own path finds it there.
        if (InMemory(name)) return name;
        if (std::string held = InOverlayFolder(name); !held.empty()) return held;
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
    std::string name;
    FILE* file = nullptr;
    if (Overlaid(norm, &name)) {
        file = OpenOverlayWriter(name, m);
    } else if (ClimbsOutOfTheOverlay(norm)) {
        errno = EACCES;
    } else {
        struct stat st;
        const std::string resolved = ResolveUnder("", norm);
        const int fd = OpenRegularDescriptor(resolved, OpenFlags(m), &st);
        if (fd >= 0) file = OpenDescriptorStream(fd, resolved, m);
    }
    if (!file) TellWriteFailed(norm);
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
    if (Overlaid(norm, &name) && (InMemory(name) || !InOverlayFolder(name).empty())) return true;
    return Exists(ResolveUnder("", norm));
}

ReplaceResult ReplaceFile(const std::string& path, const void* data, size_t size,
                          const std::function<bool()>& abandon, Flush flush) {
    const std::string norm = NormalisePath(path);
    std::string name;
    ReplaceResult result;
    if (Overlaid(norm, &name)) {
        result = StoreInOverlay(name, data, size, abandon, flush);
    } else if (ClimbsOutOfTheOverlay(norm)) {
        errno = EACCES;
        result = ReplaceResult::NotCreated;
    } else {
        result = ReplaceExactly(path, data, size, abandon, flush);
    }
    // A save its caller abandoned has not failed.
    if (result != ReplaceResult::Replaced && errno != ECANCELED) TellWriteFailed(path);
    return result;
}

std::vector<std::string> FailedWrites() {
    std::lock_guard lock(g_failuresMutex);
    return g_failures;
}

}  // namespace plat

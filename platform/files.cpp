#include "platform/files.h"

#include <dirent.h>
#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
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

// The save folder and the files it takes (their game paths normalised), set once before the game
// starts (and read on the music thread too, which only reads).
std::string g_saveFolder;
std::vector<SavedFile> g_savedFiles;

enum class Use { Read, Write };

// Where a file of the save folder's is, for this use; empty for any other path.
std::string SavedPathOf(const std::string& normalised, Use use) {
    if (g_saveFolder.empty() || normalised.empty() || normalised[0] == '/') return {};
    for (const SavedFile& file : g_savedFiles) {
        if (strcasecmp(normalised.c_str(), file.path.c_str()) != 0) continue;
        std::string saved = g_saveFolder + "/" + file.name;
        if (use == Use::Read && file.readUntilWritten && !Exists(saved)) return {};
        return saved;
    }
    return {};
}

}  // namespace

void SetSaveFolder(const std::string& folder, const std::vector<SavedFile>& files) {
    g_saveFolder = folder;
    g_savedFiles.clear();
    if (folder.empty()) return;
    // Kept as a path the game names is compared: normalised.
    for (SavedFile file : files) {
        file.path = NormalisePath(file.path);
        g_savedFiles.push_back(file);
    }
}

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

// ResolvePath in the game folder alone.
std::string ResolveInGameFolder(const std::string& norm) {
    if (norm.empty() || Exists(norm)) return norm;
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
        if (!Exists(candidate) && part != "." && part != "..") {
            std::string folder = built.empty() ? "." : built;
            if (DIR* dir = opendir(folder.c_str())) {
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
        if (!Exists(built)) return norm;
    }
    return built;
}

}  // namespace

std::string ResolvePath(const std::string& path) {
    const std::string norm = NormalisePath(path);
    if (std::string saved = SavedPathOf(norm, Use::Read); !saved.empty()) return saved;
    return ResolveInGameFolder(norm);
}

namespace {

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

}  // namespace

FILE* OpenRegularFile(const std::string& path, uint64_t* size) {
    const std::string saved = SavedPathOf(NormalisePath(path), Use::Read);
    return OpenRegular(saved.empty() ? path : saved, "rb", size);
}

FILE* OpenFile(const std::string& path, const char* mode) {
    const char* m = mode && *mode ? mode : "r";
    const bool writes = m[0] == 'w' || m[0] == 'a' || std::strchr(m, '+') != nullptr;
    std::string saved = writes ? SavedPathOf(NormalisePath(path), Use::Write) : std::string();
    return OpenRegular(saved.empty() ? ResolvePath(path) : saved, m, nullptr);
}

FILE* OpenFileWithin(const std::string& path, uint64_t largest) {
    uint64_t size = 0;
    FILE* file = OpenRegular(ResolvePath(path), "rb", &size);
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
    return Exists(ResolvePath(path));
}

ReplaceResult ReplaceFile(const std::string& path, const void* data, size_t size,
                          const std::function<bool()>& abandon) {
    const std::string saved = SavedPathOf(NormalisePath(path), Use::Write);
    if (!saved.empty()) return ReplaceFile(saved, data, size, abandon);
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

}  // namespace plat

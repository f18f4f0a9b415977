// The overlays that take what the game writes, in memory or in a folder, and their streams.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <limits>
#include <map>
#include <mutex>
#include <vector>

#include "platform/files_copy_internal.h"
#include "platform/files_failures_internal.h"
#include "platform/files_overlay_internal.h"
#include "platform/files_paths_internal.h"
#include "platform/files_replace_internal.h"
#include "platform/files_streams_internal.h"

namespace plat {

namespace {

using files::Under;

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
    uint64_t Size() const { return (base ? base->size : 0) + bytes.size(); }
};

// Set once before the game starts; the files of a memory overlay are read on the music thread too,
// so they are looked up and changed under the lock, and a reader keeps a copy of what it opened.
Overlay g_overlay = Overlay::None;
std::string g_overlayFolder;
std::mutex g_memoryMutex;
std::map<std::string, MemoryFile> g_memoryFiles;  // by the game's path, folded, in lower case

std::string MemoryKey(const std::string& name) {
    std::string key = name;
    for (char& c : key) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return key;
}

// A copy of the memory overlay's file; false when it holds none.
bool CopyMemoryFile(const std::string& name, MemoryFile* copy) {
    std::lock_guard lock(g_memoryMutex);
    const auto found = g_memoryFiles.find(MemoryKey(name));
    if (found == g_memoryFiles.end()) return false;
    if (copy) *copy = found->second;
    return true;
}

bool InMemory(const std::string& name) {
    return CopyMemoryFile(name, nullptr);
}

// Where the overlay's folder holds this file (absolute); empty when it does not.
std::string InOverlayFolder(const std::string& name) {
    if (g_overlay != Overlay::Folder) return {};
    const std::string resolved = Under(g_overlayFolder, files::ResolveUnder(g_overlayFolder, name));
    return files::Exists(resolved) ? resolved : std::string();
}

// Where a file the game writes goes in the overlay's folder: the file it holds under any case, else
// the game's name in the folder it holds under any case; the folders it lacks are made. Empty, with
// errno, when one cannot be.
std::string OverlayFolderTarget(const std::string& name) {
    if (std::string held = InOverlayFolder(name); !held.empty()) return held;
    const size_t slash = name.find_last_of('/');
    if (slash == std::string::npos) return Under(g_overlayFolder, name);
    std::string folder = files::ResolveUnder(g_overlayFolder, name.substr(0, slash));
    for (size_t at = folder.find('/');; at = folder.find('/', at + 1)) {
        if (mkdir(Under(g_overlayFolder, folder.substr(0, at)).c_str(), 0777) != 0 && errno != EEXIST)
            return {};
        if (at == std::string::npos) break;
    }
    return Under(g_overlayFolder, folder + name.substr(slash));
}

// The game folder's file under `name` that an append starts from: -1 when there is none, and when
// what stands there is no regular file (a FIFO, a folder), which the overlay takes the place of as it
// does of a missing file; -1 with errno otherwise.
int OpenAppendBase(const std::string& name, struct stat* st, bool* none) {
    const int fd = files::OpenRegularDescriptor(files::ResolveUnder("", name), O_RDONLY, st);
    *none = fd < 0 && (errno == ENOENT || errno == EINVAL || errno == EISDIR);
    return fd;
}

// Moves a memory stream's place `*at` as lseek moves a file's, in a file of `size` bytes.
int SeekIn(uint64_t* at, uint64_t size, off64_t* offset, int whence) {
    const off64_t from = whence == SEEK_SET   ? 0
                         : whence == SEEK_CUR ? static_cast<off64_t>(*at)
                                              : static_cast<off64_t>(size);
    if (*offset < -from) {
        errno = EINVAL;
        return -1;
    }
    *at = static_cast<uint64_t>(from + *offset);
    *offset = static_cast<off64_t>(*at);
    return 0;
}

// A reader of a memory file, as it was when it was opened.
class MemoryReader : public files::Stream {
public:
    explicit MemoryReader(MemoryFile file = {}) : file_(std::move(file)) {}

    ssize_t Read(char* buffer, size_t size) override {
        const uint64_t baseSize = file_.base ? file_.base->size : 0;
        size_t n = 0;
        if (at_ < baseSize) {
            n = static_cast<size_t>(std::min<uint64_t>(size, baseSize - at_));
            const ssize_t got = pread(file_.base->fd, buffer, n, static_cast<off_t>(at_));
            if (got < 0) return -1;
            // A base file that shrank since reads as the zeros it lost, so the size holds.
            std::memset(buffer + got, 0, n - static_cast<size_t>(got));
        } else if (at_ - baseSize < file_.bytes.size()) {
            const size_t from = static_cast<size_t>(at_ - baseSize);
            n = std::min(size, file_.bytes.size() - from);
            std::memcpy(buffer, file_.bytes.data() + from, n);
        }
        at_ += n;
        return static_cast<ssize_t>(n);
    }

    int Seek(off64_t* offset, int whence) override { return SeekIn(&at_, file_.Size(), offset, whence); }

protected:
    MemoryFile file_;
    uint64_t at_ = 0;
};

// A writer whose whole file reaches the overlay when it is closed, as a save does.
class WholeWriter final : public MemoryReader {
public:
    WholeWriter(std::string name, std::string norm, bool append)
        : name_(std::move(name)), norm_(std::move(norm)), append_(append) {}
    std::vector<uint8_t>* Bytes() { return &file_.bytes; }

    ssize_t Write(const char* buffer, size_t size) override {
        std::vector<uint8_t>& bytes = file_.bytes;
        if (append_) at_ = bytes.size();
        if (bytes.size() < at_ + size) bytes.resize(static_cast<size_t>(at_ + size));
        if (size > 0) std::memcpy(bytes.data() + at_, buffer, size);
        at_ += size;
        return static_cast<ssize_t>(size);
    }

    int Close() override {
        if (files::StoreInOverlay(name_, file_.bytes.data(), file_.bytes.size(), {}, Flush::ToDisk) ==
            ReplaceResult::Replaced)
            return 0;
        files::TellWriteFailed(norm_);
        return -1;
    }

private:
    std::string name_, norm_;
    bool append_;
};

// An appender of the memory overlay: straight into the file under the lock, so that appends from
// many threads all stay.
class MemoryAppender final : public files::Stream {
public:
    explicit MemoryAppender(std::string name) : key_(MemoryKey(name)) {}

    ssize_t Write(const char* buffer, size_t size) override {
        std::lock_guard lock(g_memoryMutex);
        MemoryFile& file = g_memoryFiles[key_];
        file.bytes.insert(file.bytes.end(), buffer, buffer + size);
        at_ = file.Size();
        return static_cast<ssize_t>(size);
    }

    int Seek(off64_t* offset, int whence) override {
        uint64_t size = 0;
        if (whence == SEEK_END) {
            std::lock_guard lock(g_memoryMutex);
            size = g_memoryFiles[key_].Size();
        }
        return SeekIn(&at_, size, offset, whence);
    }

private:
    std::string key_;
    uint64_t at_ = 0;
};

// Whether what stands at an overlay's name is a link, symbolic or hard: appended through, it would
// write outside the overlay.
bool IsLink(const struct stat& st) {
    return S_ISLNK(st.st_mode) || (S_ISREG(st.st_mode) && st.st_nlink > 1);
}

// A copy of the open file `from` (-1 for an empty one) at `target`; `from` is closed.
bool CopyAndClose(int from, const struct stat& st, const std::string& target, files::Existing existing) {
    const bool copied =
        files::CopyTo(from, from < 0 ? 0 : static_cast<uint64_t>(st.st_size), target, existing);
    const int error = errno;
    if (from >= 0) close(from);
    errno = error;
    return copied;
}

// The first copies over links are made one at a time, each only over the link it looked at, so
// that no appender's copy replaces another's that has taken lines already. Appenders of other
// processes do not meet here: a run holds the lock of its save folder.
std::mutex g_linkCopyMutex;

// Makes the overlay's file at `target` one to append to: the game folder's copied in where the
// overlay holds none (only where nothing stands by then), a link replaced by a copy of what it
// leads to, or by a new empty file where it leads nowhere. False with errno when that cannot be.
bool PrepareToAppend(const std::string& name, const std::string& target) {
    struct stat seen;
    if (lstat(target.c_str(), &seen) != 0) {
        if (errno != ENOENT) return false;
        struct stat st;
        bool none = false;
        const int from = OpenAppendBase(name, &st, &none);
        if (from < 0) return none;  // nothing to start from: the open makes the file
        return CopyAndClose(from, st, target, files::Existing::Kept);
    }
    if (!IsLink(seen)) return true;  // the overlay's own file, or what the open refuses
    std::lock_guard lock(g_linkCopyMutex);
    struct stat now;
    if (lstat(target.c_str(), &now) != 0 || now.st_dev != seen.st_dev || now.st_ino != seen.st_ino)
        return true;  // another appender's copy stands there by now
    struct stat st;
    const int from = files::OpenRegularDescriptor(target, O_RDONLY, &st);
    if (from < 0 && errno != ENOENT && errno != ELOOP && errno != ENOTDIR) return false;
    return CopyAndClose(from, st, target, files::Existing::Replaced);
}

// An appender in the overlay's folder, writing at the end of the file there. A file of the game
// folder is copied in first, holes kept; a link at the name (symbolic or hard) is replaced by a copy
// of what it leads to, as a save replaces it, so no append lands outside the overlay. What was
// opened is checked to be the file at the name, of one link: one put there between the look and the
// open is looked at again.
FILE* OpenFolderAppender(const std::string& name, const std::string& norm, const char* mode) {
    const std::string target = OverlayFolderTarget(name);
    if (target.empty()) return nullptr;
    for (int look = 0; look < 8; ++look) {
        if (!PrepareToAppend(name, target)) return nullptr;
        struct stat opened, named;
        const int fd = files::OpenRegularDescriptor(target, files::OpenFlags(mode) | O_NOFOLLOW, &opened);
        if (fd < 0 && errno != ELOOP) return nullptr;  // ELOOP: a symbolic link came meanwhile
        if (fd < 0) continue;
        if (opened.st_nlink == 1 && lstat(target.c_str(), &named) == 0 && named.st_dev == opened.st_dev &&
            named.st_ino == opened.st_ino)
            return files::OpenDescriptorStream(fd, norm, mode);
        close(fd);
    }
    errno = ELOOP;
    return nullptr;
}

// An appender of the memory overlay: the file of the game folder stays where it is, read through for
// what was there before.
FILE* OpenMemoryAppender(const std::string& name, const char* mode) {
    if (!InMemory(name)) {
        auto base = std::make_shared<BaseFile>();
        struct stat st;
        bool none = false;
        base->fd = OpenAppendBase(name, &st, &none);
        if (base->fd < 0 && !none) return nullptr;
        base->size = base->fd < 0 ? 0 : static_cast<uint64_t>(st.st_size);
        std::lock_guard lock(g_memoryMutex);
        // Another thread's appender may have made it meanwhile: its file stands.
        g_memoryFiles.try_emplace(MemoryKey(name), MemoryFile{base->fd < 0 ? nullptr : std::move(base), {}});
    }
    return files::OpenStream(std::make_unique<MemoryAppender>(name), mode);
}

}  // namespace

namespace files {

bool Overlaid(const std::string& norm, std::string* name) {
    return g_overlay != Overlay::None && !norm.empty() && norm[0] != '/' && Fold(norm, name) &&
           !name->empty();
}

bool ClimbsOutOfTheOverlay(const std::string& norm) {
    std::string folded;
    return g_overlay != Overlay::None && !norm.empty() && norm[0] != '/' && !Fold(norm, &folded);
}

FILE* OpenOverlayReader(const std::string& name, uint64_t* size) {
    MemoryFile memory;
    if (CopyMemoryFile(name, &memory)) {
        if (size) *size = memory.Size();
        return OpenStream(std::make_unique<MemoryReader>(std::move(memory)), "rb");
    }
    if (std::string held = InOverlayFolder(name); !held.empty()) return OpenRegular(held, "rb", size);
    errno = ENOENT;
    return nullptr;
}

std::string OverlayPath(const std::string& name) {
    if (InMemory(name)) return name;
    return InOverlayFolder(name);
}

FILE* OpenOverlayWriter(const std::string& name, const std::string& norm, const char* mode) {
    // An append ("a", "ab") writes only what it appends; any other writer starts from what a reader
    // sees where the mode keeps it ("r+", "a+") and is stored whole.
    const bool appendOnly = mode[0] == 'a' && std::strchr(mode, '+') == nullptr;
    if (appendOnly)
        return g_overlay == Overlay::Memory ? OpenMemoryAppender(name, mode)
                                            : OpenFolderAppender(name, norm, mode);
    auto stream = std::make_unique<WholeWriter>(name, norm, mode[0] == 'a');
    if (mode[0] != 'w') {
        FILE* old = OpenOverlayReader(name, nullptr);
        if (!old && errno == ENOENT) old = OpenRegular(ResolveUnder("", name), "rb", nullptr);
        if (!old && (mode[0] == 'r' || errno != ENOENT)) return nullptr;
        const bool read = !old || ReadWithin(old, std::numeric_limits<uint64_t>::max() - 1, stream->Bytes());
        if (old) std::fclose(old);
        if (!read) {
            errno = EIO;
            return nullptr;
        }
    }
    return OpenStream(std::move(stream), mode);
}

ReplaceResult StoreInOverlay(const std::string& name, const void* data, size_t size,
                             const std::function<bool()>& abandon, Flush flush) {
    if (g_overlay == Overlay::Folder) {
        const std::string target = OverlayFolderTarget(name);
        if (target.empty()) return ReplaceResult::NotCreated;
        return ReplaceExactly(target, data, size, abandon, flush);
    }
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

}  // namespace files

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

}  // namespace plat

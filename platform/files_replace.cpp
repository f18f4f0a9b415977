// Replacing a file: the new one is written beside it under no name, or a name of its own, and takes
// the old one's name in one step; and what a writer killed meanwhile leaves is cleared away later.
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/random.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <map>
#include <mutex>
#include <vector>

#include "platform/files_internal.h"

namespace plat::files {

namespace {

constexpr char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
constexpr size_t kRandomLetters = 8;
constexpr char kTemporaryEnd[] = ".tmp";

// NAME.XXXXXXXX.tmp beside `path`, XXXXXXXX random letters. It is taken with O_EXCL or a link, which
// fail on a name that exists, so a file of the user's that happens to have it is never touched.
std::string TemporaryName(const std::string& path) {
    uint8_t random[kRandomLetters] = {};
    if (getrandom(random, sizeof random, 0) != sizeof random) {
        static std::atomic<uint64_t> counter{0};
        const uint64_t n =
            ++counter ^ static_cast<uint64_t>(time(nullptr)) ^ static_cast<uint64_t>(getpid()) << 32;
        std::memcpy(random, &n, sizeof random);
    }
    std::string name = path + ".";
    for (const uint8_t r : random) name += kLetters[r % (sizeof kLetters - 1)];
    return name + kTemporaryEnd;
}

// The file a folder's entry is a temporary of (its last part), by its name; empty when it is none.
std::string TemporaryOf(const std::string& entry) {
    constexpr size_t kEnd = sizeof kTemporaryEnd - 1;
    const size_t length = entry.size();
    if (length <= 1 + kRandomLetters + kEnd || entry.compare(length - kEnd, kEnd, kTemporaryEnd) != 0)
        return {};
    const size_t dot = length - kEnd - kRandomLetters - 1;
    const auto letters = entry.begin() + static_cast<std::ptrdiff_t>(dot) + 1;
    if (entry[dot] != '.' || !std::all_of(letters, letters + kRandomLetters, [](char c) {
            return c != '\0' && std::strchr(kLetters, c) != nullptr;
        }))
        return {};
    return entry.substr(0, dot);
}

// The temporaries each folder held when this process first saved there, by the file they are of,
// that no save of this process has removed yet. A folder is read once a run, so that saves of many
// files into one large folder (a runner's frames) cost no more for it; a leftover of another writer
// killed later in the run waits for the next run.
std::mutex g_leftoversMutex;
std::map<std::string, std::map<std::string, std::vector<std::string>>> g_leftovers;

std::vector<std::string> TakeLeftovers(const std::string& folder, const std::string& file) {
    std::lock_guard lock(g_leftoversMutex);
    auto [found, first] = g_leftovers.try_emplace(folder);
    if (first) {
        if (DIR* dir = opendir(folder.c_str())) {
            while (const dirent* entry = readdir(dir)) {
                const std::string name = entry->d_name;
                if (std::string of = TemporaryOf(name); !of.empty()) found->second[of].push_back(name);
            }
            closedir(dir);
        }
    }
    std::vector<std::string> names;
    if (const auto of = found->second.find(file); of != found->second.end()) {
        names = std::move(of->second);
        found->second.erase(of);
    }
    return names;
}

void KeepLeftovers(const std::string& folder, const std::string& file, std::vector<std::string> names) {
    if (names.empty()) return;
    std::lock_guard lock(g_leftoversMutex);
    auto& kept = g_leftovers[folder][file];
    kept.insert(kept.end(), names.begin(), names.end());
}

// Removes the temporaries of `target` that no live writer holds: a writer locks its temporary as it
// makes it, and the lock goes with its process however it ends. One still held is looked at again
// at the next save.
void RemoveLeftovers(const std::string& target) {
    const size_t slash = target.find_last_of('/');
    const std::string file = slash == std::string::npos ? target : target.substr(slash + 1);
    const std::string path = FolderOf(target);
    std::vector<std::string> held;
    const std::vector<std::string> names = TakeLeftovers(path, file);
    if (names.empty()) return;
    const int folder = open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder < 0) return;
    for (const std::string& name : names) {
        const int fd =
            openat(folder, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
        if (fd < 0) continue;  // gone, or a link or whatever else is not ours to open
        struct stat opened, named;
        if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
            if (errno == EWOULDBLOCK) held.push_back(name);
        } else if (fstat(fd, &opened) == 0 && S_ISREG(opened.st_mode) &&
                   fstatat(folder, name.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0 &&
                   named.st_dev == opened.st_dev && named.st_ino == opened.st_ino) {
            unlinkat(folder, name.c_str(), 0);
        }
        close(fd);
    }
    close(folder);
    KeepLeftovers(path, file, std::move(held));
}

// Whether an unnamed file can be given a name: through /proc, as any account can. Without /proc (a
// bare chroot) every temporary is named from the start.
bool UnnamedFilesLinkable() {
    static const bool linkable = access("/proc/self/fd", F_OK) == 0;
    return linkable;
}

bool LinkUnnamed(int fd, const std::string& name) {
    const std::string self = "/proc/self/fd/" + std::to_string(fd);
    return linkat(AT_FDCWD, self.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) == 0;
}

// A new file beside `target` that is to take its name: unnamed (O_TMPFILE) where the file system
// allows, so that a writer killed before it is done leaves nothing; else of a name of its own, which
// a later save removes if its writer is gone. Locked while it lives. Whatever it ends in, it clears
// away the leftovers of the target's writers that are gone.
class Temporary {
public:
    explicit Temporary(const std::string& target) : target_(target) {}
    ~Temporary() {
        const int error = errno;
        if (fd_ >= 0) close(fd_);
        if (!named_.empty()) unlink(named_.c_str());
        if (lock_ >= 0) close(lock_);
        RemoveLeftovers(target_);
        errno = error;
    }
    Temporary(const Temporary&) = delete;
    Temporary& operator=(const Temporary&) = delete;

    bool Open() {
        if (UnnamedFilesLinkable()) {
            fd_ = open(FolderOf(target_).c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
            if (fd_ < 0 && errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) return false;
        }
        if (fd_ >= 0) {
            Lock(fd_);
            return true;
        }
        for (int attempt = 0; attempt < 100; ++attempt) {
            std::string name = TemporaryName(target_);
            const int fd = open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
            if (fd < 0 && errno != EEXIST) return false;
            if (fd < 0) continue;
            // Another save that looked at it before the lock took it for a leftover and removed it:
            // a file of another name is made then.
            Lock(fd);
            struct stat held, named;
            if (fstat(fd, &held) == 0 && lstat(name.c_str(), &named) == 0 && held.st_dev == named.st_dev &&
                held.st_ino == named.st_ino) {
                fd_ = fd;
                named_ = std::move(name);
                return true;
            }
            close(fd);
        }
        errno = EEXIST;
        return false;
    }

    int fd() const { return fd_; }

    // Gives the written file the target's name: over whatever stands there when `over` (a link is
    // replaced, never written through), else only where nothing does (true when something does).
    bool Commit(bool over) {
        // The lock stays with a second descriptor until the name is taken; the close of the first
        // still tells a failed write-back (a network file system's).
        lock_ = dup(fd_);
        const int fd = fd_;
        fd_ = -1;
        const bool closed = close(fd) == 0;
        if (lock_ < 0 || !closed) return false;
        // Where nothing stands the file takes the name at once, so that even a first save killed
        // here leaves the player the file under its own name.
        if (named_.empty()) {
            if (LinkUnnamed(lock_, target_)) return true;
            if (errno != EEXIST) return false;
            if (!over) return true;
            if (!LinkOwnName()) return false;
        } else if (link(named_.c_str(), target_.c_str()) == 0) {
            unlink(named_.c_str());
            named_.clear();
            return true;
        } else if (errno == EEXIST && !over) {
            return true;
        }
        // A file system without hard links takes the rename alone.
        if (rename(named_.c_str(), target_.c_str()) != 0) return false;
        named_.clear();
        return true;
    }

private:
    // Another save's look at a temporary holds its lock only a moment. A file system without locks
    // leaves it unlocked, and then no save can take it for a leftover either.
    static void Lock(int fd) {
        while (flock(fd, LOCK_EX) != 0 && errno == EINTR) {
        }
    }

    // An unnamed file has a name of its own only from here to the rename.
    bool LinkOwnName() {
        for (int attempt = 0; attempt < 100; ++attempt) {
            std::string name = TemporaryName(target_);
            if (LinkUnnamed(lock_, name)) {
                named_ = std::move(name);
                return true;
            }
            if (errno != EEXIST) return false;
        }
        return false;
    }

    std::string target_;
    std::string named_;  // the file's own name while it has one
    int fd_ = -1;
    int lock_ = -1;  // the same open file, from the commit on
};

// Only the permission bits are kept: a set-ID bit would hand whoever wrote the file the saver's
// rights. A file system that keeps no modes, or refuses to change them, still takes the save, which
// keeps the folder's default then.
void KeepPermissions(int fd, mode_t old, const std::string& path) {
    struct stat now;
    if (fstat(fd, &now) == 0 && (now.st_mode & 0777) == (old & 0777)) return;
    if (fchmod(fd, old & 0777) == 0) return;
    static std::atomic<bool> told{false};
    if (!told.exchange(true))
        std::fprintf(stderr,
                     "cannot keep the permissions of %s (%s): it is saved with the folder's default\n",
                     path.c_str(), std::strerror(errno));
}

// The rename itself reaches the disk with the folder; a folder that cannot be flushed still holds the
// whole new file.
void FlushFolder(const std::string& path) {
    const int folder = open(FolderOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder >= 0) {
        fsync(folder);
        close(folder);
    }
}

bool AllZero(const char* p, size_t n) {
    return n == 0 || (p[0] == 0 && std::memcmp(p, p + 1, n - 1) == 0);
}

// Copies the regular file `from` (open) into `to`, its holes left holes: what it costs is what the
// file holds, not its length. Where the file system tells no holes, blocks of zeros are skipped.
bool CopyKeepingHoles(int from, int to, uint64_t size) {
    std::vector<char> block(65536);
    for (off_t at = 0; static_cast<uint64_t>(at) < size;) {
        off_t data = lseek(from, at, SEEK_DATA);
        if (data < 0 && errno == ENXIO) break;  // holes to the end
        if (data < 0) data = at;
        off_t hole = lseek(from, data, SEEK_HOLE);
        if (hole < 0) hole = static_cast<off_t>(size);
        for (at = data; at < hole;) {
            const ssize_t n = pread(from, block.data(), std::min<size_t>(block.size(), hole - at), at);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) {
                if (n == 0) errno = EIO;
                return false;
            }
            if (!AllZero(block.data(), static_cast<size_t>(n)) &&
                (lseek(to, at, SEEK_SET) < 0 || !WriteAll(to, block.data(), static_cast<size_t>(n))))
                return false;
            at += n;
        }
    }
    return ftruncate(to, static_cast<off_t>(size)) == 0;
}

}  // namespace

ReplaceResult ReplaceExactly(const std::string& path, const void* data, size_t size,
                             const std::function<bool()>& abandon, Flush flush) {
    struct stat old;
    const bool hadOld = stat(path.c_str(), &old) == 0;
    Temporary file(path);
    if (!file.Open()) return ReplaceResult::NotCreated;
    if (hadOld) KeepPermissions(file.fd(), old.st_mode, path);
    bool ok = WriteAll(file.fd(), data, size);
    // On the disk before the rename, so a power loss cannot leave an empty file in its place.
    if (ok && flush == Flush::ToDisk) ok = fsync(file.fd()) == 0;
    // The flush can take long; a caller told to stop meanwhile keeps the old file.
    if (ok && abandon && abandon()) {
        ok = false;
        errno = ECANCELED;
    }
    if (!ok || !file.Commit(/*over=*/true)) return ReplaceResult::NotWritten;
    if (flush == Flush::ToDisk) FlushFolder(path);
    return ReplaceResult::Replaced;
}

bool CopyTo(int from, uint64_t size, const std::string& target, bool over) {
    Temporary file(target);
    return file.Open() && (from < 0 || CopyKeepingHoles(from, file.fd(), size)) && file.Commit(over);
}

}  // namespace plat::files

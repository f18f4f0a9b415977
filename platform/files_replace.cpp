// Replacing a file: the new one is written beside it under no name, or a name of its own, and takes
// the old one's name in one step.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>

#include "platform/files_paths_internal.h"
#include "platform/files_replace_internal.h"
#include "platform/files_streams_internal.h"
#include "platform/files_sweep_internal.h"

namespace plat::files {

namespace {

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

// Another save's look at a temporary holds its lock only a moment. A file system without locks
// leaves it unlocked, and then only its age keeps it from being taken for a leftover.
void Lock(int fd) {
    while (flock(fd, LOCK_EX) != 0 && errno == EINTR) {
    }
}

bool SameFile(int fd, const std::string& name) {
    struct stat held, named;
    return fstat(fd, &held) == 0 && lstat(name.c_str(), &named) == 0 && held.st_dev == named.st_dev &&
           held.st_ino == named.st_ino;
}

// The bits open() gives a new file of mode 0666: the umask, which cannot be asked without being
// changed for every thread, is read from /proc. False where it cannot be read.
bool NewFileMode(mode_t* mode) {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);) {
        if (line.compare(0, 6, "Umask:") != 0) continue;
        *mode = 0666 & ~static_cast<mode_t>(std::strtoul(line.c_str() + 6, nullptr, 8));
        return true;
    }
    return false;
}

// A temporary is made with no more permission bits than it is to have, so where they cannot be set
// (a file system that keeps no modes, or refuses to change them) it keeps fewer, never more. The
// old file's set-ID bits are never kept: they would hand whoever wrote the file the saver's rights.
void SetMode(int fd, const mode_t* old, bool named, const std::string& path) {
    mode_t wanted = 0;
    if (old) {
        wanted = *old & 0777;
    } else if (!named || !NewFileMode(&wanted)) {
        return;  // made as open() makes a new file, or kept private where that cannot be known
    }
    struct stat now;
    if (fstat(fd, &now) == 0 && (now.st_mode & 0777) == wanted) return;
    if (fchmod(fd, wanted) == 0) return;
    static std::atomic<bool> told{false};
    if (!told.exchange(true))
        std::fprintf(stderr,
                     "cannot set the permissions of %s (%s): it is saved readable by fewer accounts\n",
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

}  // namespace

Temporary::~Temporary() {
    const int error = errno;
    if (fd_ >= 0) close(fd_);
    if (!named_.empty()) unlink(named_.c_str());
    if (lock_ >= 0) close(lock_);
    errno = error;
}

bool Temporary::Open(const mode_t* old) {
    if (UnnamedFilesLinkable()) {
        fd_ = open(FolderOf(target_).c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, old ? *old & 0777 : 0666);
        if (fd_ < 0 && errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) return false;
    }
    if (fd_ >= 0) {
        Lock(fd_);
        SetMode(fd_, old, /*named=*/false, target_);
        return true;
    }
    for (int attempt = 0; attempt < 3; ++attempt) {
        // Made readable by its owner alone until its mode is set.
        std::string name = TemporaryTemplate(target_);
        const int fd = mkostemps(name.data(), 0, O_CLOEXEC);
        if (fd < 0) return false;
        Lock(fd);
        // A save whose clock runs far ahead of the file system's may have taken it for a leftover
        // before the lock: another is made then.
        if (SameFile(fd, name)) {
            fd_ = fd;
            named_ = std::move(name);
            SetMode(fd_, old, /*named=*/true, target_);
            return true;
        }
        close(fd);
    }
    errno = EEXIST;
    return false;
}

bool Temporary::Commit(Existing existing) {
    // The lock stays with a second descriptor until the name is taken; the close of the first still
    // tells a failed write-back (a network file system's).
    lock_ = fcntl(fd_, F_DUPFD_CLOEXEC, 0);
    const int fd = fd_;
    fd_ = -1;
    const bool closed = close(fd) == 0;
    if (lock_ < 0 || !closed) return false;
    if (named_.empty()) {
        // Where nothing stands the file takes the name at once, so that even a first save killed
        // here leaves the player the file under its own name.
        if (LinkUnnamed(lock_, target_)) return true;
        if (errno != EEXIST) return false;
        if (existing == Existing::Kept) return true;
        if (!LinkOwnName()) return false;
    } else if (existing == Existing::Kept) {
        if (renameat2(AT_FDCWD, named_.c_str(), AT_FDCWD, target_.c_str(), RENAME_NOREPLACE) == 0) {
            named_.clear();
            return true;
        }
        if (errno == EEXIST) return true;
        if (errno != EINVAL && errno != ENOSYS) return false;
        // Where the kernel or the file system cannot rename so, a hard link says the same; where
        // it has none either, nothing can, and the file is not put there.
        return link(named_.c_str(), target_.c_str()) == 0 || errno == EEXIST;
    }
    if (rename(named_.c_str(), target_.c_str()) != 0) return false;
    named_.clear();
    return true;
}

// An unnamed file has a name of its own only from here to the rename.
bool Temporary::LinkOwnName() {
    constexpr char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string name = TemporaryTemplate(target_);
        uint8_t random[6] = {};
        if (getrandom(random, sizeof random, 0) != sizeof random) return false;
        for (size_t i = 0; i < sizeof random; ++i)
            name[name.size() - sizeof random + i] = kLetters[random[i] % (sizeof kLetters - 1)];
        if (LinkUnnamed(lock_, name)) {
            named_ = std::move(name);
            return true;
        }
        if (errno != EEXIST) return false;
    }
    return false;
}

ReplaceResult ReplaceExactly(const std::string& path, const void* data, size_t size,
                             const std::function<bool()>& abandon, Flush flush) {
    struct stat old;
    const bool hadOld = stat(path.c_str(), &old) == 0;
    Temporary file(path);
    if (!file.Open(hadOld ? &old.st_mode : nullptr)) return ReplaceResult::NotCreated;
    bool ok = WriteAll(file.fd(), data, size);
    // On the disk before the rename, so a power loss cannot leave an empty file in its place.
    if (ok && flush == Flush::ToDisk) ok = fsync(file.fd()) == 0;
    // The flush can take long; a caller told to stop meanwhile keeps the old file.
    if (ok && abandon && abandon()) {
        ok = false;
        errno = ECANCELED;
    }
    if (!ok || !file.Commit(Existing::Replaced)) return ReplaceResult::NotWritten;
    if (flush == Flush::ToDisk) FlushFolder(path);
    // Only once a save has succeeded: a failing one is no time to remove anything.
    SweepLeftovers(path);
    return ReplaceResult::Replaced;
}

}  // namespace plat::files

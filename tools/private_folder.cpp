#include "tools/private_folder.h"

#include <dirent.h>
#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <vector>

namespace {

constexpr char kPrefix[] = "vumi-run-";
constexpr size_t kPrefixLength = sizeof kPrefix - 1;
constexpr size_t kUniqueLength = 6;  // mkdtemp's XXXXXX
// Made under another name and locked before it is renamed into place, so that a sweep never finds
// the lock file of a live run unheld.
constexpr char kLockName[] = "owner.lock";
constexpr char kNewLockName[] = "owner.new";
// Deeper than any copy goes (its own bound, and the folders above it): what lies below is left.
constexpr int kRemoveDepth = 64;

bool IsRunFolderName(const char* name) {
    if (std::strncmp(name, kPrefix, kPrefixLength) != 0) return false;
    const char* unique = name + kPrefixLength;
    if (std::strlen(unique) != kUniqueLength) return false;
    for (const char* c = unique; *c; ++c)
        if (!((*c >= 'a' && *c <= 'z') || (*c >= 'A' && *c <= 'Z') || (*c >= '0' && *c <= '9'))) return false;
    return true;
}

struct flock WholeFileLock() {
    struct flock whole {};
    whole.l_type = F_WRLCK;
    whole.l_whence = SEEK_SET;
    return whole;
}

bool RemoveContents(int folder, dev_t device, int depth, const char* keep);

// Removes `name` from the folder `parent`, a folder with all it holds: a link is removed, never
// followed, and a file system mounted below is left alone, as is anything deeper than the bound.
// Whether it went.
bool RemoveEntry(int parent, const char* name, dev_t device, int depth) {
    if (unlinkat(parent, name, 0) == 0) return true;
    if (errno != EISDIR || depth >= kRemoveDepth) return false;
    const int folder = openat(parent, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (folder < 0) return false;
    struct stat st;
    if (fstat(folder, &st) != 0 || st.st_dev != device) {
        close(folder);
        return false;
    }
    return RemoveContents(folder, device, depth + 1, nullptr) && unlinkat(parent, name, AT_REMOVEDIR) == 0;
}

// Removes all `folder` holds but the entry `keep` (when given); takes `folder` (closes it).
// Whether everything went.
bool RemoveContents(int folder, dev_t device, int depth, const char* keep) {
    DIR* dir = fdopendir(folder);
    if (!dir) {
        close(folder);
        return false;
    }
    // Read whole first: removing entries while reading may skip some.
    std::vector<std::string> names;
    while (const dirent* entry = readdir(dir))
        if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0 &&
            !(keep && std::strcmp(entry->d_name, keep) == 0))
            names.emplace_back(entry->d_name);
    bool all = true;
    for (const std::string& name : names) all = RemoveEntry(dirfd(dir), name.c_str(), device, depth) && all;
    closedir(dir);
    return all;
}

// Removes a run's folder, `name` of `parent`, once it is open as `folder` (which it takes). Its
// lock file goes last, once all else has: a removal cut short leaves the folder to a later sweep.
void RemoveRunFolder(int parent, const char* name, int folder) {
    struct stat st;
    const int self = dup(folder);  // RemoveContents takes `folder`
    if (self < 0 || fstat(self, &st) != 0) {
        close(folder);
    } else if (RemoveContents(folder, st.st_dev, 0, kLockName) && unlinkat(self, kLockName, 0) == 0) {
        unlinkat(parent, name, AT_REMOVEDIR);
    }
    if (self >= 0) close(self);
}

}  // namespace

std::string RunTemporaryFolder() {
    const char* set = getenv("TMPDIR");
    if (!set || !*set) return "/tmp";
    std::error_code failed;
    std::filesystem::path folder = std::filesystem::absolute(set, failed).lexically_normal();
    if (failed) return set;
    if (!folder.has_filename() && folder != folder.root_path()) folder = folder.parent_path();
    if (folder != set) setenv("TMPDIR", folder.c_str(), 1);
    return folder.string();
}

bool PrivateFolder::Make(const std::string& temporary, std::string* why) {
    if (Made()) return true;
    std::string pattern = (temporary == "/" ? "" : temporary) + "/" + kPrefix + "XXXXXX";
    if (!mkdtemp(pattern.data())) {
        *why = std::strerror(errno);
        return false;
    }
    const int folder = open(pattern.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    int lock = folder < 0
                   ? -1
                   : openat(folder, kNewLockName, O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    // A record lock belongs to this process alone (a child it forks does not keep it), and ends
    // with it however it ends.
    struct flock whole = WholeFileLock();
    if (lock < 0 || fcntl(lock, F_SETLK, &whole) != 0 ||
        renameat(folder, kNewLockName, folder, kLockName) != 0) {
        *why = pattern + ": " + std::strerror(errno);
        if (lock >= 0) close(lock);
        if (folder >= 0) close(folder);
        std::error_code ignored;
        std::filesystem::remove_all(pattern, ignored);  // just made, empty or all but
        return false;
    }
    close(folder);
    path_ = pattern;
    lock_ = lock;
    return true;
}

void PrivateFolder::Remove() {
    if (!Made()) return;
    const size_t slash = path_.rfind('/');
    const std::string parentPath = slash == 0 ? "/" : path_.substr(0, slash);
    const std::string name = path_.substr(slash + 1);
    if (const int parent = open(parentPath.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); parent >= 0) {
        const int folder = openat(parent, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (folder >= 0) RemoveRunFolder(parent, name.c_str(), folder);
        close(parent);
    }
    close(lock_);
    lock_ = -1;
    path_.clear();
}

void SweepEndedRuns(const std::string& temporary) {
    const int top = open(temporary.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (top < 0) return;
    std::vector<std::string> names;
    if (DIR* dir = fdopendir(dup(top))) {
        while (const dirent* entry = readdir(dir))
            if (IsRunFolderName(entry->d_name)) names.emplace_back(entry->d_name);
        closedir(dir);
    }
    for (const std::string& name : names) {
        struct stat st;
        if (fstatat(top, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISDIR(st.st_mode) ||
            st.st_uid != getuid())
            continue;
        const int folder = openat(top, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (folder < 0) continue;
        // The folder opened is the one looked at, not one put in its place since.
        struct stat opened;
        const int lock = openat(folder, kLockName, O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        struct stat lockSt;
        struct flock whole = WholeFileLock();
        const bool ended = fstat(folder, &opened) == 0 && opened.st_dev == st.st_dev &&
                           opened.st_ino == st.st_ino && lock >= 0 && fstat(lock, &lockSt) == 0 &&
                           S_ISREG(lockSt.st_mode) && lockSt.st_uid == getuid() &&
                           fcntl(lock, F_SETLK, &whole) == 0;
        // Removed with its lock held, so that another run's sweep leaves it alone meanwhile.
        if (ended)
            RemoveRunFolder(top, name.c_str(), folder);
        else
            close(folder);
        if (lock >= 0) close(lock);
    }
    close(top);
}

#include "platform/system.h"

#include <fcntl.h>
#include <pthread.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <utility>

#include "platform/backend_ops.h"

namespace plat {

namespace {
bool g_inhibited = false;
bool g_clipboardOpen = false;
std::vector<uint8_t> g_clipboardDib;

// The locks this process holds, by file: a second lock of the same file from this process is a
// second instance, and closing any descriptor of that file would drop the process's lock.
std::vector<std::pair<dev_t, ino_t>> g_heldLocks;
std::vector<int> g_lockFiles;
// The descriptors of the folders this process has locked. A forked child shares their locks until
// it closes them, so each child closes them at once: a game that dies leaves no lock behind, even
// while a child of it lives on.
std::vector<int> g_folderLocks;

void DropFolderLocksInChild() {
    for (const int fd : g_folderLocks) close(fd);
}

// A folder of this user's that no other account may write to, so that none can hold our lock or
// have us create a file where it wants; -1 (and why) for anything else. Our own folder in the
// temporary folder (`exactMode`) must also be no link and closed to everyone else.
int OpenPrivateFolder(const std::string& folder, bool exactMode, std::string* why) {
    // Ours is never a link; the session's may be one, to a folder that passes the checks below.
    int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC | (exactMode ? O_NOFOLLOW : 0));
    if (fd < 0) {
        *why = folder + ": " + (errno == ELOOP || errno == ENOTDIR ? "not a folder" : std::strerror(errno));
        return -1;
    }
    struct stat st;
    const bool ok = fstat(fd, &st) == 0 && st.st_uid == getuid() &&
                    (exactMode ? (st.st_mode & 07777) == 0700 : (st.st_mode & 022) == 0);
    if (!ok) {
        close(fd);
        *why = folder + (exactMode ? ": not a folder of this user's alone (mode 0700)"
                                   : ": not a folder of this user's that only this user may write to");
        return -1;
    }
    return fd;
}

// Our own folder under the temporary folder, made if missing.
int OpenTemporaryFolder(const std::string& folder, std::string* why) {
    if (mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) {
        *why = folder + ": " + std::strerror(errno);
        return -1;
    }
    return OpenPrivateFolder(folder, true, why);
}

InstanceLock Acquire(const char* name, int* holder, std::string* why) {
    int folder = -1;
    if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime && *runtime) {
        // The session's own runtime folder, held to the same rules as our folder in the temporary
        // one: a shared folder would let another account hold the lock.
        folder = OpenPrivateFolder(runtime, false, why);
    } else {
        const char* temporary = std::getenv("TMPDIR");
        std::string base = temporary && *temporary ? temporary : "/tmp";
        folder = OpenTemporaryFolder(base + "/vumi-" + std::to_string(getuid()), why);
    }
    if (folder < 0) return InstanceLock::Failed;
    std::string file;
    for (const char* p = name ? name : "instance"; *p; ++p) {
        char c = *p;
        bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-';
        file += plain ? c : '_';
    }
    file += ".lock";
    int fd = openat(folder, file.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0600);
    int error = errno;
    close(folder);
    struct stat st;
    if (fd >= 0 && (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode))) {
        close(fd);
        fd = -1;
        error = EINVAL;
    }
    if (fd < 0) {
        *why = file + ": " + (error == ELOOP ? "a link, not a file" : std::strerror(error));
        return InstanceLock::Failed;
    }
    // Another account's file, held by it, would keep this user from playing.
    if (st.st_uid != getuid()) {
        close(fd);
        *why = file + ": not this user's file";
        return InstanceLock::Failed;
    }
    for (const auto& held : g_heldLocks) {
        if (held.first == st.st_dev && held.second == st.st_ino) {
            // Kept open: closing it would release the lock this process already holds.
            g_lockFiles.push_back(fd);
            *holder = getpid();
            return InstanceLock::AlreadyRunning;
        }
    }
    // A record lock belongs to this process alone: a child it forks (the message box runs in
    // one) neither shares nor keeps it, so a game that dies leaves no lock behind.
    struct flock whole {};
    whole.l_type = F_WRLCK;
    whole.l_whence = SEEK_SET;
    // A holder that let go between the try and the look leaves the lock to this call: try again.
    constexpr int kLooks = 8;
    for (int look = 1; fcntl(fd, F_SETLK, &whole) != 0; ++look) {
        error = errno;
        if (error == EACCES || error == EAGAIN) {
            // Who holds it, for a box to stand over that game's window.
            struct flock held = whole;
            *holder = fcntl(fd, F_GETLK, &held) == 0 && held.l_type != F_UNLCK ? held.l_pid : 0;
            if (*holder == 0 && look < kLooks) continue;
            close(fd);
            return InstanceLock::AlreadyRunning;
        }
        close(fd);
        *why = file + ": " + std::strerror(error);
        return InstanceLock::Failed;
    }
    // Kept open for the life of the process: the lock goes when the process does, even on a crash.
    g_heldLocks.emplace_back(st.st_dev, st.st_ino);
    g_lockFiles.push_back(fd);
    return InstanceLock::Acquired;
}

// The process that holds the whole-file lock (flock) of the file dev:inode, from the kernel's
// table of locks; 0 when it cannot be told.
pid_t FlockHolder(dev_t dev, ino_t inode) {
    std::ifstream locks("/proc/locks");
    std::string line;
    while (std::getline(locks, line)) {
        std::istringstream words(line);
        std::string number, kind, advisory, access, file;
        long pid = 0;
        words >> number >> kind;
        // "->" marks a process waiting for the lock, not its holder.
        if (kind != "FLOCK" || !(words >> advisory >> access >> pid >> file)) continue;
        unsigned major = 0, minor = 0;
        unsigned long long ino = 0;
        if (std::sscanf(file.c_str(), "%x:%x:%llu", &major, &minor, &ino) == 3 && major == major(dev) &&
            minor == minor(dev) && ino == inode)
            return static_cast<pid_t>(pid);
    }
    return 0;
}

InstanceLock AcquireFolder(const std::string& folder, int* holder, std::string* why) {
    // The folder itself is locked, so nothing is written into it.
    const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        *why = folder + ": " + std::strerror(errno);
        return InstanceLock::Failed;
    }
    struct stat st;
    const bool known = fstat(fd, &st) == 0;
    // A holder that is not in the kernel's table is one that let go after our try (a run that
    // only looked, a game that just ended): try again, and look again while it is still held.
    constexpr int kLooks = 8;
    for (int look = 1;; ++look) {
        if (flock(fd, LOCK_EX | LOCK_NB) == 0) {
            static const bool dropInChild = pthread_atfork(nullptr, nullptr, &DropFolderLocksInChild) == 0;
            (void)dropInChild;
            g_folderLocks.push_back(fd);
            return InstanceLock::Acquired;
        }
        if (errno != EWOULDBLOCK) break;
        *holder = known ? FlockHolder(st.st_dev, st.st_ino) : 0;
        if (*holder > 0 || look == kLooks) {
            close(fd);
            return InstanceLock::AlreadyRunning;
        }
    }
    const int error = errno;
    // A file system without locks (some network and user-space ones): nothing to refuse with.
    close(fd);
    *why = folder + ": " + std::strerror(error);
    return InstanceLock::Failed;
}

}  // namespace

InstanceLock AcquireInstanceLock(const char* name, int* holder) {
    std::string why;
    int running = 0;
    InstanceLock result = Acquire(name, &running, &why);
    if (holder) *holder = running;
    if (result == InstanceLock::Failed)
        std::fprintf(stderr, "single-instance lock unavailable (%s): a second copy would not be refused\n",
                     why.c_str());
    return result;
}

InstanceLock AcquireFolderLock(const std::string& folder, int* holder) {
    std::string why;
    int running = 0;
    InstanceLock result = AcquireFolder(folder.empty() ? "." : folder, &running, &why);
    if (holder) *holder = running;
    if (result == InstanceLock::Failed)
        std::fprintf(stderr,
                     "game folder lock unavailable (%s): a second copy in this folder would not be refused\n",
                     why.c_str());
    return result;
}

void ReleaseFolderLocks() {
    for (const int fd : g_folderLocks) close(fd);
    g_folderLocks.clear();
}

void InhibitScreenSaver(bool inhibit) {
    g_inhibited = inhibit;
    Video().inhibitScreenSaver(inhibit);
}

bool ScreenSaverInhibited() {
    return g_inhibited;
}

bool OpenClipboard() {
    if (g_clipboardOpen) return false;
    g_clipboardOpen = true;
    return true;
}

void CloseClipboard() {
    g_clipboardOpen = false;
}

bool SetClipboardDib(std::vector<uint8_t> dib) {
    if (!g_clipboardOpen) return false;
    // SDL offers a text clipboard only: the image stays with this process.
    g_clipboardDib = std::move(dib);
    return true;
}

const std::vector<uint8_t>& ClipboardDib() {
    return g_clipboardDib;
}

}  // namespace plat

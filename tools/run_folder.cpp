#include "tools/run_folder.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <sstream>

#include "game/enemies/schedule.h"
#include "game/scenes/management.h"
#include "game/stages/stage.h"

namespace {

constexpr char kPrefix[] = "vumi-run-";
constexpr size_t kPrefixLength = sizeof kPrefix - 1;
constexpr size_t kUniqueLength = 6;  // mkdtemp's XXXXXX
// Written and locked under another name before it is renamed into place, so that a sweep never
// finds the lock file of a live run unheld or without its record.
constexpr char kLockName[] = "run.lock";
constexpr char kNewLockName[] = "run.new";
// The game's single-instance lock, which the run keeps in its own folder (it is the run's
// XDG_RUNTIME_DIR) so that runs side by side never refuse each other or a player's game.
constexpr char kInstanceLockName[] = "ZORVEK_MALTHEN.lock";
constexpr char kTemporarySuffix[] = ".tmp";  // plat::ReplaceFile's

// The folders this process made and still holds (device, inode): a sweep must not even open their
// lock files, since closing any descriptor of a file drops the process's record lock on it.
std::vector<std::pair<dev_t, ino_t>> g_ownFolders;

bool IsOwnFolder(dev_t device, ino_t inode) {
    return std::find(g_ownFolders.begin(), g_ownFolders.end(), std::make_pair(device, inode)) !=
           g_ownFolders.end();
}

bool IsRunFolderName(const char* name) {
    if (std::strncmp(name, kPrefix, kPrefixLength) != 0) return false;
    const char* unique = name + kPrefixLength;
    if (std::strlen(unique) != kUniqueLength) return false;
    for (const char* c = unique; *c; ++c)
        if (!((*c >= 'a' && *c <= 'z') || (*c >= 'A' && *c <= 'Z') || (*c >= '0' && *c <= '9'))) return false;
    return true;
}

// Every name a run's folder may hold but its lock file.
const std::vector<std::string>& FileNames() {
    static const std::vector<std::string> names = [] {
        std::vector<std::string> n = {kNewLockName, kInstanceLockName};
        for (const plat::SavedFile& file : GameSavedFiles()) {
            n.push_back(file.name);
            n.push_back(file.name + kTemporarySuffix);
        }
        return n;
    }();
    return names;
}

bool IsRunFileName(const std::string& name) {
    const std::vector<std::string>& names = FileNames();
    return name == kLockName || std::find(names.begin(), names.end(), name) != names.end();
}

struct flock WholeFileLock() {
    struct flock whole {};
    whole.l_type = F_WRLCK;
    whole.l_whence = SEEK_SET;
    return whole;
}

// A small file of /proc whole; empty, with errno set, when it cannot be read.
std::string ReadSmallFile(const char* path) {
    const int fd = open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0) return {};
    std::string text;
    char buffer[1024];
    for (ssize_t n; (n = read(fd, buffer, sizeof buffer)) > 0;) text.append(buffer, static_cast<size_t>(n));
    const int error = errno;
    close(fd);
    errno = error;
    return text;
}

// What tells a process apart from any other that had or will have its pid: the boot it runs in
// (another machine sharing the folder has another), its pid namespace, and when it started.
struct ProcessRecord {
    long long pid = 0;
    std::string boot;
    std::string pidNamespace;
    std::string start;
};

std::string ThisBoot() {
    std::string boot = ReadSmallFile("/proc/sys/kernel/random/boot_id");
    while (!boot.empty() && (boot.back() == '\n' || boot.back() == ' ')) boot.pop_back();
    return boot;
}

std::string ThisPidNamespace() {
    char link[128];
    const ssize_t n = readlink("/proc/self/ns/pid", link, sizeof link - 1);
    return n > 0 ? std::string(link, static_cast<size_t>(n)) : std::string();
}

// A process's state letter and start time (in clock ticks since the boot) from /proc; false when
// there is no such process or it cannot be read.
bool ProcessStart(long long pid, char* state, std::string* start) {
    const std::string stat = ReadSmallFile(("/proc/" + std::to_string(pid) + "/stat").c_str());
    // The command's name, in parentheses, may hold anything: the fields follow its last ')'.
    const size_t close = stat.rfind(')');
    if (close == std::string::npos) return false;
    std::istringstream fields(stat.substr(close + 1));
    std::vector<std::string> f;
    for (std::string field; fields >> field;) f.push_back(field);
    // Fields 3 (the state) to 22 (the start time).
    if (f.size() < 20 || f[0].size() != 1) return false;
    *state = f[0][0];
    *start = f[19];
    return true;
}

ProcessRecord ThisProcess() {
    ProcessRecord self;
    self.pid = getpid();
    self.boot = ThisBoot();
    self.pidNamespace = ThisPidNamespace();
    char state = 0;
    if (!ProcessStart(self.pid, &state, &self.start)) self.start.clear();
    return self;
}

std::string RecordText(const ProcessRecord& r) {
    return "pid " + std::to_string(r.pid) + "\nboot " + r.boot + "\npid-namespace " + r.pidNamespace +
           "\nstart " + r.start + "\n";
}

bool ParseRecord(const std::string& text, ProcessRecord* r) {
    std::istringstream lines(text);
    std::string key, value;
    int fields = 0;
    while (lines >> key >> value) {
        if (key == "pid") {
            char* end = nullptr;
            r->pid = std::strtoll(value.c_str(), &end, 10);
            if (*end || r->pid <= 0) return false;
        } else if (key == "boot") {
            r->boot = value;
        } else if (key == "pid-namespace") {
            r->pidNamespace = value;
        } else if (key == "start") {
            r->start = value;
        } else {
            return false;
        }
        ++fields;
    }
    return fields == 4 && !r->boot.empty() && !r->pidNamespace.empty() && !r->start.empty();
}

// True only when the recorded process has certainly ended: it ran in this boot and this pid
// namespace, and its pid is free or now another process's (a later start time) or a zombie's.
bool CertainlyGone(const ProcessRecord& r, const ProcessRecord& self) {
    if (r.boot != self.boot || r.pidNamespace != self.pidNamespace || r.pid == self.pid) return false;
    if (kill(static_cast<pid_t>(r.pid), 0) != 0 && errno == ESRCH) return true;
    char state = 0;
    std::string start;
    if (!ProcessStart(r.pid, &state, &start)) return false;
    return start != r.start || state == 'Z' || state == 'X';
}

// The folder's device, inode and mount, for telling a folder from one mounted over it.
struct Place {
    dev_t device = 0;
    ino_t inode = 0;
    uint64_t mount = 0;
};

bool PlaceOf(int fd, Place* place) {
    struct statx st {};
    if (statx(fd, "", AT_EMPTY_PATH, STATX_INO | STATX_MNT_ID, &st) != 0 || !(st.stx_mask & STATX_MNT_ID))
        return false;
    place->device = makedev(st.stx_dev_major, st.stx_dev_minor);
    place->inode = st.stx_ino;
    place->mount = st.stx_mnt_id;
    return true;
}

// Whether a call failed for want of descriptors or memory: the folder was not looked at, which is no
// answer about it.
bool OutOfResources(int error) {
    return error == EMFILE || error == ENFILE || error == ENOMEM;
}

// Opens `name` of `parent` as a folder of the parent's own mount, never through a link: a folder
// mounted there (a bind mount of the same file system too) is not entered. -1 for anything else.
int OpenRunFolder(int parent, const char* name, Place* place) {
    const int folder = openat(parent, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (folder < 0) return -1;
    Place above;
    if (!PlaceOf(parent, &above) || !PlaceOf(folder, place)) {
        const int error = errno;
        close(folder);
        errno = error;
        return -1;
    }
    if (place->mount != above.mount || place->device != above.device) {
        close(folder);
        errno = EXDEV;
        return -1;
    }
    return folder;
}

// The names in an open folder (which it leaves open); false with *why when it cannot be read whole.
bool ListFolder(int folder, std::vector<std::string>* names, std::string* why) {
    names->clear();
    // A descriptor of its own for the listing, which closedir closes whatever happens.
    const int listing = openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (listing < 0) {
        *why = std::strerror(errno);
        return false;
    }
    DIR* dir = fdopendir(listing);
    if (!dir) {
        *why = std::strerror(errno);
        close(listing);
        return false;
    }
    for (;;) {
        errno = 0;
        const dirent* entry = readdir(dir);
        if (!entry) break;
        if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0)
            names->emplace_back(entry->d_name);
    }
    const int error = errno;
    closedir(dir);
    if (error != 0) {
        *why = std::strerror(error);
        names->clear();
        return false;
    }
    return true;
}

// Removes what a run's folder holds, by name, its lock file last (a removal cut short leaves the
// folder to a later sweep), then the folder `name` of `parent`. A name that is a folder or a mount
// is never entered: it stays, and so does the run's folder.
void RemoveByName(int parent, const char* name, int folder) {
    bool all = true;
    for (const std::string& file : FileNames())
        if (unlinkat(folder, file.c_str(), 0) != 0 && errno != ENOENT) all = false;
    if (all && (unlinkat(folder, kLockName, 0) == 0 || errno == ENOENT)) unlinkat(parent, name, AT_REMOVEDIR);
}

// Whether the folder holds only what a run's folder holds: regular files of this user's under the
// names a run gives them. False with *failed set when it could not be listed.
bool HoldsOnlyRunFiles(int folder, std::string* failed) {
    failed->clear();
    std::vector<std::string> inside;
    if (!ListFolder(folder, &inside, failed)) return false;
    for (const std::string& entry : inside) {
        if (!IsRunFileName(entry)) return false;
        struct stat file;
        if (fstatat(folder, entry.c_str(), &file, AT_SYMLINK_NOFOLLOW) != 0) return false;
        if (!S_ISREG(file.st_mode) || file.st_uid != getuid()) return false;
    }
    return true;
}

// Whether the run's lock file is of this user's, held by no one, and records a process that has
// certainly ended. The lock file is closed again before anything is unlinked: FUSE keeps an open
// file that is unlinked under another name, and the folder could not go.
bool OwnerCertainlyGone(int folder, const ProcessRecord& self, std::string* failed) {
    const int lock = openat(folder, kLockName, O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (lock < 0) {
        if (OutOfResources(errno)) *failed = std::strerror(errno);
        return false;
    }
    struct stat st;
    struct flock whole = WholeFileLock();
    char text[512];
    ssize_t n = -1;
    bool free = fstat(lock, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == getuid();
    if (free) free = fcntl(lock, F_SETLK, &whole) == 0;
    if (free) n = pread(lock, text, sizeof text - 1, 0);
    close(lock);
    ProcessRecord record;
    if (n <= 0 || !ParseRecord(std::string(text, static_cast<size_t>(n)), &record)) return false;
    return CertainlyGone(record, self);
}

// Closes this process's descriptors of the files in a run's folder, so that on FUSE, which keeps a
// file unlinked while open under another name, the folder can go. The run is over by then: the
// game's single-instance lock, which the platform holds open to the process's end, goes with them.
void CloseDescriptorsOfFilesIn(int folder) {
    std::vector<std::pair<dev_t, ino_t>> files;
    std::vector<std::string> names = FileNames();
    names.push_back(kLockName);
    for (const std::string& name : names) {
        struct stat st;
        if (fstatat(folder, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode))
            files.emplace_back(st.st_dev, st.st_ino);
    }
    if (files.empty()) return;
    DIR* fds = opendir("/proc/self/fd");
    if (!fds) return;
    std::vector<int> open;
    while (const dirent* entry = readdir(fds)) {
        char* end = nullptr;
        const long fd = std::strtol(entry->d_name, &end, 10);
        if (*end == '\0' && end != entry->d_name && fd != dirfd(fds) && fd != folder)
            open.push_back(static_cast<int>(fd));
    }
    closedir(fds);
    for (const int fd : open) {
        struct stat st;
        if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode) &&
            std::find(files.begin(), files.end(), std::make_pair(st.st_dev, st.st_ino)) != files.end())
            close(fd);
    }
}

// The folder that holds `path` (absolute) and the last part's name.
void SplitPath(const std::string& path, std::string* parent, std::string* name) {
    const size_t slash = path.rfind('/');
    *parent = slash == 0 ? "/" : path.substr(0, slash);
    *name = path.substr(slash + 1);
}

}  // namespace

const std::vector<plat::SavedFile>& GameSavedFiles() {
    static const std::vector<plat::SavedFile> files = [] {
        std::vector<plat::SavedFile> f = {
            {"Config.inf", "Config.inf"},
            {VumiManagement::kScorePath, "score.dat"},
            {VumiEnemyControl::kErrorLog, "VECAnalizy.txt"},
        };
        // The shipped demos are read where they are until one is recorded.
        for (const char* demo : VumiStage::kReplayFiles)
            f.push_back({demo, std::filesystem::path(plat::NormalisePath(demo)).filename().string(), true});
        return f;
    }();
    return files;
}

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

bool RunFolder::Make(const std::string& temporary, std::string* why) {
    if (Made()) return true;
    std::string pattern = (temporary == "/" ? "" : temporary) + "/" + kPrefix + "XXXXXX";
    if (!mkdtemp(pattern.data())) {
        *why = std::strerror(errno);
        return false;
    }
    std::string parentPath, name;
    SplitPath(pattern, &parentPath, &name);
    const int parent = open(parentPath.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    Place place;
    const int folder = parent < 0 ? -1 : OpenRunFolder(parent, name.c_str(), &place);
    int lock = -1;
    std::string failed;
    if (folder < 0) {
        failed = errno != 0 ? std::strerror(errno) : "not a folder of its own mount";
    } else {
        lock = openat(folder, kNewLockName, O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        // A record lock belongs to this process alone (a child it forks does not keep it), and ends
        // with it however it ends; the record tells where such locks do not reach.
        const struct flock whole = WholeFileLock();
        const std::string record = RecordText(ThisProcess());
        if (lock < 0) {
            failed = std::strerror(errno);
        } else if (fcntl(lock, F_SETLK, &whole) != 0) {
            failed = std::strerror(errno);
        } else if (write(lock, record.data(), record.size()) != static_cast<ssize_t>(record.size())) {
            failed = errno != 0 ? std::strerror(errno) : "a short write";
        } else if (renameat(folder, kNewLockName, folder, kLockName) != 0) {
            failed = std::strerror(errno);
        }
    }
    if (!failed.empty()) {
        *why = pattern + ": " + failed;
        if (lock >= 0) close(lock);
        if (folder >= 0) {
            unlinkat(folder, kNewLockName, 0);
            close(folder);
        }
        if (parent >= 0) {
            unlinkat(parent, name.c_str(), AT_REMOVEDIR);
            close(parent);
        }
        return false;
    }
    close(folder);
    close(parent);
    path_ = pattern;
    lock_ = lock;
    g_ownFolders.emplace_back(place.device, place.inode);
    device_ = place.device;
    inode_ = place.inode;
    return true;
}

void RunFolder::Remove() {
    if (!Made()) return;
    // Closed before its file is unlinked: on FUSE an open file unlinked is kept under another name,
    // and the folder could not go. The record keeps a sweep away meanwhile.
    close(lock_);
    lock_ = -1;
    g_ownFolders.erase(std::remove(g_ownFolders.begin(), g_ownFolders.end(), std::make_pair(device_, inode_)),
                       g_ownFolders.end());
    std::string parentPath, name;
    SplitPath(path_, &parentPath, &name);
    path_.clear();
    const int parent = open(parentPath.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (parent < 0) return;
    Place place;
    // Only the folder it made: not one put in its place or mounted over it since.
    if (const int folder = OpenRunFolder(parent, name.c_str(), &place); folder >= 0) {
        if (place.device == device_ && place.inode == inode_) {
            CloseDescriptorsOfFilesIn(folder);
            RemoveByName(parent, name.c_str(), folder);
        }
        close(folder);
    }
    close(parent);
}

bool SweepEndedRuns(const std::string& temporary, std::string* why) {
    // What the records of live runs are told apart by, read once.
    errno = 0;
    const ProcessRecord self = ThisProcess();
    if (self.boot.empty() || self.pidNamespace.empty() || self.start.empty()) {
        *why = temporary + ": this process's boot, pid namespace or start cannot be read (" +
               std::strerror(errno) + ")";
        return false;
    }
    const int top = open(temporary.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (top < 0) {
        *why = temporary + ": " + std::strerror(errno);
        return false;
    }
    std::vector<std::string> names;
    std::string failed;
    if (!ListFolder(top, &names, &failed)) {
        *why = temporary + ": " + failed;
        close(top);
        return false;
    }
    // Each folder that cannot be looked at is told (the first in *why), and stays.
    bool listed = true;
    auto cannotLook = [&](const std::string& name, const std::string& what) {
        if (listed) *why = temporary + "/" + name + ": " + what;
        listed = false;
    };
    for (const std::string& name : names) {
        if (!IsRunFolderName(name.c_str())) continue;
        struct stat st;
        if (fstatat(top, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISDIR(st.st_mode) ||
            st.st_uid != getuid())
            continue;
        // Not even opened when it is this process's own.
        if (IsOwnFolder(st.st_dev, st.st_ino)) continue;
        Place place;
        const int folder = OpenRunFolder(top, name.c_str(), &place);
        if (folder < 0) {
            if (OutOfResources(errno)) cannotLook(name, std::strerror(errno));
            continue;
        }
        // The folder opened is the one looked at, and holds only what a run's folder holds.
        failed.clear();
        bool ended = place.device == st.st_dev && place.inode == st.st_ino;
        if (ended) ended = HoldsOnlyRunFiles(folder, &failed);
        if (ended) ended = OwnerCertainlyGone(folder, self, &failed);
        if (!failed.empty()) cannotLook(name, failed);
        if (ended) RemoveByName(top, name.c_str(), folder);
        close(folder);
    }
    close(top);
    return listed;
}

bool StartSaveFolder(const std::string& folder, std::string* why) {
    // Far above any settings file or ranking: Config.inf holds at most 128 lines, score.dat 128
    // records.
    constexpr uint64_t kLargestCopied = uint64_t{1} << 20;
    for (const char* path : {"Config.inf", VumiManagement::kScorePath}) {
        const plat::SavedFile* saved = nullptr;
        for (const plat::SavedFile& file : GameSavedFiles())
            if (file.path == path) saved = &file;
        const std::string copy = folder + "/" + saved->name;
        struct stat st;
        if (lstat(copy.c_str(), &st) == 0) continue;  // the save folder's own
        const std::string original = plat::ResolvePath(path);
        std::vector<uint8_t> bytes;
        if (!plat::ReadFileWithin(original, kLargestCopied, &bytes)) {
            if (errno == ENOENT) continue;  // the game starts without it too
            *why = "cannot copy " + std::filesystem::absolute(original).string() + ": " +
                   (errno == EISDIR   ? "a folder, not a file"
                    : errno == EINVAL ? "not a regular file"
                    : errno == EFBIG  ? "larger than any the game writes"
                                      : std::strerror(errno));
            return false;
        }
        const int fd = open(copy.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd < 0) {
            *why = "cannot write " + copy + ": " + std::strerror(errno);
            return false;
        }
        const ssize_t n = write(fd, bytes.data(), bytes.size());
        const int error = n < 0 ? errno : ENOSPC;
        const bool written = n == static_cast<ssize_t>(bytes.size());
        if (close(fd) != 0 || !written) {
            *why = "cannot write " + copy + ": " + std::strerror(written ? errno : error);
            unlink(copy.c_str());
            return false;
        }
    }
    return true;
}

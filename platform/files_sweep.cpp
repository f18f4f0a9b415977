// The names of temporaries, and the sweep of those that writers killed before their renames left.
// A temporary's name is one no person or other program gives a file: ".#", the name of the file it
// is to replace, a dot and six letters or digits. A file of such a name beside the file is removed
// only when it is a regular file (never followed through a link), no live writer holds its lock,
// and it was not modified for kLeftoverAge: a writer whose lock cannot be seen from here (through
// another view of the folder, or on a file system without locks) is done long before that.
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <compare>
#include <ctime>
#include <map>
#include <mutex>
#include <vector>

#include "platform/files_paths_internal.h"
#include "platform/files_sweep_internal.h"

namespace plat::files {

namespace {

constexpr char kPrefix[] = ".#";
constexpr size_t kPrefixLength = sizeof kPrefix - 1;
constexpr size_t kRandomLetters = 6;  // mkostemps' XXXXXX
constexpr time_t kLeftoverAge = 15 * 60;

bool LetterOrDigit(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
}

// The file a folder's entry is a temporary of (its last part), by its name; empty when it is none.
std::string TemporaryOf(const std::string& entry) {
    if (entry.size() <= kPrefixLength + 1 + kRandomLetters || entry.compare(0, kPrefixLength, kPrefix) != 0)
        return {};
    const size_t dot = entry.size() - kRandomLetters - 1;
    if (entry[dot] != '.') return {};
    for (size_t i = dot + 1; i < entry.size(); ++i)
        if (!LetterOrDigit(entry[i])) return {};
    return entry.substr(kPrefixLength, dot - kPrefixLength);
}

// A folder as the system knows it, however it is spelled (".", a link to it, after a chdir).
struct FolderId {
    dev_t device;
    ino_t inode;
    auto operator<=>(const FolderId&) const = default;
};

// The temporaries each folder held when this process first saved there, by the file they are of,
// that no save of this process has removed yet. A folder is read once a run, so that saves of many
// files into one large folder (a runner's frames) cost no more for it; a leftover of another writer
// killed later in the run waits for the next run.
std::mutex g_leftoversMutex;
std::map<FolderId, std::map<std::string, std::vector<std::string>>> g_leftovers;

std::vector<std::string> TakeLeftovers(int folder, FolderId id, const std::string& file) {
    std::lock_guard lock(g_leftoversMutex);
    auto [found, first] = g_leftovers.try_emplace(id);
    if (first) {
        const int listed = fcntl(folder, F_DUPFD_CLOEXEC, 0);
        if (DIR* dir = listed >= 0 ? fdopendir(listed) : nullptr) {
            while (const dirent* entry = readdir(dir)) {
                const std::string name = entry->d_name;
                if (std::string of = TemporaryOf(name); !of.empty()) found->second[of].push_back(name);
            }
            closedir(dir);
        } else if (listed >= 0) {
            close(listed);
        }
    }
    std::vector<std::string> names;
    if (const auto of = found->second.find(file); of != found->second.end()) {
        names = std::move(of->second);
        found->second.erase(of);
    }
    return names;
}

void KeepLeftovers(FolderId id, const std::string& file, std::vector<std::string> names) {
    if (names.empty()) return;
    std::lock_guard lock(g_leftoversMutex);
    auto& kept = g_leftovers[id][file];
    kept.insert(kept.end(), names.begin(), names.end());
}

bool SameFile(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

}  // namespace

std::string TemporaryTemplate(const std::string& target) {
    const size_t slash = target.find_last_of('/');
    const std::string file = slash == std::string::npos ? target : target.substr(slash + 1);
    return FolderOf(target) + "/" + kPrefix + file + "." + std::string(kRandomLetters, 'X');
}

void SweepLeftovers(const std::string& target) {
    const int error = errno;
    const size_t slash = target.find_last_of('/');
    const std::string file = slash == std::string::npos ? target : target.substr(slash + 1);
    const int folder = open(FolderOf(target).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    struct stat st;
    if (folder < 0 || fstat(folder, &st) != 0) {
        if (folder >= 0) close(folder);
        errno = error;
        return;
    }
    const FolderId id{st.st_dev, st.st_ino};
    const time_t now = time(nullptr);
    std::vector<std::string> held;
    for (const std::string& name : TakeLeftovers(folder, id, file)) {
        // Anything but a regular file (a folder, a link, a FIFO) is not ours, and is never opened.
        struct stat named, opened;
        if (fstatat(folder, name.c_str(), &named, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(named.st_mode))
            continue;
        const int fd =
            openat(folder, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
        if (fd < 0) continue;
        // A lock that cannot be taken is a live writer's; where locks are not kept, the age says it.
        const bool locked = flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
        if (fstat(fd, &opened) == 0 && S_ISREG(opened.st_mode) && SameFile(named, opened)) {
            if (locked || opened.st_mtime > now - kLeftoverAge) {
                held.push_back(name);  // looked at again at the next save
            } else if (fstatat(folder, name.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0 &&
                       SameFile(named, opened)) {
                unlinkat(folder, name.c_str(), 0);
            }
        }
        close(fd);
    }
    close(folder);
    KeepLeftovers(id, file, std::move(held));
    errno = error;
}

}  // namespace plat::files

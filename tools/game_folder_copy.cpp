/*
 * Builds a second game folder: the tree under data is copied byte for byte, while the other data
 * folders are rebuilt as real folders holding symbolic links to the original's files.
 * CopyGameFolder makes the target and hands each top folder to one Copier, where Descend makes a
 * folder and a walk goes through its entries, coming back to Descend for each subfolder. As the
 * Copier is shared, its limits on entries and bytes hold for the whole copy. The first failure
 * ends it with the reason in *why, and what was made until then stays on disk.
 * LiesInsideGameFolder is a separate question about real paths.
 */
#include "tools/game_folder_copy.h"

#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

#include "platform/files.h"
#include "settings/game_folder.h"

namespace {

// The names in an open folder, sorted, without "." and "..".
std::vector<std::string> Entries(int folder) {
    std::vector<std::string> names;
    // closedir closes the descriptor it was given, so it gets a duplicate and the caller's stays
    // open. Both share one read position, so an open folder can be listed only once.
    if (DIR* dir = fdopendir(dup(folder))) {
        while (const dirent* entry = readdir(dir))
            if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0)
                names.emplace_back(entry->d_name);
        closedir(dir);
    }
    // readdir gives no fixed order. Sorted, the same tree is walked the same way each time and
    // stops at the same entry when a limit is hit.
    std::sort(names.begin(), names.end());
    return names;
}

const char* KindOf(mode_t mode) {
    if (S_ISFIFO(mode)) return "a FIFO";
    if (S_ISSOCK(mode)) return "a socket";
    if (S_ISCHR(mode) || S_ISBLK(mode)) return "a device";
    return "neither a file nor a folder";
}

// A file descriptor closed with its scope.
struct Fd {
    // Negative when the open failed; the destructor then closes nothing, and users test it right
    // after construction.
    int fd;
    explicit Fd(int f) : fd(f) {}
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    ~Fd() {
        if (fd >= 0) close(fd);
    }
};

// A method that returns false has already written *why_, so callers just pass the false on.
// Entries are reached by name from open folders; the full paths beside them serve the messages
// and, in LinkTree, the links.
class Copier {
public:
    explicit Copier(std::string* why) : why_(why) {}

    using Walk = bool (Copier::*)(int from, const std::string& fromPath, int to, const std::string& toPath,
                                  int depth);

    // Makes the folder `name` in `to` for the open folder `in` and walks it.
    bool Descend(Walk walk, int in, const std::string& source, int to, const std::string& name,
                 const std::string& target, int depth) {
        struct stat st;
        if (fstat(in, &st) != 0) return Failed("cannot read " + source);
        // The top folders have depth 1, so depth kCopyMaxDepth still passes and the next is
        // refused. This bounds the recursion and the open descriptors too, since each level keeps
        // its source and its copy open until its subtree is done.
        if (depth > kCopyMaxDepth)
            return Refused(source + ": folders nested more than " + std::to_string(kCopyMaxDepth) + " deep");
        // Always the run's own to write in and remove.
        if (mkdirat(to, name.c_str(), (st.st_mode & 0777) | 0700) != 0)
            return Failed("cannot make " + target);
        const Fd out(openat(to, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        if (out.fd < 0) return Failed("cannot make " + target);
        return (this->*walk)(in, source, out.fd, target, depth);
    }

    // data/: files and folders copied.
    bool CopyTree(int from, const std::string& fromPath, int to, const std::string& toPath, int depth) {
        for (const std::string& name : Entries(from)) {
            const std::string source = fromPath + "/" + name;
            const std::string target = toPath + "/" + name;
            struct stat st;
            if (!Look(from, name, source, &st)) return false;
            if (S_ISLNK(st.st_mode) && (fstatat(from, name.c_str(), &st, 0) != 0 || S_ISDIR(st.st_mode)))
                continue;  // broken, or a folder: nothing the game reads or writes
            // For a link, st now describes its target: a link to a file becomes a plain file with
            // the target's content, and a link to a FIFO ends the copy. Only a real folder gets
            // here as a folder, so links cannot lead the walk in circles.
            if (S_ISDIR(st.st_mode)) {
                if (!DescendInto(&Copier::CopyTree, from, name, source, to, target, depth)) return false;
            } else if (S_ISREG(st.st_mode)) {
                if (!CopyFile(from, name, source, st, to, target)) return false;
            } else {
                return NotCopied(source, st.st_mode);
            }
        }
        return true;
    }

    // The archives' folders: folders made, everything else linked (a linked folder left out).
    bool LinkTree(int from, const std::string& fromPath, int to, const std::string& toPath, int depth) {
        for (const std::string& name : Entries(from)) {
            const std::string source = fromPath + "/" + name;
            const std::string target = toPath + "/" + name;
            struct stat st;
            if (!Look(from, name, source, &st)) return false;
            if (S_ISDIR(st.st_mode)) {
                if (!DescendInto(&Copier::LinkTree, from, name, source, to, target, depth)) return false;
                continue;
            }
            // A link whose target cannot be looked at fails the middle test and goes on to
            // symlinkat. The link made there holds source as its text, and a relative text would
            // be looked up from the link's own folder, so the path handed down has to be absolute.
            if (S_ISLNK(st.st_mode) && fstatat(from, name.c_str(), &st, 0) == 0 && S_ISDIR(st.st_mode))
                continue;
            // A broken link is linked, and missed as the game misses it.
            if (symlinkat(source.c_str(), to, name.c_str()) != 0) return Failed("cannot make " + target);
        }
        return true;
    }

private:
    // Reads errno, so it has to come straight after the call that failed.
    bool Failed(const std::string& what) {
        *why_ = what + ": " + std::strerror(errno);
        return false;
    }

    bool Refused(const std::string& what) {
        *why_ = what + ", more than a run's own copy takes";
        return false;
    }

    bool NotCopied(const std::string& source, mode_t mode) {
        *why_ = "cannot copy " + source + ": " + KindOf(mode) + ", not a file or a folder";
        return false;
    }

    // Counts the entry and looks at it itself (a link as a link).
    bool Look(int from, const std::string& name, const std::string& source, struct stat* st) {
        // Skipped links and folders count as well, the top folders do not. Entry number
        // kCopyMaxEntries is still taken.
        if (++entries_ > kCopyMaxEntries)
            return Refused(source + ": more than " + std::to_string(kCopyMaxEntries) + " entries");
        if (fstatat(from, name.c_str(), st, AT_SYMLINK_NOFOLLOW) != 0) return Failed("cannot read " + source);
        return true;
    }

    bool DescendInto(Walk walk, int from, const std::string& name, const std::string& source, int to,
                     const std::string& target, int depth) {
        // If a link has replaced the folder since Look, the open fails instead of following it.
        const Fd in(openat(from, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        if (in.fd < 0) return Failed("cannot read " + source);
        return Descend(walk, in.fd, source, to, name, target, depth + 1);
    }

    bool TooLarge(const std::string& source) {
        return Refused(source + ": more than " + std::to_string(kCopyMaxBytes >> 20) + " MiB of data");
    }

    // `st` is the file's own (a link's target's).
    bool CopyFile(int from, const std::string& name, const std::string& source, const struct stat& st, int to,
                  const std::string& target) {
        // Told before anything is written: a large file, even a sparse one, costs its whole size.
        if (static_cast<uint64_t>(st.st_size) > kCopyMaxBytes - bytes_) return TooLarge(source);
        // Never blocking, and of a regular file only, whatever took its place since it was looked at.
        const Fd in(openat(from, name.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
        struct stat opened;
        if (in.fd < 0 || fstat(in.fd, &opened) != 0) return Failed("cannot read " + source);
        if (!S_ISREG(opened.st_mode)) return NotCopied(source, opened.st_mode);
        // The name must be new in the copy. Unlike folders, files get no owner bits added: one
        // with mode 0444 stays read-only, yet can be filled here, as the mode binds only later
        // opens.
        const Fd out(openat(to, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                            opened.st_mode & 0777));
        if (out.fd < 0) return Failed("cannot make " + target);
        char block[65536];
        for (;;) {
            const ssize_t n = read(in.fd, block, sizeof block);
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) return Failed("cannot read " + source);
            if (n == 0) break;
            // One that grew past the bound since it was looked at.
            if (static_cast<uint64_t>(n) > kCopyMaxBytes - bytes_) return TooLarge(source);
            // Added only after the check, so bytes_ never exceeds kCopyMaxBytes and the
            // subtractions cannot wrap. With 10 bytes left, a block of 10 is taken and one of 11
            // refused.
            bytes_ += static_cast<uint64_t>(n);
            // A write may take less than asked: if 4096 of 65536 bytes go out, the next starts at
            // block + 4096 with 61440 left.
            for (ssize_t done = 0; done < n;) {
                const ssize_t w = write(out.fd, block + done, static_cast<size_t>(n - done));
                if (w < 0 && errno == EINTR) continue;
                if (w < 0) return Failed("cannot write " + target);
                done += w;
            }
        }
        return true;
    }

    std::string* why_;
    uint64_t bytes_ = 0;
    int entries_ = 0;
};

// The real path of an existing entry; empty when there is none.
std::string RealPath(const std::string& path) {
    char resolved[PATH_MAX];
    return realpath(path.c_str(), resolved) ? std::string(resolved) : std::string();
}

}  // namespace

// The parent of `copy` must exist and `copy` itself must not, as mkdir refuses a name already
// there. A data folder that cannot be opened fails the whole copy.
bool CopyGameFolder(const std::string& original, const std::string& copy, std::string* why) {
    const Fd to(mkdir(copy.c_str(), 0700) == 0
                    ? open(copy.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC)
                    : -1);
    if (to.fd < 0) {
        *why = "cannot make " + copy + ": " + std::strerror(errno);
        return false;
    }
    Copier copier(why);
    for (const char* name : kGameDataFolders) {
        // The folder itself may be a link, as the game follows one.
        const std::string source = plat::ResolvePath(original + "/" + name);
        const Fd from(open(source.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        if (from.fd < 0) {
            *why = "cannot read " + source + ": " + std::strerror(errno);
            return false;
        }
        // What is written to a copied file stays in the copy; a write through a link would reach
        // the original.
        const Copier::Walk walk = std::strcmp(name, "data") == 0 ? &Copier::CopyTree : &Copier::LinkTree;
        if (!copier.Descend(walk, from.fd, source, to.fd, name, copy + "/" + name, 1)) return false;
    }
    return true;
}

// Both sides are compared as real paths, so links and ".." make no difference. A folder that does
// not exist is not inside.
bool LiesInsideGameFolder(const std::string& folder, const std::string& original) {
    const std::string real = RealPath(folder);
    if (real.empty()) return false;
    // A data folder may be a link to somewhere else, so its real place counts beside the game
    // folder's own.
    std::vector<std::string> places = {RealPath(original)};
    for (const char* name : kGameDataFolders)
        places.push_back(RealPath(plat::ResolvePath(original + "/" + name)));
    for (const std::string& place : places) {
        // An empty place would be a prefix of every path, and real[0] is '/', so every folder
        // would seem to lie inside.
        if (place.empty()) continue;
        // The slash test keeps neighbours apart: for "/g/vumi", "/g/vumi/save" has '/' at index 7
        // and matches, "/g/vumi2" has '2' there and does not. The root already ends in its slash,
        // so it is let through by itself.
        if (real == place || (real.size() > place.size() && real.compare(0, place.size(), place) == 0 &&
                              (place == "/" || real[place.size()] == '/')))
            return true;
    }
    return false;
}

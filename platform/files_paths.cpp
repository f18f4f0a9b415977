// Spelling and resolving the paths the game names.
#include <dirent.h>
#include <strings.h>
#include <sys/stat.h>

#include <vector>

#include "platform/files.h"
#include "platform/files_paths_internal.h"

namespace plat {

namespace files {

// Follows links, so a link to nothing counts as absent, as does a path that stat cannot reach for
// want of rights.
bool Exists(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0;
}

// Gives "a" for "a/b", "/" for "/b" and "." for "b", so a caller can open the result as a folder
// without testing for an empty string.
std::string FolderOf(const std::string& path) {
    size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string Under(const std::string& base, const std::string& relative) {
    return base.empty() ? relative : base + "/" + relative;
}

namespace {

std::string Join(const std::string& built, const std::string& part) {
    if (built.empty()) return part;
    return built.back() == '/' ? built + part : built + "/" + part;
}

}  // namespace

// The answer leaves `base` out. One part with no match gives back `norm` as it came, dropping the
// parts already matched. With data/hero.png on disk, "Data/Hero.PNG" becomes "data" after the
// first part and "data/hero.png" after the second.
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
        std::string candidate = Join(built, part);
        // An exact name wins, so the folder is read only for a part that is missing as spelled; of
        // several names that differ only in case, the first that readdir gives is taken.
        if (!Exists(Under(base, candidate)) && part != "." && part != "..") {
            std::string folder = built.empty() ? "." : built;
            if (DIR* dir = opendir(Under(base, folder).c_str())) {
                while (dirent* entry = readdir(dir)) {
                    if (strcasecmp(entry->d_name, part.c_str()) == 0) {
                        candidate = Join(built, entry->d_name);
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

// Works on the text alone, without asking the disk, so a link before ".." is not followed.
// "a/./b/../c" gives "a/c", "a/.." gives an empty string, and "a/../../b" fails with *folded left
// as it was.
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

}  // namespace files

std::string NormalisePath(const std::string& path) {
    // An absolute path is this system's spelling already: a '\' in it is part of a name.
    const bool absolute = !path.empty() && path[0] == '/';
    std::string out;
    out.reserve(path.size());
    size_t i = 0;
    // A path that starts with '\' names the game's own drive root, which here is the game folder.
    bool rootOfDrive = !path.empty() && path[0] == '\\';
    // The whole run of leading separators goes, since one left over would make the path absolute:
    // "\save\a.dat" becomes "save/a.dat".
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

}  // namespace plat

#include "platform/files.h"

#include <dirent.h>
#include <strings.h>
#include <sys/stat.h>

#include <vector>

namespace plat {

namespace {

bool Exists(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0;
}

}  // namespace

std::string NormalisePath(const std::string& path) {
    std::string out;
    out.reserve(path.size());
    size_t i = 0;
    // A path that starts with '\' names the game's own drive root, which here is the game folder.
    bool rootOfDrive = !path.empty() && path[0] == '\\';
    if (rootOfDrive) {
        while (i < path.size() && (path[i] == '\\' || path[i] == '/')) ++i;
    }
    for (; i < path.size(); ++i) {
        char c = path[i] == '\\' ? '/' : path[i];
        if (c == '/' && !out.empty() && out.back() == '/') continue;
        out += c;
    }
    while (out.size() >= 2 && out[0] == '.' && out[1] == '/') out.erase(0, 2);
    return out;
}

std::string ResolvePath(const std::string& path) {
    std::string norm = NormalisePath(path);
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

FILE* OpenFile(const std::string& path, const char* mode) {
    return std::fopen(ResolvePath(path).c_str(), mode);
}

bool FileExists(const std::string& path) {
    return Exists(ResolvePath(path));
}

}  // namespace plat

#pragma once
// Files as the suites look at them: the bytes of one, how often a text says something, the names
// in a folder, and the state of a folder to compare before and after a run.
#include <sys/stat.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <string>
#include <system_error>
#include <vector>

namespace vumi_test {

// The file's bytes; empty when it cannot be read.
inline std::string ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The same as bytes to index.
inline std::vector<uint8_t> ReadBytes(const std::filesystem::path& path) {
    const std::string bytes = ReadFile(path);
    return std::vector<uint8_t>(bytes.begin(), bytes.end());
}

// How often `part` occurs in `text`, without overlaps.
inline size_t CountOf(const std::string& text, const std::string& part) {
    size_t n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size())) ++n;
    return n;
}

// The names in `folder`, sorted. A folder that cannot be read throws, and so fails the test: an
// empty list would say the folder is there and empty.
inline std::vector<std::string> FolderNames(const std::filesystem::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// The names in a file's folder that begin with its name and a dot, or with ".#", its name and a dot
// ("score.dat.tmp", ".#score.dat.Xy3kQ0"): whatever a save of it could have left beside it.
inline std::vector<std::string> NamesBeside(const std::filesystem::path& file) {
    std::vector<std::string> names;
    const std::string prefix = file.filename().string() + ".";
    for (const std::string& name : FolderNames(file.parent_path()))
        if (name.rfind(prefix, 0) == 0 || name.rfind(".#" + prefix, 0) == 0) names.push_back(name);
    return names;
}

// Every entry under `folder`, and the folder itself (its time changes when a file is made there and
// removed again), by its path below the folder: its kind, a link's target or a file's bytes (a
// digest), its size, time and mode. Two states are equal only when nothing was made, removed or
// written. A file larger than any our programs write (a sparse one, say) is told by its size and
// time alone, which a write changes too.
inline std::map<std::string, std::string> FolderListing(const std::filesystem::path& folder) {
    namespace fs = std::filesystem;
    constexpr off_t kLargestRead = 64 << 20;
    std::map<std::string, std::string> state;
    const auto add = [&](const fs::path& path) {
        struct stat st {};
        std::error_code failed;
        std::string what = lstat(path.c_str(), &st) != 0 ? "gone"
                           : S_ISLNK(st.st_mode)         ? "link " + fs::read_symlink(path, failed).string()
                           : S_ISDIR(st.st_mode)         ? "folder"
                           : S_ISREG(st.st_mode) && st.st_size > kLargestRead ? "large file"
                           : S_ISREG(st.st_mode)
                               ? "file " + std::to_string(std::hash<std::string>{}(ReadFile(path)))
                               : "other";
        what += " size " + std::to_string(st.st_size) + " time " + std::to_string(st.st_mtim.tv_sec) + "." +
                std::to_string(st.st_mtim.tv_nsec) + " mode " + std::to_string(st.st_mode);
        state[path.lexically_relative(folder).string()] = what;
    };
    add(folder);
    std::error_code failed;
    for (auto it = fs::recursive_directory_iterator(folder, failed); !failed && it != fs::end(it);
         it.increment(failed))
        add(it->path());
    return state;
}

}  // namespace vumi_test

#pragma once
// Temporary folders and files of their own for one test or one fuzz input: names made unique by
// mkdtemp/mkstemp, so suites of several trees running at once never meet, and removed with
// everything in them when the object goes.
#include <stdlib.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

namespace vumi_test {

class TempFolder {
public:
    explicit TempFolder(const std::string& prefix = "vumi") {
        std::string pattern = (std::filesystem::temp_directory_path() / (prefix + "-XXXXXX")).string();
        if (mkdtemp(pattern.data()) != nullptr) path_ = pattern;
    }
    ~TempFolder() {
        std::error_code ignored;
        if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    // Empty when no folder could be made.
    const std::filesystem::path& Path() const { return path_; }
    std::filesystem::path operator/(const std::filesystem::path& name) const { return path_ / name; }

private:
    std::filesystem::path path_;
};

// A file holding the given bytes, in the given folder (the system's temporary folder by default);
// Path() is empty when it could not be written.
class TempFile {
public:
    TempFile(const void* data, size_t size, const std::string& prefix = "vumi",
             const std::filesystem::path& folder = std::filesystem::temp_directory_path()) {
        std::string pattern = (folder / (prefix + "-XXXXXX")).string();
        const int fd = mkstemp(pattern.data());
        if (fd < 0) return;
        path_ = pattern;
        const auto* p = static_cast<const uint8_t*>(data);
        for (size_t left = size; left > 0;) {
            const ssize_t n = ::write(fd, p, left);
            if (n <= 0) {
                ::unlink(path_.c_str());
                path_.clear();
                break;
            }
            p += n;
            left -= static_cast<size_t>(n);
        }
        ::close(fd);
    }
    ~TempFile() {
        if (!path_.empty()) ::unlink(path_.c_str());
    }
    TempFile(const TempFile&) = delete;
    TempFile& operator=(const TempFile&) = delete;

    const std::string& Path() const { return path_; }

private:
    std::string path_;
};

// Works in the given folder until the object goes, then returns to where the process was (a fuzzer
// names its corpus files relative to that).
class WorkIn {
public:
    explicit WorkIn(const std::filesystem::path& folder) {
        std::error_code ec;
        previous_ = std::filesystem::current_path(ec);
        std::filesystem::current_path(folder, ec);
        ok_ = !ec;
    }
    ~WorkIn() {
        std::error_code ignored;
        std::filesystem::current_path(previous_, ignored);
    }
    WorkIn(const WorkIn&) = delete;
    WorkIn& operator=(const WorkIn&) = delete;

    bool Ok() const { return ok_; }

private:
    std::filesystem::path previous_;
    bool ok_ = false;
};

// A folder of its own, made like TempFolder's, that lives until the process that made it ends,
// for fixtures that hand out paths: a forked child that ends through exit() leaves it to its
// parent. Empty when no folder could be made.
inline std::filesystem::path ProcessTempFolder(const std::string& prefix) {
    struct Made {
        pid_t owner = getpid();
        std::vector<std::filesystem::path> paths;
        ~Made() {
            if (getpid() != owner) return;
            std::error_code ignored;
            for (const auto& p : paths) std::filesystem::remove_all(p, ignored);
        }
    };
    static Made made;
    std::string pattern = (std::filesystem::temp_directory_path() / (prefix + "-XXXXXX")).string();
    if (mkdtemp(pattern.data()) == nullptr) return {};
    made.paths.push_back(pattern);
    return pattern;
}

}  // namespace vumi_test

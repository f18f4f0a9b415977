#pragma once
// Starts one of our programs as a child, in a folder of its own, with standard error to a file and
// its environment the parent's but for the variables given.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

namespace vumi_test {

// set: "NAME=value" entries to set; drop: names (with their "=") to leave out of the parent's
// environment as well. Returns the child's pid, or -1.
inline pid_t StartProgram(const char* path, const char* name, const std::string& folder,
                          const std::vector<std::string>& set, const std::vector<std::string>& drop,
                          const std::string& errors) {
    // Everything the child needs is made before the fork.
    std::vector<std::string> env = set;
    for (char** e = environ; *e; ++e) {
        const std::string entry = *e;
        bool replaced = false;
        for (const std::vector<std::string>* names : {&set, &drop})
            for (const std::string& n : *names)
                replaced |= entry.compare(0, n.find('=') + 1, n, 0, n.find('=') + 1) == 0;
        if (!replaced) env.push_back(entry);
    }
    std::vector<char*> envp;
    for (std::string& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    const pid_t pid = fork();
    if (pid == 0) {
        const int log = open(errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (log >= 0 && dup2(log, 2) == 2 && chdir(folder.c_str()) == 0)
            execle(path, name, static_cast<char*>(nullptr), envp.data());
        _exit(127);
    }
    return pid;
}

// The program at `path` given a name in `folder` as well, so that it takes that folder for its own:
// a hard link, or a copy where the folder is on another file system. A symbolic link would not
// do, since the program finds its folder through /proc/self/exe. Returns the new path, or "".
inline std::string ProgramIn(const char* path, const std::filesystem::path& folder) {
    namespace fs = std::filesystem;
    const fs::path placed = folder / fs::path(path).filename();
    std::error_code failed;
    fs::create_directories(folder, failed);
    fs::create_hard_link(path, placed, failed);
    if (failed) fs::copy_file(path, placed, failed);
    return failed ? std::string() : placed.string();
}

// Every entry under `folder` with its kind, size, time and mode, sorted: two listings are equal only
// when nothing in the folder was made, removed or written.
inline std::vector<std::string> FolderListing(const std::filesystem::path& folder) {
    namespace fs = std::filesystem;
    std::vector<std::string> listing;
    const auto list = [&](const fs::path& entry) {
        struct stat st {};
        lstat(entry.c_str(), &st);
        listing.push_back(entry.lexically_relative(folder).string() + " mode " + std::to_string(st.st_mode) +
                          " size " + std::to_string(st.st_size) + " time " +
                          std::to_string(st.st_mtim.tv_sec) + "." + std::to_string(st.st_mtim.tv_nsec));
    };
    // The folder's own time too: it changes when a file is made there and removed again.
    list(folder);
    std::error_code failed;
    for (auto it = fs::recursive_directory_iterator(folder, failed); !failed && it != fs::end(it);
         it.increment(failed))
        list(it->path());
    std::sort(listing.begin(), listing.end());
    return listing;
}

}  // namespace vumi_test

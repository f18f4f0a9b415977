#pragma once
// One of our programs started as a child, in a folder of its own, with standard error to a file
// and its environment the parent's but for the variables given; and followed to its end.
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "tests/support/wait.h"

namespace vumi_test {

// args: the program's name first, then its arguments. set: "NAME=value" entries to set; drop:
// names (with their "=") to leave out of the parent's environment as well. Returns the child's
// pid, or -1.
inline pid_t StartProgram(const char* path, const std::vector<std::string>& args, const std::string& folder,
                          const std::vector<std::string>& set, const std::vector<std::string>& drop,
                          const std::string& errors) {
    // Everything the child needs is made before the fork: it may allocate nothing after it.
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
    std::vector<std::string> argStore = args;
    std::vector<char*> argv;
    for (std::string& a : argStore) argv.push_back(a.data());
    argv.push_back(nullptr);
    const pid_t pid = fork();
    if (pid == 0) {
        const int log = open(errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (log >= 0 && dup2(log, 2) == 2 && chdir(folder.c_str()) == 0)
            execve(path, argv.data(), envp.data());
        _exit(127);
    }
    return pid;
}

// The same, without arguments: `name` is all the program is given.
inline pid_t StartProgram(const char* path, const char* name, const std::string& folder,
                          const std::vector<std::string>& set, const std::vector<std::string>& drop,
                          const std::string& errors) {
    return StartProgram(path, std::vector<std::string>{name}, folder, set, drop, errors);
}

// A started child, followed to its end; one still going when the object goes is killed.
class Child {
public:
    explicit Child(pid_t started) : pid(started) {}
    ~Child() { Stop(); }
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;

    // Whether it has ended (or never started); the first look that sees the end reaps it.
    bool Exited() { return pid <= 0 || ended || (ended = waitpid(pid, &status, WNOHANG) == pid); }
    // Ends it by force if it goes on.
    void Stop() {
        if (Exited()) return;
        kill(pid, SIGKILL);
        waitpid(pid, &status, 0);
        ended = true;
    }
    // Waits for its end; one that goes on past the hang guard is killed, and false says so.
    bool Ends(int seconds = kHangSeconds) {
        if (WaitUntil([&] { return Exited(); }, seconds)) return true;
        Stop();
        return false;
    }

    const pid_t pid;
    int status = 0;  // as waitpid gave it, once Exited()
    bool ended = false;
};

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

}  // namespace vumi_test

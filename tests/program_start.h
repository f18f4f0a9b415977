#pragma once
// Starts one of our programs as a child, in a folder of its own, with standard error to a file and
// its environment the parent's but for the variables given.
#include <fcntl.h>
#include <unistd.h>

#include <string>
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

}  // namespace vumi_test

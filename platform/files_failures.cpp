// The record of the writes that failed, for a runner to tell.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <set>
#include <vector>

#include "platform/files.h"
#include "platform/files_failures_internal.h"

namespace plat {

namespace {

std::mutex g_failuresMutex;
std::vector<std::string> g_failures;  // "name: reason", in the order the files first failed
std::set<std::string> g_failedNames;

}  // namespace

namespace files {

void TellWriteFailed(const std::string& name) {
    const int error = errno;
    const std::string line = name + ": " + std::strerror(error);
    std::lock_guard lock(g_failuresMutex);
    // A file that fails at every write (a log on a full disk) is told once: its first reason.
    if (g_failedNames.insert(name).second) {
        std::fprintf(stderr, "cannot write %s\n", line.c_str());
        g_failures.push_back(line);
    }
    errno = error;
}

}  // namespace files

std::vector<std::string> FailedWrites() {
    std::lock_guard lock(g_failuresMutex);
    return g_failures;
}

}  // namespace plat

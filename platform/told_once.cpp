#include "platform/told_once.h"

#include <cstdio>
#include <mutex>
#include <set>

namespace plat {

namespace {
std::mutex g_toldMutex;  // a file may be told from any thread
std::set<std::string> g_toldFiles;
}  // namespace

bool TellOnce(const std::string& file, const std::string& line) {
    std::lock_guard<std::mutex> lock(g_toldMutex);
    if (!g_toldFiles.insert(file).second) return false;
    std::fprintf(stderr, "%s\n", line.c_str());
    return true;
}

}  // namespace plat

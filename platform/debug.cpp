/*
 * Collects debug text in one in-memory buffer, whose mutex is held for each append, read and
 * clear.
 */
#include "platform/debug.h"

#include <cstdio>
#include <cstdlib>
#include <mutex>

namespace plat {

namespace {
std::mutex g_debugMutex;
std::string g_debugText;
constexpr size_t kDebugKeep = 64 * 1024;
}  // namespace

void OutputDebugString(const char* text) {
    if (!text) return;
    std::lock_guard<std::mutex> lock(g_debugMutex);
    g_debugText += text;
    // Drops the oldest bytes: at 65,540 bytes the first 4 go.
    if (g_debugText.size() > kDebugKeep) g_debugText.erase(0, g_debugText.size() - kDebugKeep);
    // Read once, on the first call with text.
    static const bool toStderr = std::getenv("VUMI_DEBUG") != nullptr;
    if (toStderr) std::fputs(text, stderr);
}

std::string DebugOutput() {
    std::lock_guard<std::mutex> lock(g_debugMutex);
    return g_debugText;
}

void ClearDebugOutput() {
    std::lock_guard<std::mutex> lock(g_debugMutex);
    g_debugText.clear();
}

}  // namespace plat

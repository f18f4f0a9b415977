#include "platform/system.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>

#include "platform/backend_ops.h"

namespace plat {

namespace {
bool g_inhibited = false;
bool g_clipboardOpen = false;
std::vector<uint8_t> g_clipboardDib;
}  // namespace

InstanceLock AcquireInstanceLock(const char* name) {
    std::string folder;
    if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime && *runtime) {
        folder = runtime;
    } else {
        folder = "/tmp/vumi-" + std::to_string(getuid());
        mkdir(folder.c_str(), 0700);
    }
    std::string file;
    for (const char* p = name ? name : "instance"; *p; ++p) {
        char c = *p;
        bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-';
        file += plain ? c : '_';
    }
    std::string path = folder + "/" + file + ".lock";
    // Kept open for the life of the process: the lock goes when the process does, even on a crash.
    int fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) return InstanceLock::Failed;
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        close(fd);
        return InstanceLock::AlreadyRunning;
    }
    return InstanceLock::Acquired;
}

void InhibitScreenSaver(bool inhibit) {
    g_inhibited = inhibit;
    Video().inhibitScreenSaver(inhibit);
}

bool ScreenSaverInhibited() {
    return g_inhibited;
}

bool OpenClipboard() {
    if (g_clipboardOpen) return false;
    g_clipboardOpen = true;
    return true;
}

void CloseClipboard() {
    g_clipboardOpen = false;
}

bool SetClipboardDib(std::vector<uint8_t> dib) {
    if (!g_clipboardOpen) return false;
    // SDL offers a text clipboard only: the image stays with this process.
    g_clipboardDib = std::move(dib);
    return true;
}

const std::vector<uint8_t>& ClipboardDib() {
    return g_clipboardDib;
}

}  // namespace plat

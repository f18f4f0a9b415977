// Preloaded into the settings program by its suite: the flush of the new file a save writes
// for Config.inf waits at a gate, so that the suite can ask the program to end while
// its save is inside the flush, as on a slow disk. The folder VUMI_FSYNC_GATE names holds the
// gate: the flush makes "entered" there when it arrives and goes on once "open" is there. Every
// other flush goes straight through.
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

namespace {

using Flush = int (*)(int);

// A save's new file is flushed before it takes a name: a regular file of no name. The settings
// program saves no other file.
bool IsSettingsTemporary(int fd) {
    struct stat st;
    return fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_nlink == 0;
}

void WaitAtTheGate() {
    const char* gate = std::getenv("VUMI_FSYNC_GATE");
    if (!gate) return;
    const std::string entered = std::string(gate) + "/entered";
    const std::string open = std::string(gate) + "/open";
    const int made = ::open(entered.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
    if (made >= 0) close(made);
    // Five minutes at most, so that a suite which never opens the gate cannot leave the program
    // hanging. That is past the suite's own hang guards, so the flush never ends by itself while
    // the suite still waits on a loaded machine. A signal cuts a pause short and the wait goes on.
    for (int pause = 0; pause < 30000 && access(open.c_str(), F_OK) != 0; ++pause) usleep(10 * 1000);
}

int Through(const char* name, int fd) {
    const auto real = reinterpret_cast<Flush>(dlsym(RTLD_NEXT, name));
    if (IsSettingsTemporary(fd)) WaitAtTheGate();
    return real ? real(fd) : 0;
}

}  // namespace

extern "C" int fsync(int fd) {
    return Through("fsync", fd);
}

extern "C" int fdatasync(int fd) {
    return Through("fdatasync", fd);
}

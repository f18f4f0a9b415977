// Descriptors 0, 1 and 2 held open, so that no file the program opens takes their numbers.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "platform/files.h"

namespace plat {

void OpenStandardDescriptors() {
    for (int fd = 0; fd <= 2; ++fd) {
        if (fcntl(fd, F_GETFD) >= 0 || errno != EBADF) continue;
        // The lowest free number is taken, and the ones below are open by now: it is `fd`.
        const int opened = open("/dev/null", fd == 0 ? O_RDONLY : O_WRONLY);
        // A system without /dev/null could send a message into a saved file; nothing may run there.
        if (opened != fd) _exit(127);
    }
}

}  // namespace plat

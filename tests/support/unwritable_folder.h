#pragma once
// A folder in which no file can be made, renamed or removed while one of these lives, for any
// user: read-only by its mode, and for the superuser, who ignores modes, immutable as well.
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

namespace vumi_test {

class UnwritableFolder {
public:
    explicit UnwritableFolder(const std::string& folder) : folder_(folder) {
        struct stat st;
        if (stat(folder_.c_str(), &st) != 0 || chmod(folder_.c_str(), 0555) != 0) {
            why_ = folder_ + ": " + std::strerror(errno);
            return;
        }
        mode_ = st.st_mode & 07777;
        if (geteuid() == 0) immutable_ = SetImmutable(true);
        ok_ = geteuid() != 0 || immutable_;
    }
    ~UnwritableFolder() {
        if (immutable_) SetImmutable(false);
        if (mode_) chmod(folder_.c_str(), mode_);
    }
    UnwritableFolder(const UnwritableFolder&) = delete;
    UnwritableFolder& operator=(const UnwritableFolder&) = delete;

    bool Ok() const { return ok_; }
    // Why not, when !Ok().
    const std::string& Why() const { return why_; }

private:
    bool SetImmutable(bool on) {
        const int fd = open(folder_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        int flags = 0;
        const bool done = fd >= 0 && ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0 &&
                          (flags = on ? flags | FS_IMMUTABLE_FL : flags & ~FS_IMMUTABLE_FL,
                           ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0);
        if (!done && on)
            why_ = "the superuser writes into any folder, and " + folder_ +
                   "'s file system cannot make it immutable: " + std::strerror(errno);
        if (fd >= 0) close(fd);
        return done;
    }

    std::string folder_;
    mode_t mode_ = 0;
    bool immutable_ = false;
    bool ok_ = false;
    std::string why_;
};

}  // namespace vumi_test

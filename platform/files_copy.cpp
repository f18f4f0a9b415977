// The copy of a file that keeps its holes: what it costs is what the file holds, not its length.
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

#include "platform/files_copy_internal.h"
#include "platform/files_streams_internal.h"
#include "platform/files_sweep_internal.h"

namespace plat::files {

namespace {

bool AllZero(const char* p, size_t n) {
    return n == 0 || (p[0] == 0 && std::memcmp(p, p + 1, n - 1) == 0);
}

// Copies the regular file `from` (open) into `to`, its holes left holes. Where the file system tells
// no holes, blocks of zeros are skipped.
bool CopyKeepingHoles(int from, int to, uint64_t size) {
    std::vector<char> block(65536);
    for (off_t at = 0; static_cast<uint64_t>(at) < size;) {
        off_t data = lseek(from, at, SEEK_DATA);
        if (data < 0 && errno == ENXIO) break;  // holes to the end
        if (data < 0) data = at;
        off_t hole = lseek(from, data, SEEK_HOLE);
        if (hole < 0) hole = static_cast<off_t>(size);
        for (at = data; at < hole;) {
            const ssize_t n = pread(from, block.data(), std::min<size_t>(block.size(), hole - at), at);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) {
                if (n == 0) errno = EIO;
                return false;
            }
            if (!AllZero(block.data(), static_cast<size_t>(n)) &&
                (lseek(to, at, SEEK_SET) < 0 || !WriteAll(to, block.data(), static_cast<size_t>(n))))
                return false;
            at += n;
        }
    }
    return ftruncate(to, static_cast<off_t>(size)) == 0;
}

}  // namespace

bool CopyTo(int from, uint64_t size, const std::string& target, Existing existing) {
    {
        Temporary file(target);
        if (!file.Open(nullptr) || (from >= 0 && !CopyKeepingHoles(from, file.fd(), size)) ||
            !file.Commit(existing))
            return false;
    }
    SweepLeftovers(target);
    return true;
}

}  // namespace plat::files

#include "platform/soundfont.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <optional>

namespace plat {
namespace {

bool IsFile(const char* path) {
    struct stat st {};
    return stat(path, &st) == 0 && S_ISREG(st.st_mode);
}

uint32_t Le32(const uint8_t* p) {
    return p[0] | (p[1] << 8) | (p[2] << 16) | (uint32_t(p[3]) << 24);
}

// Why the file open as fd, of the given size, is no soundfont that can be loaded; empty when its
// header holds up. Only the sample data's claims are checked here: the synthesiser's own reader
// checks the rest, but allocates whatever the sample chunks claim.
std::string HeaderFault(int fd, uint64_t size) {
    uint8_t head[12];
    if (pread(fd, head, sizeof head, 0) != sizeof head || std::memcmp(head, "RIFF", 4) != 0 ||
        std::memcmp(head + 8, "sfbk", 4) != 0)
        return "not a soundfont";
    // The top level holds a few chunks (the information, the samples, the presets).
    uint64_t at = 12;
    for (int chunk = 0; chunk < 64 && at + 12 <= size; ++chunk) {
        uint8_t h[20];
        const ssize_t got = pread(fd, h, sizeof h, static_cast<off_t>(at));
        if (got < 12) return "cannot be read";
        const uint64_t length = Le32(h + 4);
        if (std::memcmp(h, "LIST", 4) == 0 && std::memcmp(h + 8, "sdta", 4) == 0) {
            uint64_t claim = length;
            // The sample chunk inside claims its own size.
            if (got == sizeof h && Le32(h + 16) > claim) claim = Le32(h + 16);
            if (claim > kLargestSoundFontSamples)
                return "its sample data claims " + std::to_string(claim) + " bytes, more than the " +
                       std::to_string(kLargestSoundFontSamples) + " allowed";
            if (at + 8 + claim > size) return "damaged: its sample data runs past the end of the file";
            return std::string();
        }
        at += 8 + length + (length & 1);
    }
    return std::string();
}

// Up to count bytes of fd from offset into out, fewer only where the file ends or fails; in slices:
// the end of the process, which waits for a read under way, waits for one slice at most.
uint64_t ReadAt(int fd, char* out, uint64_t count, uint64_t offset) {
    constexpr uint64_t kSlice = uint64_t{1} << 20;
    uint64_t done = 0;
    while (done < count) {
        const ssize_t got = pread(fd, out + done, static_cast<size_t>(std::min(count - done, kSlice)),
                                  static_cast<off_t>(offset + done));
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) break;
        done += static_cast<uint64_t>(got);
    }
    return done;
}

std::mutex g_defaultMutex;
std::optional<std::string> g_defaultForTests;

}  // namespace

void SetGeneralMidiSoundFontForTests(const std::string& path) {
    std::lock_guard lock(g_defaultMutex);
    g_defaultForTests = path;
}

std::string GeneralMidiSoundFont() {
    {
        std::lock_guard lock(g_defaultMutex);
        if (g_defaultForTests) return *g_defaultForTests;
    }
    // default-GM.sf2 is the alternative the distribution keeps pointed at its preferred font.
    const char* candidates[] = {
        "/usr/share/sounds/sf2/default-GM.sf2", "/usr/share/sounds/sf3/default-GM.sf3",
        "/usr/share/sounds/sf2/FluidR3_GM.sf2", "/usr/share/soundfonts/default.sf2",
        "/usr/share/soundfonts/FluidR3_GM.sf2",
    };
    for (const char* c : candidates) {
        if (IsFile(c)) return c;
    }
    return std::string();
}

std::string MidiSoundFonts() {
    if (const char* env = std::getenv("SDL_SOUNDFONTS"); env && *env) return env;
    return GeneralMidiSoundFont();
}

int OpenSoundFont(const char* path, std::string* why, uint64_t* size) {
    // Without O_NONBLOCK the open of a FIFO waits for a writer, for good.
    const int fd = open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        *why = std::string("cannot be opened: ") + std::strerror(errno);
        return -1;
    }
    struct stat st {};
    std::string fault;
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        fault = "not a regular file";
    } else {
        fault = HeaderFault(fd, static_cast<uint64_t>(st.st_size));
    }
    if (fault.empty()) {
        if (size) *size = static_cast<uint64_t>(st.st_size);
        return fd;
    }
    *why = fault;
    close(fd);
    return -1;
}

SoundFontFile* SoundFontFile::Open(const char* path, std::string* why) {
    uint64_t size = 0;
    const int fd = OpenSoundFont(path, why, &size);
    return fd < 0 ? nullptr : new SoundFontFile(fd, size);
}

SoundFontFile::~SoundFontFile() {
    // Taken so that the close follows the last read of any thread in the order of things.
    std::lock_guard lock(mutex_);
    close(fd_);
}

bool SoundFontFile::Fill() {
    if (!window_) window_ = std::make_unique<char[]>(kWindow);
    windowAt_ = at_;
    windowLength_ = ReadAt(fd_, window_.get(), std::min(kWindow, size_ - at_), at_);
    return windowLength_ > 0;
}

bool SoundFontFile::Read(void* buffer, uint64_t count) {
    std::lock_guard lock(mutex_);
    if (count > size_ - at_) return false;
    auto* out = static_cast<char*>(buffer);
    while (count > 0) {
        if (at_ >= windowAt_ && at_ - windowAt_ < windowLength_) {
            const uint64_t n = std::min(count, windowLength_ - (at_ - windowAt_));
            std::memcpy(out, window_.get() + (at_ - windowAt_), n);
            out += n;
            at_ += n;
            count -= n;
        } else if (count >= kWindow) {
            // The sample data: no copy of it held here.
            const uint64_t got = ReadAt(fd_, out, count, at_);
            at_ += got;
            return got == count;  // less: the file was cut short after the check
        } else if (!Fill()) {
            return false;
        }
    }
    return true;
}

bool SoundFontFile::Seek(int64_t offset, int origin) {
    std::lock_guard lock(mutex_);
    const int64_t base = origin == SEEK_SET   ? 0
                         : origin == SEEK_CUR ? static_cast<int64_t>(at_)
                         : origin == SEEK_END ? static_cast<int64_t>(size_)
                                              : -1;
    if (base < 0) return false;
    // Both lie within 0 to 2^63 (a file's size), so the sum cannot overflow.
    if (offset < -base || offset > static_cast<int64_t>(size_) - base) return false;
    at_ = static_cast<uint64_t>(base + offset);
    return true;
}

uint64_t SoundFontFile::Tell() const {
    std::lock_guard lock(mutex_);
    return at_;
}

}  // namespace plat

#include "platform/soundfont.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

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

}  // namespace

std::string GeneralMidiSoundFont() {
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
    if (const char* env = std::getenv("SDL_SOUNDFONTS"); env && *env) {
        const std::string first(env, std::strcspn(env, ";:"));
        if (IsFile(first.c_str())) return env;
    }
    return GeneralMidiSoundFont();
}

int OpenSoundFont(const char* path, std::string* why) {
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
    if (fault.empty()) return fd;
    *why = fault;
    close(fd);
    return -1;
}

}  // namespace plat

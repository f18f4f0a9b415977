#include "platform/soundfont.h"

#include <sys/stat.h>

#include <cstdlib>
#include <cstring>

namespace plat {
namespace {

bool IsFile(const char* path) {
    struct stat st {};
    return stat(path, &st) == 0 && S_ISREG(st.st_mode);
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

}  // namespace plat

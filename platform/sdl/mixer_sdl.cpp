#include "platform/sdl/mixer_sdl.h"

#include <SDL.h>
#include <SDL_mixer.h>
#include <sys/stat.h>

#include <cstdlib>
#include <cstring>
#include <mutex>

namespace plat::sdl {

namespace {
std::mutex g_mutex;
int g_users = 0;

bool IsFile(const char* path) {
    struct stat st {};
    return stat(path, &st) == 0 && S_ISREG(st.st_mode);
}
}  // namespace

const std::string& SoundFontPath() {
    static const std::string path = [] {
        // The user's choice first, then the soundfonts the distribution installs.
        if (const char* env = std::getenv("SDL_SOUNDFONTS"); env && *env) {
            std::string first(env, std::strcspn(env, ";:"));
            if (IsFile(first.c_str())) return std::string(env);
        }
        const char* candidates[] = {
            "/usr/share/sounds/sf2/TimGM6mb.sf2",   "/usr/share/sounds/sf2/default-GM.sf2",
            "/usr/share/sounds/sf3/default-GM.sf3", "/usr/share/sounds/sf2/FluidR3_GM.sf2",
            "/usr/share/soundfonts/default.sf2",    "/usr/share/soundfonts/FluidR3_GM.sf2",
        };
        for (const char* c : candidates) {
            if (IsFile(c)) return std::string(c);
        }
        return std::string();
    }();
    return path;
}

bool MixerAcquire() {
    std::lock_guard lock(g_mutex);
    if (g_users > 0) {
        ++g_users;
        return true;
    }
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
    Mix_Init(MIX_INIT_MID | MIX_INIT_OGG);
    if (!SoundFontPath().empty()) Mix_SetSoundFonts(SoundFontPath().c_str());
    if (Mix_OpenAudio(44100, AUDIO_S16SYS, 2, 1024) != 0) {
        Mix_Quit();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
    g_users = 1;
    return true;
}

void MixerRelease() {
    std::lock_guard lock(g_mutex);
    if (g_users == 0 || --g_users > 0) return;
    Mix_CloseAudio();
    Mix_Quit();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

}  // namespace plat::sdl

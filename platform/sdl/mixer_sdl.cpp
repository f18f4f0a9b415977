#include "platform/sdl/mixer_sdl.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <mutex>

#include "platform/soundfont.h"

namespace plat::sdl {

namespace {
std::mutex g_mutex;
int g_users = 0;
}  // namespace

const std::string& SoundFontPath() {
    static const std::string path = MidiSoundFonts();
    return path;
}

bool MixerAcquire() {
    std::lock_guard lock(g_mutex);
    if (g_users > 0) {
        ++g_users;
        return true;
    }
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
    // MIDI plays through our own synthesiser (midi_sdl.cpp): the mixer decodes the Ogg files.
    Mix_Init(MIX_INIT_OGG);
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

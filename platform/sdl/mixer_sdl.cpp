#include "platform/sdl/mixer_sdl.h"

#include <SDL.h>
#include <SDL_mixer.h>
#include <unistd.h>

#include <mutex>

#include "platform/soundfont.h"

namespace plat::sdl {

namespace {
std::mutex g_mutex;
int g_users = 0;
pid_t g_opener = 0;  // the process that opened the output: a child forked from it has no audio thread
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
    g_opener = getpid();
    return true;
}

void MixerRelease() {
    std::lock_guard lock(g_mutex);
    if (g_users == 0 || --g_users > 0) return;
    Mix_CloseAudio();
    Mix_Quit();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

bool MixerEnd() {
    std::lock_guard lock(g_mutex);
    if (g_users == 0 || g_opener != getpid()) return false;
    // Each takes the mixer's lock: a callback under way finishes first, and none starts after. The
    // output stays open, since the voices' table still frees its sounds through the mixer as the
    // process ends, and the mixer's channels cannot be touched once it is closed.
    Mix_HookMusic(nullptr, nullptr);
    Mix_HookMusicFinished(nullptr);
    return true;
}

}  // namespace plat::sdl

#include "platform/sdl/mixer_sdl.h"

#include <SDL.h>
#include <SDL_mixer.h>
#include <alsa/asoundlib.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <mutex>
#include <string>

#include "platform/sdl/mix_limiter.h"
#include "platform/soundfont.h"

namespace plat::sdl {

namespace {
std::mutex g_mutex;
int g_users = 0;
pid_t g_opener = 0;  // the process that opened the output: a child forked from it has no audio thread

// The mixer's thread's own once the hook is in; never destroyed, as a process that ends without
// MixerEnd still has that thread calling in.
MixLimiter& TheLimiter() {
    static MixLimiter& limiter = *new MixLimiter(44100);
    return limiter;
}
int g_outChannels = 2;

// The channels and the music are summed in the buffer, unclipped: the whole passes the limiter.
void Limit(void*, Uint8* stream, int len) {
    const size_t samples = static_cast<size_t>(len) / sizeof(float);
    TheLimiter().Process(reinterpret_cast<float*>(stream), samples / static_cast<size_t>(g_outChannels),
                         g_outChannels);
}
// ALSA's library writes a few lines of its own to standard error for every device that SDL tries and
// cannot open (all of them, where the machine has no sound card): the one line of NoSound says what
// came of it. SDL loads the same libasound.so.2, so the handler holds for its calls too.
void DropAlsaMessage(const char*, int, const char*, int, const char*, ...) {}

// Said once a run: the game plays on, silent, as it would with the sound off.
void NoSound(const std::string& why) {
    static bool said = false;
    if (said) return;
    said = true;
    std::fprintf(stderr, "sound: no sound device (%s): playing without sound\n", why.c_str());
}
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
    snd_lib_error_set_handler(DropAlsaMessage);
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        NoSound(SDL_GetError());
        return false;
    }
    // MIDI plays through our own synthesiser (midi_sdl.cpp): the mixer decodes the Ogg files.
    Mix_Init(MIX_INIT_OGG);
    // Float, which no sum clips, and never another format: the music and the hook write floats.
    if (Mix_OpenAudioDevice(44100, AUDIO_F32SYS, 2, 1024, nullptr,
                            SDL_AUDIO_ALLOW_FREQUENCY_CHANGE | SDL_AUDIO_ALLOW_CHANNELS_CHANGE) != 0) {
        NoSound(Mix_GetError());
        Mix_Quit();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
    int rate = 0, channels = 0;
    Uint16 format = 0;
    Mix_QuerySpec(&rate, &format, &channels);
    // The hook is not set yet: the mixer's thread does not look at these.
    g_outChannels = std::max(channels, 1);
    TheLimiter() = MixLimiter(rate);
    Mix_SetPostMix(Limit, nullptr);
    g_users = 1;
    g_opener = getpid();
    return true;
}

void MixerRelease() {
    std::lock_guard lock(g_mutex);
    if (g_users == 0 || --g_users > 0) return;
    Mix_SetPostMix(nullptr, nullptr);
    Mix_CloseAudio();
    Mix_Quit();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

bool MixerEnd() {
    std::lock_guard lock(g_mutex);
    if (g_users == 0 || g_opener != getpid()) return false;
    // Each takes the mixer's lock: a callback under way finishes first, and none starts after. The
    // output stays open, since the voices' table still frees its sounds through the mixer as the
    // process ends, and the mixer's channels cannot be touched once it is closed. They are halted
    // before the limiter goes, so that none plays on unlimited.
    Mix_HookMusic(nullptr, nullptr);
    Mix_HookMusicFinished(nullptr);
    Mix_HaltChannel(-1);
    Mix_SetPostMix(nullptr, nullptr);
    return true;
}

}  // namespace plat::sdl

#include "platform/sdl/mixer_sdl.h"

#include <SDL.h>
#include <SDL_mixer.h>
#include <unistd.h>

#include <algorithm>
#include <mutex>
#include <vector>

#include "platform/sdl/mix_limiter.h"
#include "platform/soundfont.h"

namespace plat::sdl {

namespace {
std::mutex g_mutex;
int g_users = 0;
pid_t g_opener = 0;    // the process that opened the output: a child forked from it has no audio thread
bool g_ended = false;  // MixerEnd was called: no channel is summed again

// The wave channels' sum for the buffer the mixer is making, touched by the mixer's thread only
// while the output is open (it is set up before the hook goes in, which takes the mixer's lock).
// Never destroyed: a process that ends without MixerEnd still has the mixer's thread calling in.
struct Sum {
    std::vector<int32_t> samples;
    int channels = 2;
    uint64_t buffer = 1;  // a channel's 0 is never the buffer being made
    MixLimiter limiter{44100};
};
Sum& TheSum() {
    static Sum& sum = *new Sum;
    return sum;
}

// A channel's effect, the last step before SDL adds its samples (at the channel's volume) into the
// output: here they are put into the sum at the channel's levels instead, and SDL adds silence.
// Within one buffer a channel's pieces come in their order, one after the other.
void SumChannel(int, void* stream, int len, void* data) {
    auto& channel = *static_cast<MixerChannel*>(data);
    Sum& sum = TheSum();
    if (channel.buffer != sum.buffer) {
        channel.buffer = sum.buffer;
        channel.at = 0;
    }
    auto* samples = static_cast<Sint16*>(stream);  // the output's 16 bits (it is opened for them)
    const size_t count = static_cast<size_t>(len) / 2;
    if (sum.samples.size() < channel.at + count) sum.samples.resize(channel.at + count, 0);
    const int volume = channel.volume.load(std::memory_order_relaxed);
    const float side[2] = {static_cast<float>(channel.left.load(std::memory_order_relaxed)) / 255.0f,
                           static_cast<float>(channel.right.load(std::memory_order_relaxed)) / 255.0f};
    int32_t* to = sum.samples.data() + channel.at;
    for (size_t i = 0; i < count; ++i) {
        // Panned and scaled in SDL_mixer's own steps, so that a channel alone sounds as it did
        // through its mix (on more than two channels the even ones take the left side's level).
        Sint16 v = samples[i];
        if (sum.channels > 1) v = static_cast<Sint16>(static_cast<float>(v) * side[i % sum.channels % 2]);
        to[i] += v * volume / MIX_MAX_VOLUME;
    }
    channel.at += count;
    SDL_memset(stream, 0, static_cast<size_t>(len));
}

// The music is in the buffer now, the channels in the sum: both together pass the limiter.
void Limit(void*, Uint8* stream, int len) {
    Sum& sum = TheSum();
    auto* out = reinterpret_cast<Sint16*>(stream);
    const size_t count = static_cast<size_t>(len) / 2;
    if (sum.samples.size() < count) sum.samples.resize(count, 0);
    for (size_t i = 0; i < count; ++i) sum.samples[i] += out[i];
    sum.limiter.Process(sum.samples.data(), out, count / static_cast<size_t>(sum.channels), sum.channels);
    std::fill(sum.samples.begin(), sum.samples.end(), 0);
    ++sum.buffer;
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
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
    // MIDI plays through our own synthesiser (midi_sdl.cpp): the mixer decodes the Ogg files.
    Mix_Init(MIX_INIT_OGG);
    if (Mix_OpenAudio(44100, AUDIO_S16SYS, 2, 1024) != 0) {
        Mix_Quit();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
    int rate = 0, channels = 0;
    Uint16 format = 0;
    Mix_QuerySpec(&rate, &format, &channels);
    // No channel sums yet and the hook is not set: the mixer's thread does not look at it.
    Sum& sum = TheSum();
    sum.channels = std::max(channels, 1);
    sum.samples.assign(1024 * static_cast<size_t>(sum.channels), 0);
    sum.limiter = MixLimiter(rate);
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

bool MixerSumChannel(int number, MixerChannel& channel) {
    std::lock_guard lock(g_mutex);
    if (g_ended) return false;
    // Once only: a channel stopped by the freeing of its sound keeps its effects.
    Mix_UnregisterEffect(number, SumChannel);
    return Mix_RegisterEffect(number, SumChannel, nullptr, &channel) != 0;
}

bool MixerEnd() {
    std::lock_guard lock(g_mutex);
    if (g_users == 0 || g_opener != getpid()) return false;
    // Each takes the mixer's lock: a callback under way finishes first, and none starts after. The
    // output stays open, since the voices' table still frees its sounds through the mixer as the
    // process ends, and the mixer's channels cannot be touched once it is closed. They are halted
    // before their sums go, so that none plays on unlimited.
    Mix_HookMusic(nullptr, nullptr);
    Mix_HookMusicFinished(nullptr);
    Mix_HaltChannel(-1);
    for (int c = 0, n = Mix_AllocateChannels(-1); c < n; ++c) Mix_UnregisterAllEffects(c);
    Mix_SetPostMix(nullptr, nullptr);
    g_ended = true;
    return true;
}

}  // namespace plat::sdl

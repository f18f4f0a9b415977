#include <SDL.h>
#include <SDL_mixer.h>

#include <cmath>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/backend_ops.h"
#include "platform/sdl/mixer_sdl.h"
#include "platform/sdl/sdl_backend.h"

namespace plat::sdl {

namespace {

// Channels are the core's to hand out one to a voice; the mixer's count only grows.
std::mutex g_mutex;
std::vector<int> g_freeChannels;
int g_channelCount = 0;

// Each channel's levels, by number, as the output sums it; never destroyed (mixer_sdl.h).
std::vector<MixerChannel*>& Channels() {
    static auto& channels = *new std::vector<MixerChannel*>;
    return channels;
}

MixerChannel& Levels(int channel) {
    std::lock_guard lock(g_mutex);
    return *Channels()[channel];
}

SDL_AudioFormat SdlFormat(const WaveFormat& f) {
    if (f.formatTag == 1 && f.bitsPerSample == 8) return AUDIO_U8;
    if (f.formatTag == 1 && f.bitsPerSample == 16) return AUDIO_S16LSB;
    if (f.formatTag == 1 && f.bitsPerSample == 32) return AUDIO_S32LSB;
    if (f.formatTag == 3 && f.bitsPerSample == 32) return AUDIO_F32LSB;
    return 0;
}

// The data as the mixer plays it, read at hz samples a second.
std::shared_ptr<const void> Convert(const WaveFormat& format, const std::vector<uint8_t>& pcm, uint32_t hz) {
    int mixRate = 0, mixChannels = 0;
    Uint16 mixFormat = 0;
    if (!Mix_QuerySpec(&mixRate, &mixFormat, &mixChannels)) return nullptr;
    SDL_AudioCVT cvt;
    if (SDL_BuildAudioCVT(&cvt, SdlFormat(format), static_cast<Uint8>(format.channels), static_cast<int>(hz),
                          mixFormat, static_cast<Uint8>(mixChannels), mixRate) < 0) {
        return nullptr;
    }
    cvt.len = static_cast<int>(pcm.size());
    auto* buffer = static_cast<Uint8*>(SDL_calloc(1, static_cast<size_t>(cvt.len) * cvt.len_mult + 16));
    if (!buffer) return nullptr;
    if (!pcm.empty()) SDL_memcpy(buffer, pcm.data(), pcm.size());
    cvt.buf = buffer;
    if (cvt.needed && SDL_ConvertAudio(&cvt) != 0) {
        SDL_free(buffer);
        return nullptr;
    }
    Mix_Chunk* chunk = Mix_QuickLoad_RAW(buffer, static_cast<Uint32>(cvt.needed ? cvt.len_cvt : cvt.len));
    if (!chunk) {
        SDL_free(buffer);
        return nullptr;
    }
    chunk->allocated = 1;  // the mixer frees the buffer with the chunk
    // Freeing a chunk also halts every channel that still plays it.
    return std::shared_ptr<const void>(
        chunk, [](const void* c) { Mix_FreeChunk(static_cast<Mix_Chunk*>(const_cast<void*>(c))); });
}

int OpenChannel() {
    std::lock_guard lock(g_mutex);
    if (!g_freeChannels.empty()) {
        int c = g_freeChannels.back();
        g_freeChannels.pop_back();
        return c;
    }
    Mix_AllocateChannels(g_channelCount + 1);
    std::vector<MixerChannel*>& channels = Channels();
    if (channels.size() <= static_cast<size_t>(g_channelCount)) channels.push_back(new MixerChannel);
    // As SDL begins a channel: full volume, in the middle.
    MixerChannel& levels = *channels[g_channelCount];
    levels.volume = MIX_MAX_VOLUME;
    levels.left = 255;
    levels.right = 255;
    return g_channelCount++;
}

void CloseChannel(int channel) {
    std::lock_guard lock(g_mutex);
    Channels()[channel]->left = 255;
    Channels()[channel]->right = 255;
    g_freeChannels.push_back(channel);
}

bool Play(int channel, const void* data, bool loop) {
    auto* chunk = static_cast<Mix_Chunk*>(const_cast<void*>(data));
    // The mixer drops a channel's effects when the channel stops: each play takes up the sum again.
    MixerSumChannel(channel, Levels(channel));
    return Mix_PlayChannel(channel, chunk, loop ? -1 : 0) >= 0;
}

void Halt(int channel) {
    Mix_HaltChannel(channel);
}

bool Playing(int channel) {
    return Mix_Playing(channel) != 0;
}

void SetLevels(int channel, int32_t volume, int32_t pan) {
    auto scale = [](int32_t hundredthsDb, int full) {
        if (hundredthsDb >= 0) return full;
        if (hundredthsDb <= kVolumeMin) return 0;
        return static_cast<int>(std::lround(full * std::pow(10.0, hundredthsDb / 2000.0)));
    };
    MixerChannel& levels = Levels(channel);
    levels.volume = scale(volume, MIX_MAX_VOLUME);
    levels.left = scale(pan > 0 ? -pan : 0, 255);
    levels.right = scale(pan < 0 ? pan : 0, 255);
}

bool Open() {
    return MixerAcquire();
}

void Close() {
    {
        std::lock_guard lock(g_mutex);
        if (g_freeChannels.size() == static_cast<size_t>(g_channelCount)) {
            // Every channel is back: the mixer may drop them.
            g_freeChannels.clear();
            g_channelCount = 0;
            Mix_AllocateChannels(0);
        }
    }
    MixerRelease();
}

}  // namespace

const AudioOps kAudio = {Open, Close, Convert, OpenChannel, CloseChannel,
                         Play, Halt,  Playing, SetLevels,   nullptr};

}  // namespace plat::sdl

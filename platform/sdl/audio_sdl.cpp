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

// Each channel's panning, by number, each side out of 255. SDL_mixer keeps a channel's volume, but
// drops its panning whenever the channel stops: each play sets it again.
struct Sides {
    Uint8 left = 255, right = 255;
};
std::vector<Sides> g_sides;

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
    g_sides.resize(static_cast<size_t>(g_channelCount) + 1);
    return g_channelCount++;
}

void CloseChannel(int channel) {
    std::lock_guard lock(g_mutex);
    g_sides[static_cast<size_t>(channel)] = Sides{};
    Mix_SetPanning(channel, 255, 255);
    g_freeChannels.push_back(channel);
}

bool Play(int channel, const void* data, bool loop) {
    auto* chunk = static_cast<Mix_Chunk*>(const_cast<void*>(data));
    std::lock_guard lock(g_mutex);
    // A channel that still plays, or ends now, would drop the panning as the play begins: it is
    // halted first, so the panning set before the play holds from its first sample.
    Mix_HaltChannel(channel);
    const Sides sides = g_sides[static_cast<size_t>(channel)];
    Mix_SetPanning(channel, sides.left, sides.right);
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
    const Sides sides{static_cast<Uint8>(scale(pan > 0 ? -pan : 0, 255)),
                      static_cast<Uint8>(scale(pan < 0 ? pan : 0, 255))};
    std::lock_guard lock(g_mutex);
    g_sides[static_cast<size_t>(channel)] = sides;
    Mix_Volume(channel, scale(volume, MIX_MAX_VOLUME));
    Mix_SetPanning(channel, sides.left, sides.right);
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

#include <SDL.h>
#include <SDL_mixer.h>

#include <cmath>
#include <map>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

#include "platform/audio_backends.h"
#include "platform/sdl/mixer_sdl.h"

namespace plat::sdl_audio {

namespace {

struct Pcm {
    WaveFormat format;
    std::vector<uint8_t> bytes;
};

struct VoiceRec {
    std::shared_ptr<const Pcm> pcm;
    Mix_Chunk* chunk = nullptr;      // pcm converted to the mixer's format at `frequency`
    Mix_Chunk* nextChunk = nullptr;  // a new frequency's data, taken at the next play
    int channel = -1;                // a mixer channel of the voice's own
    int32_t volume = 0;
    int32_t pan = 0;
    uint32_t frequency = 0;
};

std::recursive_mutex g_mutex;
std::map<Voice, VoiceRec> g_voices;
std::vector<int> g_freeChannels;
int g_channelCount = 0;
Voice g_nextVoice = 1;
int g_opens = 0;

VoiceRec* Find(Voice voice) {
    auto it = g_voices.find(voice);
    return it == g_voices.end() ? nullptr : &it->second;
}

SDL_AudioFormat SdlFormat(const WaveFormat& f) {
    if (f.formatTag == 1 && f.bitsPerSample == 8) return AUDIO_U8;
    if (f.formatTag == 1 && f.bitsPerSample == 16) return AUDIO_S16LSB;
    if (f.formatTag == 1 && f.bitsPerSample == 32) return AUDIO_S32LSB;
    if (f.formatTag == 3 && f.bitsPerSample == 32) return AUDIO_F32LSB;
    return 0;
}

// The data as the mixer plays it, read at hz samples a second.
Mix_Chunk* Convert(const Pcm& pcm, uint32_t hz) {
    int mixRate = 0, mixChannels = 0;
    Uint16 mixFormat = 0;
    if (!Mix_QuerySpec(&mixRate, &mixFormat, &mixChannels)) return nullptr;
    SDL_AudioCVT cvt;
    if (SDL_BuildAudioCVT(&cvt, SdlFormat(pcm.format), static_cast<Uint8>(pcm.format.channels),
                          static_cast<int>(hz), mixFormat, static_cast<Uint8>(mixChannels), mixRate) < 0) {
        return nullptr;
    }
    cvt.len = static_cast<int>(pcm.bytes.size());
    auto* buffer = static_cast<Uint8*>(SDL_calloc(1, static_cast<size_t>(cvt.len) * cvt.len_mult + 16));
    if (!buffer) return nullptr;
    if (!pcm.bytes.empty()) SDL_memcpy(buffer, pcm.bytes.data(), pcm.bytes.size());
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
    return chunk;
}

int TakeChannel() {
    if (!g_freeChannels.empty()) {
        int c = g_freeChannels.back();
        g_freeChannels.pop_back();
        return c;
    }
    Mix_AllocateChannels(g_channelCount + 1);
    return g_channelCount++;
}

void ApplyLevels(const VoiceRec& v) {
    auto scale = [](int32_t hundredthsDb, int full) {
        if (hundredthsDb >= 0) return full;
        if (hundredthsDb <= kVolumeMin) return 0;
        return static_cast<int>(std::lround(full * std::pow(10.0, hundredthsDb / 2000.0)));
    };
    Mix_Volume(v.channel, scale(v.volume, MIX_MAX_VOLUME));
    int left = scale(v.pan > 0 ? -v.pan : 0, 255);
    int right = scale(v.pan < 0 ? v.pan : 0, 255);
    Mix_SetPanning(v.channel, static_cast<Uint8>(left), static_cast<Uint8>(right));
}

Voice Add(std::shared_ptr<const Pcm> pcm, uint32_t hz, int32_t volume, int32_t pan) {
    Mix_Chunk* chunk = Convert(*pcm, hz);
    if (!chunk) return 0;
    Voice id = g_nextVoice++;
    VoiceRec& v = g_voices[id];
    v.pcm = std::move(pcm);
    v.chunk = chunk;
    v.channel = TakeChannel();
    v.volume = volume;
    v.pan = pan;
    v.frequency = hz;
    ApplyLevels(v);
    return id;
}

}  // namespace

bool AudioOpen() {
    std::lock_guard lock(g_mutex);
    if (!sdl::MixerAcquire()) return false;
    ++g_opens;
    return true;
}

void AudioClose() {
    std::lock_guard lock(g_mutex);
    if (g_opens == 0) return;
    if (--g_opens == 0) {
        for (auto& [id, v] : g_voices) {
            Mix_HaltChannel(v.channel);
            Mix_FreeChunk(v.chunk);
            if (v.nextChunk) Mix_FreeChunk(v.nextChunk);
        }
        g_voices.clear();
        g_freeChannels.clear();
        g_channelCount = 0;
        Mix_AllocateChannels(0);
    }
    sdl::MixerRelease();
}

Voice CreateVoice(const WaveFormat& format, const uint8_t* data, uint32_t size) {
    std::lock_guard lock(g_mutex);
    if (g_opens == 0 || SdlFormat(format) == 0 || format.channels == 0 || format.channels > 8 ||
        format.blockAlign == 0 || format.samplesPerSec == 0) {
        return 0;
    }
    auto pcm = std::make_shared<Pcm>();
    pcm->format = format;
    pcm->bytes.assign(data, data + (size - size % format.blockAlign));
    return Add(std::move(pcm), format.samplesPerSec, 0, 0);
}

Voice DuplicateVoice(Voice voice) {
    std::lock_guard lock(g_mutex);
    VoiceRec* v = Find(voice);
    if (!v) return 0;
    VoiceRec source = *v;  // Add may move the table's records
    return Add(source.pcm, source.frequency, source.volume, source.pan);
}

void ReleaseVoice(Voice voice) {
    std::lock_guard lock(g_mutex);
    VoiceRec* v = Find(voice);
    if (!v) return;
    Mix_HaltChannel(v->channel);
    Mix_FreeChunk(v->chunk);
    if (v->nextChunk) Mix_FreeChunk(v->nextChunk);
    Mix_SetPanning(v->channel, 255, 255);
    g_freeChannels.push_back(v->channel);
    g_voices.erase(voice);
}

bool PlayVoice(Voice voice, bool loop) {
    std::lock_guard lock(g_mutex);
    VoiceRec* v = Find(voice);
    if (!v) return false;
    if (Mix_Playing(v->channel)) return true;
    if (v->nextChunk) {
        Mix_FreeChunk(v->chunk);
        v->chunk = std::exchange(v->nextChunk, nullptr);
    }
    return Mix_PlayChannel(v->channel, v->chunk, loop ? -1 : 0) >= 0;
}

bool StopVoice(Voice voice) {
    std::lock_guard lock(g_mutex);
    VoiceRec* v = Find(voice);
    if (!v) return false;
    Mix_HaltChannel(v->channel);
    return true;
}

bool IsVoicePlaying(Voice voice, bool* playing) {
    std::lock_guard lock(g_mutex);
    VoiceRec* v = Find(voice);
    if (!v) return false;
    *playing = Mix_Playing(v->channel) != 0;
    return true;
}

bool SetVoiceVolume(Voice voice, int32_t volume) {
    std::lock_guard lock(g_mutex);
    VoiceRec* v = Find(voice);
    if (!v || volume > kVolumeMax || volume < kVolumeMin) return false;
    v->volume = volume;
    ApplyLevels(*v);
    return true;
}

bool SetVoicePan(Voice voice, int32_t pan) {
    std::lock_guard lock(g_mutex);
    VoiceRec* v = Find(voice);
    if (!v || pan < kPanLeft || pan > kPanRight) return false;
    v->pan = pan;
    ApplyLevels(*v);
    return true;
}

bool SetVoiceFrequency(Voice voice, uint32_t hz) {
    std::lock_guard lock(g_mutex);
    VoiceRec* v = Find(voice);
    if (!v || hz < 100 || hz > 200000) return false;
    if (hz == v->frequency) return true;
    // The mixer has no per-channel rate: the data is converted again and sounds from the next play.
    Mix_Chunk* chunk = Convert(*v->pcm, hz);
    if (!chunk) return false;
    if (v->nextChunk) Mix_FreeChunk(v->nextChunk);
    v->nextChunk = chunk;
    v->frequency = hz;
    return true;
}

bool GetVoiceFrequency(Voice voice, uint32_t* hz) {
    std::lock_guard lock(g_mutex);
    VoiceRec* v = Find(voice);
    if (!v) return false;
    *hz = v->frequency;
    return true;
}

}  // namespace plat::sdl_audio

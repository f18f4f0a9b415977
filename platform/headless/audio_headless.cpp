#include "platform/headless/audio_headless.h"

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/audio_backends.h"
#include "platform/clock.h"

namespace plat::headless_audio {

namespace {

struct VoiceRec {
    WaveFormat format;
    uint32_t size = 0;
    bool playing = false;
    bool loop = false;
    uint32_t startedAt = 0;
    uint32_t frequency = 0;
};

std::mutex g_mutex;
std::vector<std::string> g_log;
std::map<Voice, VoiceRec> g_voices;
Voice g_nextVoice = 1;
int g_opens = 0;
bool g_available = true;

void Log(std::string line) {
    g_log.push_back(std::move(line));
}

VoiceRec* Find(Voice voice) {
    auto it = g_voices.find(voice);
    return it == g_voices.end() ? nullptr : &it->second;
}

// A voice that plays once has stopped when its length has passed on the clock.
void Settle(VoiceRec& v) {
    if (!v.playing || v.loop) return;
    uint32_t bytesPerSecond = static_cast<uint32_t>(v.format.blockAlign) * v.frequency;
    uint64_t lengthMs = bytesPerSecond ? uint64_t{v.size} * 1000 / bytesPerSecond : 0;
    if (uint64_t{TimeGetTime() - v.startedAt} >= lengthMs) v.playing = false;
}

}  // namespace

bool AudioOpen() {
    std::lock_guard lock(g_mutex);
    if (!g_available) return false;
    ++g_opens;
    Log("open");
    return true;
}

void AudioClose() {
    std::lock_guard lock(g_mutex);
    if (g_opens == 0) return;
    --g_opens;
    Log("close");
}

Voice CreateVoice(const WaveFormat& format, const uint8_t*, uint32_t size) {
    std::lock_guard lock(g_mutex);
    bool playable = (format.formatTag == 1 && (format.bitsPerSample == 8 || format.bitsPerSample == 16)) ||
                    (format.formatTag == 3 && format.bitsPerSample == 32);
    if (g_opens == 0 || !playable || format.channels == 0 || format.blockAlign == 0 ||
        format.samplesPerSec == 0) {
        Log("create refused");
        return 0;
    }
    Voice id = g_nextVoice++;
    VoiceRec& v = g_voices[id];
    v.format = format;
    v.size = size - size % format.blockAlign;
    v.frequency = format.samplesPerSec;
    Log("create " + std::to_string(id) + " fmt=" + std::to_string(format.formatTag) +
        " ch=" + std::to_string(format.channels) + " hz=" + std::to_string(format.samplesPerSec) +
        " bits=" + std::to_string(format.bitsPerSample) + " bytes=" + std::to_string(v.size));
    return id;
}

Voice DuplicateVoice(Voice voice) {
    std::lock_guard lock(g_mutex);
    VoiceRec* v = Find(voice);
    if (!v) return 0;
    Voice id = g_nextVoice++;
    VoiceRec copy = *v;
    copy.playing = false;
    copy.loop = false;
    g_voices[id] = copy;
    Log("duplicate " + std::to_string(voice) + " -> " + std::to_string(id));
    return id;
}

void ReleaseVoice(Voice voice) {
    std::lock_guard lock(g_mutex);
    if (g_voices.erase(voice)) Log("release " + std::to_string(voice));
}

bool PlayVoice(Voice voice, bool loop) {
    std::lock_guard lock(g_mutex);
    VoiceRec* v = Find(voice);
    if (!v) return false;
    Settle(*v);
    if (!v->playing) {
        v->playing = true;
        v->loop = loop;
        v->startedAt = TimeGetTime();
    }
    Log("play " + std::to_string(voice) + (loop ? " loop" : ""));
    return true;
}

bool StopVoice(Voice voice) {
    std::lock_guard lock(g_mutex);
    VoiceRec* v = Find(voice);
    if (!v) return false;
    v->playing = false;
    Log("stop " + std::to_string(voice));
    return true;
}

bool IsVoicePlaying(Voice voice, bool* playing) {
    std::lock_guard lock(g_mutex);
    VoiceRec* v = Find(voice);
    if (!v) return false;
    Settle(*v);
    *playing = v->playing;
    return true;
}

bool SetVoiceVolume(Voice voice, int32_t volume) {
    std::lock_guard lock(g_mutex);
    if (!Find(voice) || volume > kVolumeMax || volume < kVolumeMin) return false;
    Log("volume " + std::to_string(voice) + " " + std::to_string(volume));
    return true;
}

bool SetVoicePan(Voice voice, int32_t pan) {
    std::lock_guard lock(g_mutex);
    if (!Find(voice) || pan < kPanLeft || pan > kPanRight) return false;
    Log("pan " + std::to_string(voice) + " " + std::to_string(pan));
    return true;
}

bool SetVoiceFrequency(Voice voice, uint32_t hz) {
    std::lock_guard lock(g_mutex);
    VoiceRec* v = Find(voice);
    if (!v || hz < 100 || hz > 200000) return false;
    v->frequency = hz;
    Log("frequency " + std::to_string(voice) + " " + std::to_string(hz));
    return true;
}

bool GetVoiceFrequency(Voice voice, uint32_t* hz) {
    std::lock_guard lock(g_mutex);
    VoiceRec* v = Find(voice);
    if (!v) return false;
    *hz = v->frequency;
    return true;
}

}  // namespace plat::headless_audio

namespace plat::headless {

std::vector<std::string> AudioLog() {
    std::lock_guard lock(headless_audio::g_mutex);
    return headless_audio::g_log;
}

void ClearAudioLog() {
    std::lock_guard lock(headless_audio::g_mutex);
    headless_audio::g_log.clear();
}

void SetAudioAvailable(bool available) {
    std::lock_guard lock(headless_audio::g_mutex);
    headless_audio::g_available = available;
}

int LiveVoiceCount() {
    std::lock_guard lock(headless_audio::g_mutex);
    return static_cast<int>(headless_audio::g_voices.size());
}

}  // namespace plat::headless

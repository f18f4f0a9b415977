/*
 * Keeps the table of voices and checks the arguments of each call, leaving the sounding itself to
 * the chosen back end's AudioOps. A voice joins shared sound data to a channel of its own, so
 * duplicates play independently without copying samples. CreateVoice needs an earlier AudioOpen,
 * and the last AudioClose drops the voices still left. One mutex guards the table and the
 * counters, and each public function takes it first.
 */
#include "platform/audio.h"

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "platform/backend_ops.h"

namespace plat {

namespace {

// One sound's data, shared by the voice made from it and every duplicate of that voice. The data
// as the output plays it is made once per rate and kept while a voice plays at that rate.
struct Sound {
    WaveFormat format;
    std::vector<uint8_t> pcm;
    // Weak references: converted data lives only while a voice holds it, and the map merely lets
    // other voices find it.
    std::map<uint32_t, std::weak_ptr<const void>> byRate;

    // Reuses the data for hz if a voice still holds it, else converts again from the original
    // samples, so changes of rate do not add up losses. Null when the output cannot convert, and
    // then nothing is stored.
    std::shared_ptr<const void> AtRate(uint32_t hz) {
        if (auto it = byRate.find(hz); it != byRate.end()) {
            if (auto data = it->second.lock()) return data;
        }
        auto data = AudioOut().convert(format, pcm, hz);
        if (data) byRate[hz] = data;
        return data;
    }
};

struct VoiceRec {
    std::shared_ptr<Sound> sound;
    std::shared_ptr<const void> data;  // what the channel plays
    std::shared_ptr<const void> next;  // a new frequency's data, taken at the next play
    int channel = -1;                  // a channel of the voice's own
    int32_t volume = 0;
    int32_t pan = 0;
    uint32_t frequency = 0;
};

std::recursive_mutex g_mutex;
std::map<Voice, VoiceRec> g_voices;
// Starts at 1 because 0 means no voice. Numbers are not reused, so a released handle does not come
// to mean a newer voice.
Voice g_nextVoice = 1;
int g_opens = 0;
int g_unreleased = 0;

// Takes a function and not a string, so the line is put together only when the back end keeps
// records.
template <typename Line>
void Record(Line&& line) {
    if (AudioOut().record) AudioOut().record(line());
}

VoiceRec* Find(Voice voice) {
    auto it = g_voices.find(voice);
    return it == g_voices.end() ? nullptr : &it->second;
}

// A 24-bit integer format, for example, is refused here. An extensible format passes only if its
// tag has already been replaced by that of its samples, as ReadWaveFormat does.
bool Playable(const WaveFormat& f) {
    bool pcm = f.formatTag == 1 && (f.bitsPerSample == 8 || f.bitsPerSample == 16 || f.bitsPerSample == 32);
    bool floats = f.formatTag == 3 && f.bitsPerSample == 32;
    return (pcm || floats) && f.channels > 0 && f.channels <= 8 && f.blockAlign > 0 && f.samplesPerSec > 0;
}

// Must run before the record goes: the channel was given a bare pointer to data that the record
// keeps alive.
void Drop(VoiceRec& v) {
    AudioOut().halt(v.channel);
    AudioOut().closeChannel(v.channel);
}

// The channel is opened first, so a failure leaves neither a record nor a used number behind.
Voice Add(std::shared_ptr<Sound> sound, std::shared_ptr<const void> data, uint32_t hz, int32_t volume,
          int32_t pan) {
    int channel = AudioOut().openChannel();
    if (channel < 0) return 0;
    Voice id = g_nextVoice++;
    VoiceRec& v = g_voices[id];
    v.sound = std::move(sound);
    v.data = std::move(data);
    v.channel = channel;
    v.volume = volume;
    v.pan = pan;
    v.frequency = hz;
    AudioOut().setLevels(channel, volume, pan);
    ++g_unreleased;
    return id;
}

}  // namespace

bool AudioOpen() {
    std::lock_guard lock(g_mutex);
    if (!AudioOut().open()) return false;
    ++g_opens;
    Record([] { return std::string("open"); });
    return true;
}

void AudioClose() {
    std::lock_guard lock(g_mutex);
    // A close without a matching open is ignored, which keeps the count from going below zero.
    if (g_opens == 0) return;
    if (--g_opens == 0) {
        // The last user is gone: whatever it left goes before the output does.
        for (auto& [id, v] : g_voices) Drop(v);
        g_voices.clear();
    }
    AudioOut().close();
    Record([] { return std::string("close"); });
}

Voice CreateVoice(const WaveFormat& format, const uint8_t* data, uint32_t size) {
    std::lock_guard lock(g_mutex);
    if (g_opens == 0 || !Playable(format) || (!data && size > 0)) {
        Record([] { return std::string("create refused"); });
        return 0;
    }
    auto sound = std::make_shared<Sound>();
    sound->format = format;
    // Only whole frames are kept: 10 bytes with a blockAlign of 4 become 8.
    sound->pcm.assign(data, data + (size - size % format.blockAlign));
    auto converted = sound->AtRate(format.samplesPerSec);
    if (!converted) return 0;
    // Read now, because the next statement moves sound away.
    size_t bytes = sound->pcm.size();
    Voice id = Add(std::move(sound), std::move(converted), format.samplesPerSec, 0, 0);
    if (id) {
        Record([&] {
            return "create " + std::to_string(id) + " fmt=" + std::to_string(format.formatTag) +
                   " ch=" + std::to_string(format.channels) + " hz=" + std::to_string(format.samplesPerSec) +
                   " bits=" + std::to_string(format.bitsPerSample) + " bytes=" + std::to_string(bytes);
        });
    }
    return id;
}

Voice DuplicateVoice(Voice voice) {
    std::lock_guard lock(g_mutex);
    VoiceRec* v = Find(voice);
    if (!v) return 0;
    VoiceRec source = *v;  // Add may move the table's records
    // A rate that waits for the source's next play applies to the copy at once; frequency already
    // holds that rate, so data and number agree.
    Voice id = Add(source.sound, source.next ? source.next : source.data, source.frequency, source.volume,
                   source.pan);
    if (id) Record([&] { return "duplicate " + std::to_string(voice) + " -> " + std::to_string(id); });
    return id;
}

void ReleaseVoice(Voice voice) {
    std::lock_guard lock(g_mutex);
    VoiceRec* v = Find(voice);
    if (!v) return;
    Drop(*v);
    g_voices.erase(voice);
    --g_unreleased;
    Record([&] { return "release " + std::to_string(voice); });
}

bool PlayVoice(Voice voice, bool loop) {
    std::lock_guard lock(g_mutex);
    VoiceRec* v = Find(voice);
    if (!v) return false;
    Record([&] { return "play " + std::to_string(voice) + (loop ? " loop" : ""); });
    // Besides letting the sound go on, returning here keeps the data in use from being replaced
    // below while the channel still reads it.
    if (AudioOut().playing(v->channel)) return true;
    // The channel is idle, so the old data can be let go and a pending rate takes effect.
    if (v->next) v->data = std::exchange(v->next, nullptr);
    return AudioOut().play(v->channel, v->data.get(), loop);
}

bool StopVoice(Voice voice) {
    std::lock_guard lock(g_mutex);
    VoiceRec* v = Find(voice);
    if (!v) return false;
    AudioOut().halt(v->channel);
    Record([&] { return "stop " + std::to_string(voice); });
    return true;
}

bool IsVoicePlaying(Voice voice, bool* playing) {
    std::lock_guard lock(g_mutex);
    VoiceRec* v = Find(voice);
    if (!v || !playing) return false;
    *playing = AudioOut().playing(v->channel);
    return true;
}

bool SetVoiceVolume(Voice voice, int32_t volume) {
    std::lock_guard lock(g_mutex);
    VoiceRec* v = Find(voice);
    // Values out of range are refused, not clamped, and the earlier setting stays.
    if (!v || volume > kVolumeMax || volume < kVolumeMin) return false;
    v->volume = volume;
    AudioOut().setLevels(v->channel, v->volume, v->pan);
    Record([&] { return "volume " + std::to_string(voice) + " " + std::to_string(volume); });
    return true;
}

bool SetVoicePan(Voice voice, int32_t pan) {
    std::lock_guard lock(g_mutex);
    VoiceRec* v = Find(voice);
    if (!v || pan < kPanLeft || pan > kPanRight) return false;
    v->pan = pan;
    AudioOut().setLevels(v->channel, v->volume, v->pan);
    Record([&] { return "pan " + std::to_string(voice) + " " + std::to_string(pan); });
    return true;
}

bool SetVoiceFrequency(Voice voice, uint32_t hz) {
    std::lock_guard lock(g_mutex);
    VoiceRec* v = Find(voice);
    if (!v || hz < 100 || hz > 200000) return false;
    if (hz != v->frequency) {
        // No output changes the rate of a sounding channel: the new rate sounds from the next play.
        auto data = v->sound->AtRate(hz);
        if (!data) return false;
        // Going back to the rate now loaded cancels the pending change. From 22050 to 44100 Hz
        // sets next; back to 22050 before a play finds the same data again and clears it.
        v->next = data == v->data ? nullptr : std::move(data);
        v->frequency = hz;
    }
    Record([&] { return "frequency " + std::to_string(voice) + " " + std::to_string(hz); });
    return true;
}

// Gives the rate last set, which a sounding voice may not have taken up yet.
bool GetVoiceFrequency(Voice voice, uint32_t* hz) {
    std::lock_guard lock(g_mutex);
    VoiceRec* v = Find(voice);
    if (!v || !hz) return false;
    *hz = v->frequency;
    return true;
}

int UnreleasedVoiceCount() {
    std::lock_guard lock(g_mutex);
    return g_unreleased;
}

}  // namespace plat

/*
 * Simulates sound output without a device, working out from the clock whether a sound would still
 * be heard. Convert reduces the samples to a length, Play notes that length and the start time on
 * a channel, and Playing compares them with the clock when asked, so no thread or timer runs.
 * kAudio offers these calls as a table; the functions after it read the log and counts or switch
 * availability. The channels are shared under g_mutex.
 */
#include "platform/headless/audio_headless.h"

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/backend_ops.h"
#include "platform/clock.h"
#include "platform/headless/headless_backend.h"
#include "platform/record_log.h"

namespace plat::headless {

namespace {

// What a sound is here: only its length matters.
struct Data {
    uint64_t lengthMs = 0;
};

struct Channel {
    // Not owned: what Convert returned must outlive its use by the channel.
    const Data* data = nullptr;
    bool playing = false;
    bool loop = false;
    uint32_t startedAt = 0;
};

std::mutex g_mutex;
RecordLog g_log;
std::map<int, Channel> g_channels;
int g_nextChannel = 0;
bool g_available = true;
int g_conversions = 0;

// A sound that plays once has stopped when its length has passed on the clock.
bool Settle(Channel& c) {
    // The caller holds g_mutex. The 32-bit subtraction survives a wrap of the clock: from
    // 0xFFFFFF00 to 0x100 is 512 ms. A channel without data does not run out.
    if (c.playing && !c.loop && c.data && uint64_t{TimeGetTime() - c.startedAt} >= c.data->lengthMs) {
        c.playing = false;
    }
    return c.playing;
}

bool Open() {
    std::lock_guard lock(g_mutex);
    return g_available;
}

void Close() {}

// With a blockAlign of 4 at 44100 Hz a second takes 176400 bytes, so 88200 bytes last 500 ms. A
// zero rate gives length 0 instead of a division by zero.
std::shared_ptr<const void> Convert(const WaveFormat& format, const std::vector<uint8_t>& pcm, uint32_t hz) {
    ++g_conversions;
    auto data = std::make_shared<Data>();
    uint64_t bytesPerSecond = uint64_t{format.blockAlign} * hz;
    data->lengthMs = bytesPerSecond ? uint64_t{pcm.size()} * 1000 / bytesPerSecond : 0;
    return data;
}

int OpenChannel() {
    std::lock_guard lock(g_mutex);
    // Numbers are not reused after CloseChannel, so an old one finds no channel.
    int id = g_nextChannel++;
    g_channels[id] = {};
    return id;
}

void CloseChannel(int channel) {
    std::lock_guard lock(g_mutex);
    g_channels.erase(channel);
}

bool Play(int channel, const void* data, bool loop) {
    std::lock_guard lock(g_mutex);
    auto it = g_channels.find(channel);
    if (it == g_channels.end()) return false;
    it->second = {static_cast<const Data*>(data), true, loop, TimeGetTime()};
    return true;
}

void Halt(int channel) {
    std::lock_guard lock(g_mutex);
    if (auto it = g_channels.find(channel); it != g_channels.end()) it->second.playing = false;
}

bool Playing(int channel) {
    std::lock_guard lock(g_mutex);
    auto it = g_channels.find(channel);
    return it != g_channels.end() && Settle(it->second);
}

void SetLevels(int, int32_t, int32_t) {}

void Record(const std::string& line) {
    g_log.Add(line);
}

}  // namespace

const AudioOps kAudio = {Open, Close, Convert, OpenChannel, CloseChannel,
                         Play, Halt,  Playing, SetLevels,   Record};

std::vector<std::string> AudioLog() {
    return g_log.Lines();
}

void ClearAudioLog() {
    g_log.Clear();
}

void SetAudioAvailable(bool available) {
    std::lock_guard lock(g_mutex);
    g_available = available;
}

int SoundConversions() {
    return g_conversions;
}

int LiveVoiceCount() {
    return UnreleasedVoiceCount();
}

}  // namespace plat::headless

#include "platform/sdl/midi_sdl.h"

#include <SDL.h>
#include <SDL_mixer.h>
#include <fluidsynth.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/music_engine.h"
#include "platform/sdl/mixer_sdl.h"

namespace plat::sdl {

namespace {

// The synthesiser's gain: the level MIDI music has always had here (peaks near the Ogg files'),
// well below full scale so that the effects have room above it.
constexpr float kGain = 0.09375f;
// After a piece's end or stop its last notes and reverb go on sounding this long at most.
constexpr int kTailSeconds = 2;
constexpr int kMaxFramesPerStep = 1024;

enum class FontState { NotRead, Reading, Ready, Failed };

struct Synth {
    std::mutex mutex;  // everything below; the mixer's thread holds it while it renders
    FontState state = FontState::NotRead;
    int reads = 0;
    fluid_settings_t* settings = nullptr;
    fluid_synth_t* synth = nullptr;

    std::shared_ptr<const MidiPiece> piece;
    bool playing = false;   // started (maybe waiting for the soundfont) and not at its end
    bool starting = false;  // started, the synthesiser not yet reset for it
    uint64_t fromUs = 0;
    size_t next = 0;     // the next message to send
    uint64_t frame = 0;  // frames rendered since the piece's start (at fromUs)
    int tailFrames = 0;  // frames still to render after the end or a stop
    int rate = 44100;    // the synthesiser's
    SDL_AudioFormat format = AUDIO_S16SYS;
    int channels = 2;
    std::vector<float> left, right;
};

// Lives as long as the process: the mixer's thread may render until the very end.
Synth& S() {
    static Synth& s = *new Synth;
    return s;
}

// The list SDL_SOUNDFONTS may hold: paths split at ';' or ':'.
std::vector<std::string> FontFiles(const std::string& list) {
    std::vector<std::string> files;
    size_t at = 0;
    while (at <= list.size()) {
        size_t end = list.find_first_of(";:", at);
        if (end == std::string::npos) end = list.size();
        if (end > at) files.push_back(list.substr(at, end - at));
        at = end + 1;
    }
    return files;
}

void ReadSoundFont(int rate) {
    // The synthesiser's own messages would repeat what the one line below says.
    for (int level : {FLUID_ERR, FLUID_WARN, FLUID_INFO, FLUID_DBG})
        fluid_set_log_function(level, nullptr, nullptr);
    fluid_settings_t* settings = new_fluid_settings();
    fluid_synth_t* synth = nullptr;
    bool ok = false;
    if (settings) {
        fluid_settings_setnum(settings, "synth.sample-rate", rate);
        // Every call on it is made under Synth::mutex.
        fluid_settings_setint(settings, "synth.threadsafe-api", 0);
        fluid_settings_setnum(settings, "synth.gain", kGain);
        synth = new_fluid_synth(settings);
    }
    const std::string& list = SoundFontPath();
    if (synth) {
        ok = true;
        // Later fonts take precedence over earlier ones, as the list is read everywhere.
        for (const std::string& file : FontFiles(list)) {
            if (fluid_synth_sfload(synth, file.c_str(), 1) == FLUID_FAILED) ok = false;
        }
    }
    if (!ok) std::fprintf(stderr, "MIDI music is off: cannot read the soundfont %s\n", list.c_str());
    Synth& s = S();
    std::lock_guard lock(s.mutex);
    if (ok) {
        s.settings = settings;
        s.synth = synth;
        s.state = FontState::Ready;
        return;
    }
    if (synth) delete_fluid_synth(synth);
    if (settings) delete_fluid_settings(settings);
    s.state = FontState::Failed;
    // A piece that waited for the soundfont ends without sound and without a notice.
    s.playing = false;
    s.piece.reset();
}

void Send(fluid_synth_t* synth, const MidiMessage& m) {
    const int channel = m.status & 0x0F;
    switch (m.status & 0xF0) {
        case 0x80:
            fluid_synth_noteoff(synth, channel, m.data1);
            break;
        case 0x90:
            fluid_synth_noteon(synth, channel, m.data1, m.data2);  // velocity 0 is a note-off
            break;
        case 0xA0:
            fluid_synth_key_pressure(synth, channel, m.data1, m.data2);
            break;
        case 0xB0:
            fluid_synth_cc(synth, channel, m.data1, m.data2);
            break;
        case 0xC0:
            fluid_synth_program_change(synth, channel, m.data1);
            break;
        case 0xD0:
            fluid_synth_channel_pressure(synth, channel, m.data1);
            break;
        case 0xE0:
            fluid_synth_pitch_bend(synth, channel, m.data1 | (m.data2 << 7));
            break;
    }
}

bool IsNote(const MidiMessage& m) {
    return (m.status & 0xE0) == 0x80;
}

// Adds the rendered frames to the mixer's buffer: 16-bit samples (the mixer is opened for them
// and SDL converts for the device), as many channels as the device has.
void MixInto(const Synth& s, Uint8* out, int frames) {
    for (int i = 0; i < frames; ++i) {
        for (int c = 0; c < s.channels; ++c) {
            const float v = s.channels == 1 ? (s.left[i] + s.right[i]) * 0.5f
                            : c == 0        ? s.left[i]
                            : c == 1        ? s.right[i]
                                            : 0.0f;
            Sint16 sample;
            std::memcpy(&sample, out + (i * s.channels + c) * 2, 2);
            const int sum = sample + static_cast<int>(std::lround(v * 32767.0f));
            sample = static_cast<Sint16>(std::clamp(sum, -32768, 32767));
            std::memcpy(out + (i * s.channels + c) * 2, &sample, 2);
        }
    }
}

uint64_t FrameAt(const Synth& s, uint64_t us) {
    return us * static_cast<uint64_t>(s.rate) / 1000000;
}

// The mixer's music: runs on its audio thread.
void Render(void*, Uint8* stream, int len) {
    Synth& s = S();
    bool ended = false;
    {
        std::lock_guard lock(s.mutex);
        if (!s.synth || (!s.playing && s.tailFrames <= 0) || s.format != AUDIO_S16SYS) return;
        const int bytesPerFrame = 2 * s.channels;
        int frames = len / bytesPerFrame;
        if (s.playing && s.starting) {
            // Each play starts from the state a new synthesiser has; a seek first sends what
            // came before it, notes aside.
            fluid_synth_system_reset(s.synth);
            for (size_t i = 0; i < s.next; ++i)
                if (!IsNote(s.piece->messages[i])) Send(s.synth, s.piece->messages[i]);
            s.starting = false;
        }
        Uint8* out = stream;
        while (frames > 0) {
            int step = std::min(frames, kMaxFramesPerStep);
            if (s.playing) {
                const auto& messages = s.piece->messages;
                const uint64_t now = FrameAt(s, s.fromUs) + s.frame;
                while (s.next < messages.size() && FrameAt(s, messages[s.next].atUs) <= now)
                    Send(s.synth, messages[s.next++]);
                const uint64_t end = FrameAt(s, s.piece->lengthUs);
                if (now >= end) {
                    s.playing = false;
                    s.tailFrames = kTailSeconds * s.rate;
                    ended = true;
                    continue;
                }
                uint64_t until = end;
                if (s.next < messages.size()) until = std::min(until, FrameAt(s, messages[s.next].atUs));
                step = static_cast<int>(std::min<uint64_t>(static_cast<uint64_t>(step), until - now));
                s.frame += static_cast<uint64_t>(step);
            } else {
                if (s.tailFrames <= 0) break;
                step = std::min(step, s.tailFrames);
                s.tailFrames -= step;
            }
            if (s.left.size() < static_cast<size_t>(step)) {
                s.left.resize(kMaxFramesPerStep);
                s.right.resize(kMaxFramesPerStep);
            }
            fluid_synth_write_float(s.synth, step, s.left.data(), 0, 1, s.right.data(), 0, 1);
            MixInto(s, out, step);
            out += step * bytesPerFrame;
            frames -= step;
        }
    }
    // Only posts: the worker that commands the music may wait for this thread's lock.
    if (ended) MusicStreamEnded();
}

}  // namespace

void MidiPrepare() {
    Synth& s = S();
    std::lock_guard lock(s.mutex);
    if (s.state != FontState::NotRead) return;
    int rate = 0, channels = 0;
    Uint16 format = 0;
    if (Mix_QuerySpec(&rate, &format, &channels) == 0) return;
    s.state = FontState::Reading;
    s.rate = rate;  // the synthesiser's for good: the mixer keeps one rate too
    ++s.reads;
    std::thread(ReadSoundFont, rate).detach();
}

bool MidiUnavailable() {
    Synth& s = S();
    std::lock_guard lock(s.mutex);
    return s.state == FontState::Failed;
}

int MidiSoundFontReads() {
    Synth& s = S();
    std::lock_guard lock(s.mutex);
    return s.reads;
}

void MidiPlay(std::shared_ptr<const MidiPiece> piece, uint32_t fromMs) {
    Synth& s = S();
    {
        std::lock_guard lock(s.mutex);
        if (s.state == FontState::Failed) return;
        int rate = 0, channels = 0;
        Uint16 format = 0;
        if (Mix_QuerySpec(&rate, &format, &channels)) {
            s.format = format;
            s.channels = channels;
        }
        s.piece = std::move(piece);
        s.fromUs = std::min<uint64_t>(uint64_t(fromMs) * 1000, s.piece->lengthUs);
        const auto& m = s.piece->messages;
        s.next = static_cast<size_t>(
            std::lower_bound(m.begin(), m.end(), s.fromUs,
                             [](const MidiMessage& a, uint64_t us) { return a.atUs < us; }) -
            m.begin());
        s.frame = 0;
        s.playing = true;
        s.starting = true;
    }
    Mix_HookMusic(Render, nullptr);
}

void MidiStop() {
    Synth& s = S();
    std::lock_guard lock(s.mutex);
    if (!s.playing) return;
    s.playing = false;
    if (s.synth) {
        for (int channel = 0; channel < 16; ++channel) fluid_synth_cc(s.synth, channel, 64, 0);
        fluid_synth_all_notes_off(s.synth, -1);
        s.tailFrames = kTailSeconds * s.rate;
    }
}

void MidiRelease() {
    MidiStop();
    Mix_HookMusic(nullptr, nullptr);
    Synth& s = S();
    std::lock_guard lock(s.mutex);
    s.tailFrames = 0;
}

bool MidiPlaying() {
    Synth& s = S();
    std::lock_guard lock(s.mutex);
    return s.playing;
}

bool MidiPlays(const MidiPiece* piece) {
    Synth& s = S();
    std::lock_guard lock(s.mutex);
    return s.piece.get() == piece;
}

}  // namespace plat::sdl

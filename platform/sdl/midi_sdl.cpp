#include "platform/sdl/midi_sdl.h"

#include <SDL.h>
#include <SDL_mixer.h>
#include <fluidsynth.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "platform/music_engine.h"
#include "platform/sdl/mixer_sdl.h"
#include "platform/soundfont.h"

namespace plat::sdl {

void (*g_midiListingVoices)() = nullptr;

namespace {

// The synthesiser's gain: the level MIDI music has always had here (peaks near the Ogg files'),
// well below full scale so that the effects have room above it.
constexpr float kGain = 0.09375f;
// After a piece's end or stop its last notes and reverb go on sounding this long at most.
constexpr int kTailSeconds = 2;
constexpr int kMaxFramesPerStep = 1024;
// The most messages one buffer hands to the synthesiser: a piece that crowds more into one moment
// has the rest sent with the buffers after it, so that a buffer is always rendered in its time
// (the mixer's effects and every caller of the music wait for it).
constexpr int kMaxMessagesPerBuffer = 256;
// The synthesiser takes in what it is handed only as it begins a block of its own (a block it has
// begun is played out first, however its output is asked for), through a queue that drops what
// does not fit: a note's start fills dozens of entries, a controller one for each note sounding on
// its channel. At most this many messages go to one block, the rest of a crowd to the blocks after.
constexpr int kMaxMessagesPerBlock = 16;
constexpr int kBlockFrames = 64;
// The most messages one buffer passes over as overtaken by the next (a crowd of a million steps of
// one swell goes over several buffers, each in its time).
constexpr int kMaxPassedPerBuffer = 64 * kMaxMessagesPerBuffer;

enum class FontState { NotRead, Reading, Ready, Failed };

struct Synth {
    std::mutex mutex;  // everything below; the mixer's thread holds it while it renders
    FontState state = FontState::NotRead;
    std::condition_variable readEnded;  // the state has left Reading
    int reads = 0;
    fluid_settings_t* settings = nullptr;
    fluid_synth_t* synth = nullptr;

    std::shared_ptr<const MidiPiece> piece;
    std::string name;             // the piece's file, as the game names it
    std::set<std::string> heard;  // the pieces whose instruments have been looked for
    uint32_t play = 0;            // the number the devices gave this play, handed back with its end
    bool playing = false;         // started (maybe waiting for the soundfont) and not at its end
    bool starting = false;        // started, the synthesiser not yet reset for it
    uint64_t fromUs = 0;
    size_t replay = 0;             // a seek's next message from before its start to send
    size_t replayEnd = 0;          // the first message from the seek's start on
    size_t next = 0;               // the next message to send
    int mostMessages = 0;          // the most messages one buffer has sent since the last look
    uint64_t frame = 0;            // frames rendered since the piece's start (at fromUs)
    std::vector<uint32_t> voices;  // the piece's, for its look at the instruments (PieceVoices)
    uint64_t rendered = 0;         // frames the synthesiser has rendered: its blocks' phase
    uint64_t filledBlock = 0;      // the block (by its first frame) that blockMessages go to
    int blockMessages = 0;
    int tailFrames = 0;  // frames still to render after the end or a stop
    int rate = 44100;    // the synthesiser's
    SDL_AudioFormat format = AUDIO_F32SYS;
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

// Set as the process ends: the reading thread stops at its next look at the file.
std::atomic<bool> g_stopReading{false};
pid_t g_readingProcess = 0;  // the process that started the read (a forked child has no such thread)

// What the reading thread learns of the font it is loading; its loader callbacks, which are given
// nothing but a path, find it here.
struct FontLoad {
    std::string why;       // why the font was refused, when it was
    bool stopped = false;  // the synthesiser's own reader could not load it
};
thread_local FontLoad* t_load = nullptr;

// The synthesiser reads every font through these: each open is checked first, never blocks, and
// reads the file no further than the size it was checked at.
void* OpenFont(const char* path) {
    if (g_stopReading.load()) return nullptr;
    std::string why;
    SoundFontFile* file = SoundFontFile::Open(path, &why);
    if (!file && t_load && t_load->why.empty()) t_load->why = why.empty() ? "cannot be read" : why;
    return file;
}
// The synthesiser asks for all the sample data in one call: it is read in slices, so that the end of
// the process waits for one slice at most.
int ReadFont(void* buffer, fluid_long_long_t count, void* file) {
    if (count < 0) return FLUID_FAILED;
    auto* out = static_cast<char*>(buffer);
    for (auto left = static_cast<uint64_t>(count); left > 0;) {
        if (g_stopReading.load()) return FLUID_FAILED;
        const uint64_t slice = std::min(left, SoundFontFile::kWindow);
        if (!static_cast<SoundFontFile*>(file)->Read(out, slice)) return FLUID_FAILED;
        out += slice;
        left -= slice;
    }
    return g_stopReading.load() ? FLUID_FAILED : FLUID_OK;
}
int SeekFont(void* file, fluid_long_long_t offset, int origin) {
    return static_cast<SoundFontFile*>(file)->Seek(offset, origin) ? FLUID_OK : FLUID_FAILED;
}
fluid_long_long_t TellFont(void* file) {
    return static_cast<fluid_long_long_t>(static_cast<SoundFontFile*>(file)->Tell());
}
int CloseFont(void* file) {
    delete static_cast<SoundFontFile*>(file);
    return FLUID_OK;
}

// Tried after the reader above, in place of the synthesiser's other readers, which would read a
// refused font again by its path, unchecked: it takes the font as an empty one and notes the
// refusal, so the font is let go.
const char* EmptyFontName(fluid_sfont_t*) {
    return "";
}
fluid_preset_t* NoPreset(fluid_sfont_t*, int, int) {
    return nullptr;
}
int FreeEmptyFont(fluid_sfont_t* font) {
    delete_fluid_sfont(font);
    return 0;
}
fluid_sfont_t* StopLoading(fluid_sfloader_t*, const char*) {
    if (t_load) t_load->stopped = true;
    return new_fluid_sfont(EmptyFontName, NoPreset, nullptr, nullptr, FreeEmptyFont);
}

// Loads every font of the list that passes; the number loaded. Each refused one is added to
// refused with the reason.
int LoadFonts(fluid_settings_t* settings, fluid_synth_t* synth, const std::string& list,
              std::vector<std::string>* refused) {
    // Loaders added later are tried first.
    fluid_sfloader_t* stop = new_fluid_sfloader(StopLoading, delete_fluid_sfloader);
    fluid_sfloader_t* reader = new_fluid_defsfloader(settings);
    if (!stop || !reader) {
        if (stop) delete_fluid_sfloader(stop);
        if (reader) delete_fluid_sfloader(reader);
        refused->push_back(list + ": the synthesiser cannot be made");
        return 0;
    }
    fluid_sfloader_set_callbacks(reader, OpenFont, ReadFont, SeekFont, TellFont, CloseFont);
    fluid_synth_add_sfloader(synth, stop);
    fluid_synth_add_sfloader(synth, reader);
    int loaded = 0;
    // Later fonts take precedence over earlier ones, as the list is read everywhere.
    for (const std::string& file : FontFiles(list)) {
        FontLoad load;
        t_load = &load;
        const int id = fluid_synth_sfload(synth, file.c_str(), 1);
        t_load = nullptr;
        if (id != FLUID_FAILED && !load.stopped) {
            ++loaded;
            continue;
        }
        if (id != FLUID_FAILED) fluid_synth_sfunload(synth, id, 1);
        refused->push_back(file + ": " + (load.why.empty() ? "damaged" : load.why));
    }
    return loaded;
}

// Channel, bank and program of every note the piece starts, each once, in order: the soundfont is
// asked for each. Read without the synthesiser's lock, which the mixer's thread waits for: a piece
// of a million messages takes longer than an audio buffer lasts.
std::vector<uint32_t> PieceVoices(const MidiPiece& piece) {
    if (g_midiListingVoices) g_midiListingVoices();
    struct Channel {
        uint8_t msb = 0, lsb = 0, program = 0;
    };
    Channel channels[16];
    std::set<uint32_t> voices;
    for (const MidiMessage& m : piece.messages) {
        Channel& c = channels[m.status & 0x0F];
        switch (m.status & 0xF0) {
            case 0xB0:
                if (m.data1 == 0) c.msb = m.data2;
                if (m.data1 == 32) c.lsb = m.data2;
                break;
            case 0xC0:
                c.program = m.data1;
                break;
            case 0x90:
                if (m.data2 > 0)
                    voices.insert(uint32_t(m.status & 0x0F) << 24 | uint32_t(c.msb) << 16 |
                                  uint32_t(c.lsb) << 8 | c.program);
                break;
        }
    }
    return std::vector<uint32_t>(voices.begin(), voices.end());
}

// Where the soundfont has no instrument for some of the voices (PieceVoices): "program P of bank
// B on channel C", the first few; empty when every note finds one. The synthesiser looks each one
// up as it would in play (its own fallbacks included); its channels are set anew when a play
// starts.
std::string MissingInstruments(fluid_synth_t* synth, const std::vector<uint32_t>& voices) {
    std::string missing;
    int count = 0;
    for (uint32_t v : voices) {
        const int channel = static_cast<int>(v >> 24);
        fluid_synth_cc(synth, channel, 0, (v >> 16) & 0x7F);
        fluid_synth_cc(synth, channel, 32, (v >> 8) & 0x7F);
        fluid_synth_program_change(synth, channel, static_cast<int>(v & 0x7F));
        int font = 0, bank = 0, program = 0;
        fluid_synth_get_program(synth, channel, &font, &bank, &program);
        if (fluid_synth_get_channel_preset(synth, channel)) continue;
        if (++count <= 3)
            missing += std::string(missing.empty() ? "" : ", ") + "program " + std::to_string(v & 0x7F) +
                       " of bank " + std::to_string(bank) + " on channel " + std::to_string(channel + 1);
    }
    if (count > 3) missing += " and " + std::to_string(count - 3) + " more";
    return missing;
}

// Looks for the instruments of the piece that plays (its voices listed), once a run for each
// piece; the line to say, or empty. Under Synth::mutex, with the soundfont read.
std::string HearOut(Synth& s) {
    if (!s.synth || !s.piece || !s.heard.insert(s.name).second) return std::string();
    const std::string missing = MissingInstruments(s.synth, s.voices);
    s.voices.clear();
    if (missing.empty()) return missing;
    return "MIDI music: " + s.name +
           " plays without some of its notes: the soundfont has no instrument for " + missing;
}

// Tells the refusals of one list, a line each; off marks the last when MIDI music has nothing left
// to play through.
void SayRefused(const std::vector<std::string>& refused, bool off) {
    for (size_t i = 0; i < refused.size(); ++i) {
        const bool last = off && i + 1 == refused.size();
        std::fprintf(stderr, "MIDI music%s: cannot read the soundfont %s\n", last ? " is off" : "",
                     refused[i].c_str());
    }
}

// The reading thread. It has its own copy of all it needs (the list, and the system's font for a
// list that cannot be read), and the rest it touches lives as long as the process. It touches
// nothing of SDL, which the main thread may shut down meanwhile: the settings come made. The end
// of the process stops it at its next look at the file, and waits for it (MidiEnd).
void ReadSoundFont(fluid_settings_t* settings, std::string list, std::string systemFont) {
    fluid_synth_t* synth = settings ? new_fluid_synth(settings) : nullptr;
    int loaded = 0;
    if (synth) {
        std::vector<std::string> refused;
        loaded = LoadFonts(settings, synth, list, &refused);
        // Stopped as the process ends: nothing more is read, and nothing is said.
        const bool stopped = loaded == 0 && g_stopReading.load();
        if (stopped) refused.clear();
        if (loaded == 0 && refused.empty() && !stopped) refused.push_back(list + ": it names no file");
        // A list of the player's own with nothing in it to read: the system's font, said so.
        std::string fallback = loaded == 0 && !stopped ? systemFont : "";
        const std::vector<std::string> named = FontFiles(list);
        if (std::find(named.begin(), named.end(), fallback) != named.end())
            fallback.clear();  // refused already
        SayRefused(refused, loaded == 0 && fallback.empty());
        if (!fallback.empty()) {
            std::fprintf(stderr,
                         "MIDI music: no soundfont of SDL_SOUNDFONTS can be read: it plays through %s\n",
                         fallback.c_str());
            refused.clear();
            loaded = LoadFonts(settings, synth, fallback, &refused);
            SayRefused(refused, loaded == 0);
        }
    } else {
        SayRefused({list + ": the synthesiser cannot be made"}, true);
    }
    Synth& s = S();
    std::unique_lock lock(s.mutex);
    if (loaded > 0) {
        s.settings = settings;
        s.synth = synth;
        s.state = FontState::Ready;
        s.readEnded.notify_all();
        // A piece that waited for the soundfont is looked at now.
        const std::string said = s.playing ? HearOut(s) : std::string();
        lock.unlock();
        if (!said.empty()) std::fprintf(stderr, "%s\n", said.c_str());
        return;
    }
    if (synth) delete_fluid_synth(synth);
    if (settings) delete_fluid_settings(settings);
    s.state = FontState::Failed;
    s.readEnded.notify_all();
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

// Every note let go as a key released, the sustain pedal first (a note under it would ring on):
// the notes die away as their instruments let them.
void ReleaseEverything(fluid_synth_t* synth) {
    for (int channel = 0; channel < 16; ++channel) {
        fluid_synth_cc(synth, channel, 64, 0);  // sustain
        fluid_synth_cc(synth, channel, 66, 0);  // sostenuto
    }
    fluid_synth_all_notes_off(synth, -1);
}

bool IsNote(const MidiMessage& m) {
    return (m.status & 0xE0) == 0x80;
}

// Whether `next`, taken in by the same block right after `m`, leaves nothing of `m` to hear: both
// set one value of one channel that has no effect of its own beyond it (a wheel, a level, a pan,
// a send, the pitch bend, the channel's pressure), so the synthesiser would only work the first
// through every sounding voice to overwrite it before a frame of it is rendered. Switches
// (pedals), selections and data entry act on their own, and always go.
bool OvertakenBy(const MidiMessage& m, const MidiMessage& next) {
    if (m.status != next.status) return false;
    switch (m.status & 0xF0) {
        case 0xD0:  // channel pressure
        case 0xE0:  // pitch bend
            return true;
        case 0xB0:
            if (m.data1 != next.data1) return false;
            switch (m.data1) {
                case 1:
                case 2:
                case 4:
                case 7:
                case 8:
                case 10:
                case 11:
                case 91:
                case 93:
                    return true;
                default:
                    return false;
            }
        default:
            return false;
    }
}

// Adds the rendered frames to the mixer's buffer: floats (the mixer is opened for them and SDL
// converts for the device), as many channels as the device has.
void MixInto(const Synth& s, Uint8* out, int frames) {
    auto* samples = reinterpret_cast<float*>(out);
    for (int i = 0; i < frames; ++i) {
        for (int c = 0; c < s.channels; ++c) {
            samples[i * s.channels + c] += s.channels == 1 ? (s.left[i] + s.right[i]) * 0.5f
                                           : c == 0        ? s.left[i]
                                           : c == 1        ? s.right[i]
                                                           : 0.0f;
        }
    }
}

uint64_t FrameAt(const Synth& s, uint64_t us) {
    return us * static_cast<uint64_t>(s.rate) / 1000000;
}

// The first frame of the synthesiser's block that takes in what it is handed now: the next one it
// begins.
uint64_t TakingBlock(const Synth& s) {
    return (s.rendered + kBlockFrames - 1) / kBlockFrames * kBlockFrames;
}

// How many more messages that block may be handed.
int BlockRoom(const Synth& s) {
    return TakingBlock(s) == s.filledBlock ? kMaxMessagesPerBlock - s.blockMessages : kMaxMessagesPerBlock;
}

void SendToBlock(Synth& s, const MidiMessage& m) {
    const uint64_t block = TakingBlock(s);
    if (block != s.filledBlock) {
        s.filledBlock = block;
        s.blockMessages = 0;
    }
    Send(s.synth, m);
    ++s.blockMessages;
}

void RenderFrames(Synth& s, Uint8* out, int frames) {
    if (s.left.size() < static_cast<size_t>(frames)) {
        s.left.resize(kMaxFramesPerStep);
        s.right.resize(kMaxFramesPerStep);
    }
    fluid_synth_write_float(s.synth, frames, s.left.data(), 0, 1, s.right.data(), 0, 1);
    s.rendered += static_cast<uint64_t>(frames);
    MixInto(s, out, frames);
}

// Adds one buffer of the music to stream; true when the play ended in it, *endedPlay its number.
// Under Synth::mutex.
bool RenderBuffer(Synth& s, Uint8* stream, int len, uint32_t* endedPlay) {
    if (!s.synth || (!s.playing && s.tailFrames <= 0) || s.format != AUDIO_F32SYS) return false;
    const int bytesPerFrame = static_cast<int>(sizeof(float)) * s.channels;
    int frames = len / bytesPerFrame;
    int sent = 0;
    int passed = 0;  // messages passed over as overtaken by the next
    bool ended = false;
    if (s.playing && s.starting) {
        // Each play starts from the state a new synthesiser has.
        fluid_synth_system_reset(s.synth);
        s.starting = false;
    }
    if (s.playing && s.replay < s.replayEnd) {
        // A seek first sends what came before it, notes aside, over as many buffers as that
        // takes; the piece waits meanwhile. Passing over a note costs little. Nothing sounds yet,
        // so none of it reaches a note; it counts with its block all the same.
        const auto& messages = s.piece->messages;
        for (int looked = 0;
             s.replay < s.replayEnd && sent < kMaxMessagesPerBuffer && looked < 64 * kMaxMessagesPerBuffer;
             ++s.replay, ++looked) {
            if (IsNote(messages[s.replay])) continue;
            SendToBlock(s, messages[s.replay]);
            ++sent;
        }
        s.mostMessages = std::max(s.mostMessages, sent);
        if (s.replay < s.replayEnd) return false;
    }
    Uint8* out = stream;
    while (frames > 0) {
        int step = std::min(frames, kMaxFramesPerStep);
        if (s.playing) {
            const auto& messages = s.piece->messages;
            const uint64_t now = FrameAt(s, s.fromUs) + s.frame;
            // What is handed on now sounds from the frame of the piece where the synthesiser's
            // next block begins: every message due by then goes, as far as the budgets let it.
            const uint64_t taken = now + (TakingBlock(s) - s.rendered);
            const auto dueBy = [&](size_t i) {
                return i < messages.size() && FrameAt(s, messages[i].atUs) <= taken;
            };
            for (int room = BlockRoom(s); room > 0 && sent < kMaxMessagesPerBuffer && dueBy(s.next);) {
                // A value the next message sets again at once is passed over (a bounded number a
                // buffer): a swell crowded into one block costs one message, not one for each step.
                if (passed < kMaxPassedPerBuffer && dueBy(s.next + 1) &&
                    OvertakenBy(messages[s.next], messages[s.next + 1])) {
                    ++s.next;
                    ++passed;
                    continue;
                }
                SendToBlock(s, messages[s.next++]);
                ++sent;
                --room;
            }
            const uint64_t end = FrameAt(s, s.piece->lengthUs);
            if (now >= end) {
                // What the budget held back is dropped with the piece: none of it rings on,
                // also not under a pedal whose release was among it.
                if (s.next < messages.size()) ReleaseEverything(s.synth);
                s.playing = false;
                s.tailFrames = kTailSeconds * s.rate;
                ended = true;
                *endedPlay = s.play;
                continue;
            }
            uint64_t until = end;
            // Held back by the buffer's budget, the next message waits for the next buffer; held
            // back by the block's, for the block after; else all up to the block that takes it in
            // is rendered in one step (it would sound from there also if sent on its frame).
            if (s.next < messages.size() && sent < kMaxMessagesPerBuffer) {
                const uint64_t due = FrameAt(s, messages[s.next].atUs);
                const uint64_t blocks = due <= taken ? 1 : (due - taken + kBlockFrames - 1) / kBlockFrames;
                until = std::min(until, taken + blocks * kBlockFrames);
            }
            step = static_cast<int>(std::min<uint64_t>(static_cast<uint64_t>(step), until - now));
            s.frame += static_cast<uint64_t>(step);
        } else {
            if (s.tailFrames <= 0) break;
            step = std::min(step, s.tailFrames);
            s.tailFrames -= step;
        }
        RenderFrames(s, out, step);
        out += step * bytesPerFrame;
        frames -= step;
    }
    s.mostMessages = std::max(s.mostMessages, sent);
    return ended;
}

// The mixer's music: runs on its audio thread.
void Render(void*, Uint8* stream, int len) {
    Synth& s = S();
    bool ended = false;
    uint32_t endedPlay = 0;
    {
        std::lock_guard lock(s.mutex);
        ended = RenderBuffer(s, stream, len, &endedPlay);
    }
    // Only posts, with the play it ends: a play begun since then drops it.
    if (ended) MusicStreamEnded(endedPlay);
}

// The synthesiser's settings for a mixer at rate.
fluid_settings_t* NewSettings(int rate) {
    fluid_settings_t* settings = new_fluid_settings();
    if (settings) {
        fluid_settings_setnum(settings, "synth.sample-rate", rate);
        // Every call on it is made under Synth::mutex.
        fluid_settings_setint(settings, "synth.threadsafe-api", 0);
        fluid_settings_setnum(settings, "synth.gain", kGain);
    }
    return settings;
}

// The synthesiser's own messages would repeat what the reading thread says.
void SilenceTheSynthesiser() {
    for (int level : {FLUID_ERR, FLUID_WARN, FLUID_INFO, FLUID_DBG})
        fluid_set_log_function(level, nullptr, nullptr);
}

// Starts piece from fromMs in place of what played; under Synth::mutex.
void Start(Synth& s, std::shared_ptr<const MidiPiece> piece, uint32_t fromMs) {
    s.piece = std::move(piece);
    s.fromUs = std::min<uint64_t>(uint64_t(fromMs) * 1000, s.piece->lengthUs);
    const auto& m = s.piece->messages;
    s.next =
        static_cast<size_t>(std::lower_bound(m.begin(), m.end(), s.fromUs,
                                             [](const MidiMessage& a, uint64_t us) { return a.atUs < us; }) -
                            m.begin());
    s.replay = 0;
    s.replayEnd = s.next;
    s.frame = 0;
    s.playing = true;
    s.starting = true;
}

}  // namespace

void MidiPrepare() {
    Synth& s = S();
    int rate = 0;
    {
        std::lock_guard lock(s.mutex);
        if (s.state != FontState::NotRead) return;
        int channels = 0;
        Uint16 format = 0;
        if (Mix_QuerySpec(&rate, &format, &channels) == 0) return;
        s.state = FontState::Reading;
        g_readingProcess = getpid();
        s.rate = rate;  // the synthesiser's for good: the mixer keeps one rate too
        ++s.reads;
    }
    SilenceTheSynthesiser();
    // Made here, on the thread that holds the mixer open: the synthesiser's settings ask SDL for its
    // audio devices as they are made, and the device list must not be freed under them.
    fluid_settings_t* settings = NewSettings(rate);
    // Detached: nothing waits for a read of 150 MB. The end of the process stops it (MidiEnd).
    std::thread(ReadSoundFont, settings, SoundFontPath(), GeneralMidiSoundFont()).detach();
}

void MidiEnd() {
    Synth& s = S();
    std::unique_lock lock(s.mutex);
    if (g_readingProcess != getpid()) return;
    g_stopReading.store(true);
    s.readEnded.wait(lock, [&] { return s.state != FontState::Reading; });
}

bool MidiSoundFontReadStopped() {
    return g_stopReading.load();
}

bool MidiSoundFontReading() {
    Synth& s = S();
    std::lock_guard lock(s.mutex);
    return s.state == FontState::Reading;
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

void MidiPlay(std::shared_ptr<const MidiPiece> piece, const std::string& name, uint32_t fromMs,
              uint32_t play) {
    Synth& s = S();
    bool look = false;
    {
        std::lock_guard lock(s.mutex);
        if (s.state == FontState::Failed) return;
        look = s.heard.count(name) == 0;
    }
    std::vector<uint32_t> voices = look ? PieceVoices(*piece) : std::vector<uint32_t>();
    std::string said;
    {
        std::lock_guard lock(s.mutex);
        if (s.state == FontState::Failed) return;
        int rate = 0, channels = 0;
        Uint16 format = 0;
        if (Mix_QuerySpec(&rate, &format, &channels)) {
            s.format = format;
            s.channels = channels;
        }
        Start(s, std::move(piece), fromMs);
        s.play = play;
        s.name = name;
        s.voices = std::move(voices);
        said = HearOut(s);
    }
    if (!said.empty()) std::fprintf(stderr, "%s\n", said.c_str());
    Mix_HookMusic(Render, nullptr);
}

void MidiStop() {
    Synth& s = S();
    std::lock_guard lock(s.mutex);
    if (!s.playing) return;
    s.playing = false;
    if (s.synth) {
        ReleaseEverything(s.synth);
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

int MidiMostMessagesInOneBuffer() {
    Synth& s = S();
    std::lock_guard lock(s.mutex);
    return std::exchange(s.mostMessages, 0);
}

bool MidiPlays(const MidiPiece* piece) {
    Synth& s = S();
    std::lock_guard lock(s.mutex);
    return s.piece.get() == piece;
}

namespace {

struct HeardWarnings {
    int count = 0;
    std::string first;
};

void CountWarning(int, const char* message, void* data) {
    auto* heard = static_cast<HeardWarnings*>(data);
    if (heard->count++ == 0) heard->first = message ? message : "";
}

}  // namespace

struct MidiOfflineRender::Impl {
    Synth s;
    HeardWarnings warnings;
};

MidiOfflineRender::MidiOfflineRender(const std::string& fonts, int rate) : impl_(std::make_unique<Impl>()) {
    SilenceTheSynthesiser();
    Synth& s = impl_->s;
    s.rate = rate;
    s.settings = NewSettings(rate);
    s.synth = s.settings ? new_fluid_synth(s.settings) : nullptr;
    std::vector<std::string> refused;
    s.state =
        s.synth && LoadFonts(s.settings, s.synth, fonts, &refused) > 0 ? FontState::Ready : FontState::Failed;
}

MidiOfflineRender::~MidiOfflineRender() {
    if (impl_->s.synth) delete_fluid_synth(impl_->s.synth);
    if (impl_->s.settings) delete_fluid_settings(impl_->s.settings);
}

bool MidiOfflineRender::Ready() const {
    return impl_->s.state == FontState::Ready;
}

void MidiOfflineRender::Play(std::shared_ptr<const MidiPiece> piece, uint32_t fromMs) {
    std::lock_guard lock(impl_->s.mutex);
    Start(impl_->s, std::move(piece), fromMs);
}

bool MidiOfflineRender::Render(float* stereo, int frames) {
    Synth& s = impl_->s;
    // Heard only here, and silenced again after: the mixer's synthesiser keeps its own quiet.
    fluid_set_log_function(FLUID_WARN, CountWarning, &impl_->warnings);
    bool playing = false;
    {
        std::lock_guard lock(s.mutex);
        uint32_t ended = 0;
        RenderBuffer(s, reinterpret_cast<Uint8*>(stereo),
                     frames * static_cast<int>(sizeof(float)) * s.channels, &ended);
        playing = s.playing;
    }
    fluid_set_log_function(FLUID_WARN, nullptr, nullptr);
    return playing;
}

int MidiOfflineRender::Warnings() const {
    return impl_->warnings.count;
}

const std::string& MidiOfflineRender::FirstWarning() const {
    return impl_->warnings.first;
}

int MidiOfflineRender::MostMessagesInOneBuffer() {
    std::lock_guard lock(impl_->s.mutex);
    return std::exchange(impl_->s.mostMessages, 0);
}

}  // namespace plat::sdl

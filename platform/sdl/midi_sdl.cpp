// The MIDI music played live: the mixer's callback hands each piece's messages to the synthesiser
// in time and renders it into the mixer's buffer; the look at a piece's instruments.
#include "platform/sdl/midi_sdl.h"

#include <SDL.h>
#include <SDL_mixer.h>
#include <fluidsynth.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "platform/music_engine.h"
#include "platform/sdl/midi_sdl_internal.h"

namespace plat::sdl {

using namespace midi;

void (*g_midiListingVoices)() = nullptr;

namespace {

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

}  // namespace

// Lives as long as the process: the mixer's thread may render until the very end.
Synth& midi::S() {
    static Synth& s = *new Synth;
    return s;
}

std::string midi::HearOut(Synth& s) {
    if (!s.synth || !s.piece || !s.heard.insert(s.name).second) return std::string();
    const std::string missing = MissingInstruments(s.synth, s.voices);
    s.voices.clear();
    if (missing.empty()) return missing;
    return "MIDI music: " + s.name +
           " plays without some of its notes: the soundfont has no instrument for " + missing;
}

namespace {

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

}  // namespace

bool midi::RenderBuffer(Synth& s, Uint8* stream, int len, uint32_t* endedPlay) {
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

void midi::Start(Synth& s, std::shared_ptr<const MidiPiece> piece, uint32_t fromMs) {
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

namespace {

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

}  // namespace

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

}  // namespace plat::sdl

// One audio callback of MIDI music (1024 frames at 44100 Hz, 23.2 ms of sound) on a dense piece,
// through the General MIDI soundfont: the render as it is beside the one it replaced, which handed
// a buffer's due messages over at once and rendered up to each (its synthesiser's queue drops
// what does not fit). Both run on synthesisers of their own, alike but for the render.
//   midi_render_bench [--font=LIST] [benchmark options]
// LIST is a soundfont list as SDL_SOUNDFONTS holds one; by default the music's own choice.
// "former_whole" is the former render on a synthesiser whose queue is long enough to drop nothing
// of these pieces, to tell what the former saved by dropping from what the bound costs.
// "Steady" is a piece of notes spread over time, about 460 a second, each held near a second;
// "Bursts" is a crowd of 256 messages four times a second on four channels under their pedals;
// "Crowd" is 300000 notes at once, as long as half a second: a stop while it plays waits for one
// such callback at most. The counter warnings is the synthesiser's: each a queue entry it dropped.
#include <benchmark/benchmark.h>
#include <fluidsynth.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "platform/midi_file.h"
#include "platform/sdl/midi_sdl.h"
#include "platform/soundfont.h"

namespace {

using plat::MidiMessage;
using plat::MidiPiece;

constexpr int kRate = 44100;
constexpr int kBufferFrames = 1024;
constexpr uint64_t kPieceSeconds = 10;

std::string g_fonts;

uint64_t UsOfFrame(uint64_t frame) {
    return (frame * 1000000 + kRate - 1) / kRate;
}

// Each of the 16 channels with an instrument of its own, the drums on channel 10 with the
// standard kit.
void AddPrograms(MidiPiece& piece) {
    for (uint8_t c = 0; c < 16; ++c)
        piece.messages.push_back({0, uint8_t(0xC0 | c), uint8_t(c == 9 ? 0 : c * 8 % 128), 0});
}

std::shared_ptr<const MidiPiece> SteadyPiece() {
    auto piece = std::make_shared<MidiPiece>();
    AddPrograms(*piece);
    constexpr uint64_t kEvery = 96;  // frames between notes
    constexpr uint64_t kHeld = 400;  // notes a note is held for
    std::vector<std::pair<uint8_t, uint8_t>> started;
    for (uint64_t k = 0; k * kEvery < kPieceSeconds * kRate; ++k) {
        const uint64_t us = UsOfFrame(k * kEvery);
        if (k >= kHeld) {
            const auto [channel, key] = started[k - kHeld];
            piece->messages.push_back({us, uint8_t(0x80 | channel), key, 0});
        }
        const auto channel = static_cast<uint8_t>(k % 16);
        const auto key = static_cast<uint8_t>(36 + k * 7 % 48);
        piece->messages.push_back({us, uint8_t(0x90 | channel), key, uint8_t(64 + k % 64)});
        started.emplace_back(channel, key);
    }
    piece->lengthUs = kPieceSeconds * 1000000;
    return piece;
}

// Four channels under their pedals: at each crowd the pedals go up, an expression swell of 31
// steps runs on each (every step reaching each note the channel holds), 32 notes begin on each
// and the pedals go down again.
std::shared_ptr<const MidiPiece> BurstPiece() {
    auto piece = std::make_shared<MidiPiece>();
    AddPrograms(*piece);
    for (uint64_t b = 0; b < kPieceSeconds * 4; ++b) {
        const uint64_t us = b * 250000;
        auto add = [&](uint8_t status, uint64_t data1, uint64_t data2) {
            piece->messages.push_back({us, status, uint8_t(data1 % 128), uint8_t(data2 % 128)});
        };
        for (uint8_t c = 0; c < 4; ++c) add(0xB0 | c, 64, 0);
        for (uint8_t c = 0; c < 4; ++c)
            for (uint64_t step = 0; step < 31; ++step) add(0xB0 | c, 11, 64 + 2 * step);
        for (uint8_t c = 0; c < 4; ++c)
            for (uint64_t i = 0; i < 32; ++i) add(0x90 | c, 36 + (i * 5 + b * 3 + c) % 60, 70 + i);
        for (uint8_t c = 0; c < 4; ++c) add(0xB0 | c, 64, 127);
    }
    piece->lengthUs = kPieceSeconds * 1000000;
    return piece;
}

// Notes on one channel, all at the start of a piece half a second long.
std::shared_ptr<const MidiPiece> CrowdPiece() {
    auto piece = std::make_shared<MidiPiece>();
    piece->messages.push_back({0, 0xC0, 0, 0});
    for (uint32_t i = 0; i < 300000; ++i)
        piece->messages.push_back({0, 0x90, uint8_t(36 + i % 60), uint8_t(1 + i % 127)});
    piece->lengthUs = 500000;
    return piece;
}

void CountWarning(int, const char*, void* data) {
    ++*static_cast<int*>(data);
}

// The render as it was before the bound: a buffer's due messages (at most 256) handed over at
// once, then the frames up to the next due one rendered in one step of at most 1024.
class FormerRender {
public:
    // queueVoices, when not 0, makes the synthesiser's queue as for that many voices (it is sized
    // by the polyphony it is made with) before the polyphony goes back to its usual 256.
    explicit FormerRender(const std::string& fonts, int queueVoices = 0) {
        for (int level : {FLUID_ERR, FLUID_WARN, FLUID_INFO, FLUID_DBG})
            fluid_set_log_function(level, nullptr, nullptr);
        settings_ = new_fluid_settings();
        fluid_settings_setnum(settings_, "synth.sample-rate", kRate);
        fluid_settings_setint(settings_, "synth.threadsafe-api", 0);
        fluid_settings_setnum(settings_, "synth.gain", 0.09375);
        if (queueVoices > 0) fluid_settings_setint(settings_, "synth.polyphony", queueVoices);
        synth_ = new_fluid_synth(settings_);
        if (queueVoices > 0) fluid_synth_set_polyphony(synth_, 256);
        std::string list = fonts;
        std::replace(list.begin(), list.end(), ';', ':');
        for (size_t at = 0; at <= list.size();) {
            size_t end = list.find(':', at);
            if (end == std::string::npos) end = list.size();
            if (end > at && fluid_synth_sfload(synth_, list.substr(at, end - at).c_str(), 1) != FLUID_FAILED)
                ready_ = true;
            at = end + 1;
        }
        left_.resize(kBufferFrames);
        right_.resize(kBufferFrames);
    }
    ~FormerRender() {
        delete_fluid_midi_event(event_);
        delete_fluid_synth(synth_);
        delete_fluid_settings(settings_);
    }
    bool Ready() const { return ready_; }
    int Warnings() const { return warnings_; }

    void Play(std::shared_ptr<const MidiPiece> piece) {
        piece_ = std::move(piece);
        next_ = 0;
        frame_ = 0;
        fluid_synth_system_reset(synth_);
    }

    bool Render(float* stereo, int frames) {
        fluid_set_log_function(FLUID_WARN, CountWarning, &warnings_);
        const auto& messages = piece_->messages;
        const uint64_t end = FrameAt(piece_->lengthUs);
        int sent = 0;
        bool playing = true;
        while (frames > 0 && playing) {
            int step = std::min(frames, kBufferFrames);
            while (next_ < messages.size() && sent < 256 && FrameAt(messages[next_].atUs) <= frame_) {
                Send(messages[next_++]);
                ++sent;
            }
            if (frame_ >= end) {
                playing = false;
                break;
            }
            uint64_t until = end;
            if (next_ < messages.size() && sent < 256) until = std::min(until, FrameAt(messages[next_].atUs));
            step = static_cast<int>(std::min<uint64_t>(static_cast<uint64_t>(step), until - frame_));
            frame_ += static_cast<uint64_t>(step);
            fluid_synth_write_float(synth_, step, left_.data(), 0, 1, right_.data(), 0, 1);
            for (int i = 0; i < step; ++i) {
                stereo[2 * i] += left_[i];
                stereo[2 * i + 1] += right_[i];
            }
            stereo += 2 * step;
            frames -= step;
        }
        fluid_set_log_function(FLUID_WARN, nullptr, nullptr);
        return playing;
    }

private:
    static uint64_t FrameAt(uint64_t us) { return us * kRate / 1000000; }
    // The synthesiser's own reading of a channel message: its first data byte is the key,
    // controller or program, the second the velocity or value.
    void Send(const MidiMessage& m) {
        fluid_midi_event_set_type(event_, m.status & 0xF0);
        fluid_midi_event_set_channel(event_, m.status & 0x0F);
        fluid_midi_event_set_key(event_, m.data1);
        fluid_midi_event_set_velocity(event_, m.data2);
        fluid_synth_handle_midi_event(synth_, event_);
    }

    fluid_settings_t* settings_ = nullptr;
    fluid_synth_t* synth_ = nullptr;
    fluid_midi_event_t* event_ = new_fluid_midi_event();
    bool ready_ = false;
    int warnings_ = 0;
    std::shared_ptr<const MidiPiece> piece_;
    size_t next_ = 0;
    uint64_t frame_ = 0;
    std::vector<float> left_, right_;
};

// The same with a queue 16 times as long, which drops nothing of these pieces: what the former
// render would cost if it lost no message.
class FormerRenderWhole : public FormerRender {
public:
    explicit FormerRenderWhole(const std::string& fonts) : FormerRender(fonts, 16 * 256) {}
};

// Each render is made once and plays its piece on from where the last run left it, round and
// round, so that every run measures callbacks of the piece in full flow.
template <typename Render>
struct Player {
    std::unique_ptr<Render> render;
    std::shared_ptr<const MidiPiece> playing;
};

template <typename Render>
Player<Render>& PlayerOf() {
    static Player<Render> player{std::make_unique<Render>(g_fonts), nullptr};
    return player;
}

int WarningsOf(const FormerRender& r) {
    return r.Warnings();
}
int WarningsOf(const plat::sdl::MidiOfflineRender& r) {
    return r.Warnings();
}

template <typename Render>
void BM_Callback(benchmark::State& state, std::shared_ptr<const MidiPiece> (*make)()) {
    Player<Render>& player = PlayerOf<Render>();
    if (!player.render->Ready()) {
        state.SkipWithError(("no soundfont of " + g_fonts + " can be read").c_str());
        return;
    }
    static std::shared_ptr<const MidiPiece> steady = SteadyPiece(), bursts = BurstPiece(),
                                            crowd = CrowdPiece();
    const std::shared_ptr<const MidiPiece>& piece = make == SteadyPiece  ? steady
                                                    : make == BurstPiece ? bursts
                                                                         : crowd;
    if (player.playing != piece) {
        player.render->Play(piece);
        player.playing = piece;
    }
    std::vector<float> stream(kBufferFrames * 2);
    const int warnings = WarningsOf(*player.render);
    for (auto _ : state) {
        std::fill(stream.begin(), stream.end(), 0.0f);
        if (!player.render->Render(stream.data(), kBufferFrames)) player.render->Play(piece);
        benchmark::DoNotOptimize(stream.data());
    }
    state.counters["warnings"] = WarningsOf(*player.render) - warnings;
}

}  // namespace

int main(int argc, char** argv) {
    g_fonts = plat::MidiSoundFonts();
    std::vector<char*> rest;
    for (int i = 0; i < argc; ++i) {
        if (std::strncmp(argv[i], "--font=", 7) == 0)
            g_fonts = argv[i] + 7;
        else
            rest.push_back(argv[i]);
    }
    if (g_fonts.empty()) {
        std::fprintf(stderr, "midi_render_bench: no General MIDI soundfont here; give --font=FILE\n");
        return 1;
    }
    // Each piece's two renders side by side, so that a run gives both figures.
    using Make = std::shared_ptr<const MidiPiece> (*)();
    const std::pair<const char*, Make> pieces[] = {
        {"Steady", SteadyPiece}, {"Bursts", BurstPiece}, {"Crowd", CrowdPiece}};
    for (const auto& [name, make] : pieces) {
        benchmark::RegisterBenchmark((std::string("BM_Callback/") + name + "/former").c_str(),
                                     BM_Callback<FormerRender>, make)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark((std::string("BM_Callback/") + name + "/former_whole").c_str(),
                                     BM_Callback<FormerRenderWhole>, make)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark((std::string("BM_Callback/") + name + "/now").c_str(),
                                     BM_Callback<plat::sdl::MidiOfflineRender>, make)
            ->Unit(benchmark::kMillisecond);
    }
    int n = static_cast<int>(rest.size());
    benchmark::Initialize(&n, rest.data());
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

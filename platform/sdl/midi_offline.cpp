// The music's render driven by hand, on a synthesiser of its own: for tests and benchmarks.
#include <fluidsynth.h>

#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "platform/sdl/midi_sdl.h"
#include "platform/sdl/midi_sdl_internal.h"

namespace plat::sdl {

using namespace midi;

namespace {

struct HeardWarnings {
    int count = 0;
    std::string first;
};

// The count before the increment picks out the first warning: later ones raise the number but
// leave the kept text alone, and a null message is kept as an empty string.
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
    // Without settings or a synthesiser the && stops before LoadFonts. One font loaded is enough
    // for Ready; the refused ones are not reported here.
    s.state =
        s.synth && LoadFonts(s.settings, s.synth, fonts, &refused) > 0 ? FontState::Ready : FontState::Failed;
}

// The synthesiser goes first, since it works with the settings until it is deleted.
MidiOfflineRender::~MidiOfflineRender() {
    if (impl_->s.synth) delete_fluid_synth(impl_->s.synth);
    if (impl_->s.settings) delete_fluid_settings(impl_->s.settings);
}

bool MidiOfflineRender::Ready() const {
    return impl_->s.state == FontState::Ready;
}

// The piece must not be null, as Start reads its length and messages. A start past the end is
// clamped to the length.
void MidiOfflineRender::Play(std::shared_ptr<const MidiPiece> piece, uint32_t fromMs) {
    std::lock_guard lock(impl_->s.mutex);
    Start(impl_->s, std::move(piece), fromMs);
}

// Adds to what the buffer holds, so the caller clears it first. False comes with the buffer in
// which the piece ends, though its tail sounds for up to two seconds more: 88200 frames at 44100
// Hz.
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
    // The log function is global to the library and would otherwise keep a pointer into this
    // object.
    fluid_set_log_function(FLUID_WARN, nullptr, nullptr);
    return playing;
}

int MidiOfflineRender::Warnings() const {
    return impl_->warnings.count;
}

const std::string& MidiOfflineRender::FirstWarning() const {
    return impl_->warnings.first;
}

// Reading resets the peak, so each call covers the buffers since the last one.
int MidiOfflineRender::MostMessagesInOneBuffer() {
    std::lock_guard lock(impl_->s.mutex);
    return std::exchange(impl_->s.mostMessages, 0);
}

}  // namespace plat::sdl

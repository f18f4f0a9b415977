// Renders a score through FluidSynth with a General MIDI soundfont and encodes it as Ogg Vorbis.
#include <fluidsynth.h>
#include <vorbis/vorbisenc.h>

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "assets/builder/music_midi.h"

namespace assets {
namespace {

constexpr int kRate = 44100;
constexpr float kQuality = 0.1f;  // about 80 kbit/s: plenty for a game's background music
// The reverb after the last note is faded out this quickly: the piece repeats at once, and a
// longer tail would be heard as a pause before each repeat.
constexpr double kTailSeconds = 0.03;
// Loudest sample of every piece: room below full scale for the effects played over it.
constexpr float kMusicPeak = 0.35f;

void AppendPage(Bytes& out, const ogg_page& page) {
    out.insert(out.end(), page.header, page.header + page.header_len);
    out.insert(out.end(), page.body, page.body + page.body_len);
}

Bytes EncodeVorbis(const std::vector<float>& left, const std::vector<float>& right,
                   const std::string& title) {
    vorbis_info vi;
    vorbis_info_init(&vi);
    if (vorbis_encode_init_vbr(&vi, 2, kRate, kQuality) != 0)
        throw std::runtime_error("vorbis encoder set-up failed");
    vorbis_comment vc;
    vorbis_comment_init(&vc);
    vorbis_comment_add_tag(&vc, "TITLE", title.c_str());
    vorbis_dsp_state vd;
    vorbis_block vb;
    vorbis_analysis_init(&vd, &vi);
    vorbis_block_init(&vd, &vb);
    ogg_stream_state os;
    ogg_stream_init(&os, 0x564D4931);  // a fixed serial keeps the file the same on every build

    Bytes out;
    ogg_packet header, comments, codebooks;
    vorbis_analysis_headerout(&vd, &vc, &header, &comments, &codebooks);
    ogg_stream_packetin(&os, &header);
    ogg_stream_packetin(&os, &comments);
    ogg_stream_packetin(&os, &codebooks);
    ogg_page page;
    while (ogg_stream_flush(&os, &page)) AppendPage(out, page);

    auto drain = [&] {
        ogg_packet packet;
        while (vorbis_analysis_blockout(&vd, &vb) == 1) {
            vorbis_analysis(&vb, nullptr);
            vorbis_bitrate_addblock(&vb);
            while (vorbis_bitrate_flushpacket(&vd, &packet)) {
                ogg_stream_packetin(&os, &packet);
                while (ogg_stream_pageout(&os, &page)) AppendPage(out, page);
            }
        }
    };
    constexpr size_t kChunk = 4096;
    for (size_t pos = 0; pos < left.size(); pos += kChunk) {
        const size_t n = std::min(kChunk, left.size() - pos);
        float** buffer = vorbis_analysis_buffer(&vd, static_cast<int>(n));
        std::copy_n(left.begin() + pos, n, buffer[0]);
        std::copy_n(right.begin() + pos, n, buffer[1]);
        vorbis_analysis_wrote(&vd, static_cast<int>(n));
        drain();
    }
    vorbis_analysis_wrote(&vd, 0);
    drain();
    while (ogg_stream_flush(&os, &page)) AppendPage(out, page);

    ogg_stream_clear(&os);
    vorbis_block_clear(&vb);
    vorbis_dsp_clear(&vd);
    vorbis_comment_clear(&vc);
    vorbis_info_clear(&vi);
    return out;
}

}  // namespace

struct MusicRenderer::Impl {
    fluid_settings_t* settings = nullptr;
    fluid_synth_t* synth = nullptr;
};

MusicRenderer::MusicRenderer(const std::filesystem::path& soundFont) : impl_(std::make_unique<Impl>()) {
    // The synthesiser's notes on loading presets are of no use in a build log.
    static const bool quiet = [] {
        for (int level : {FLUID_WARN, FLUID_INFO, FLUID_DBG}) fluid_set_log_function(level, nullptr, nullptr);
        return true;
    }();
    (void)quiet;
    impl_->settings = new_fluid_settings();
    fluid_settings_setnum(impl_->settings, "synth.sample-rate", kRate);
    fluid_settings_setint(impl_->settings, "synth.threadsafe-api", 0);
    fluid_settings_setint(impl_->settings, "synth.chorus.active", 0);
    fluid_settings_setint(impl_->settings, "synth.reverb.active", 1);
    fluid_settings_setint(impl_->settings, "synth.polyphony", 96);
    impl_->synth = new_fluid_synth(impl_->settings);
    if (!impl_->synth || fluid_synth_sfload(impl_->synth, soundFont.string().c_str(), 1) == FLUID_FAILED) {
        if (impl_->synth) delete_fluid_synth(impl_->synth);
        delete_fluid_settings(impl_->settings);
        throw std::runtime_error("cannot load the soundfont " + soundFont.string());
    }
}

MusicRenderer::~MusicRenderer() {
    delete_fluid_synth(impl_->synth);
    delete_fluid_settings(impl_->settings);
}

Bytes MusicRenderer::OggFile(const Score& score, const std::string& title) {
    fluid_synth_t* synth = impl_->synth;
    // Each piece starts from silence with fresh controllers and an empty reverb.
    fluid_synth_system_reset(synth);
    for (const auto& t : score.tracks) {
        fluid_synth_program_change(synth, t.channel, t.program);
        fluid_synth_cc(synth, t.channel, 7, t.volume);
        fluid_synth_cc(synth, t.channel, 10, t.pan);
        fluid_synth_cc(synth, t.channel, 91, t.reverb);
        fluid_synth_cc(synth, t.channel, 93, 0);
    }
    const double samplesPerTick = 60.0 * kRate / (score.tempo * kTicksPerQuarter);
    auto at = [&](int tick) { return static_cast<size_t>(std::llround(tick * samplesPerTick)); };
    const size_t end = at(score.endTick), total = end + static_cast<size_t>(kTailSeconds * kRate);
    std::vector<float> left(total), right(total);
    size_t pos = 0;
    auto renderTo = [&](size_t target) {
        while (pos < target) {
            const int n = static_cast<int>(std::min<size_t>(target - pos, 1024));
            fluid_synth_write_float(synth, n, left.data() + pos, 0, 1, right.data() + pos, 0, 1);
            pos += n;
        }
    };
    for (const auto& e : Timeline(score)) {
        renderTo(at(e.tick));
        if (e.on)
            fluid_synth_noteon(synth, e.channel, e.key, e.velocity);
        else
            fluid_synth_noteoff(synth, e.channel, e.key);
    }
    renderTo(total);

    float peak = 1e-6f;
    for (size_t i = 0; i < total; ++i) peak = std::max({peak, std::fabs(left[i]), std::fabs(right[i])});
    const float gain = kMusicPeak / peak;
    for (size_t i = 0; i < total; ++i) {
        // The reverb tail fades to silence so that the file ends without a click.
        const float fade = i < end ? 1.0f : 1.0f - static_cast<float>(i - end) / (total - end);
        left[i] *= gain * fade;
        right[i] *= gain * fade;
    }
    return EncodeVorbis(left, right, title);
}

}  // namespace assets

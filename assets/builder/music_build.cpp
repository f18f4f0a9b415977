// The 14 pieces of bgm/, each composed as a score in assets/music/ and written both as a MIDI
// file and as an Ogg file rendered from the same notes.
#include <exception>
#include <fstream>
#include <memory>
#include <sstream>
#include <thread>
#include <vector>

#include "assets/builder/generator.h"
#include "assets/builder/music_midi.h"
#include "platform/soundfont.h"

namespace assets {
namespace {

// In the order of the game's music numbers.
constexpr const char* kPieces[] = {
    "selectplayer", "NetworkRoot", "Cracking",  "result",  "chaos3",      "SheNeverWakesUp",
    "roam",         "mirage",      "Cracking2", "mebius3", "eschatology", "GoddessDoesntSmileUs",
    "ending",       "twinz",
};

std::string ReadText(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read " + path.string());
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

void BuildPiece(const BuildContext& ctx, MusicRenderer& renderer, const std::string& name) {
    const auto source = ctx.sourceDir / "music" / (name + ".txt");
    const Score score = ParseScore(ReadText(source), source.filename().string());
    const auto dir = ctx.outDir / "bgm";
    WriteGameFile(dir / (name + ".mid"), MidiFile(score));
    WriteGameFile(dir / (name + ".ogg"), renderer.OggFile(score, name));
}

// Rendering is most of the builder's time, so two workers share it. Each always takes the
// same pieces in the same order, which keeps every file the same from build to build.
void BuildMusic(const BuildContext& ctx) {
    std::filesystem::create_directories(ctx.outDir / "bgm");
    constexpr int kWorkers = 2;
    // The synthesiser fills its shared tables when its first instance is made, without making a
    // second, concurrent one wait for them: make the renderers here, one after the other.
    std::unique_ptr<MusicRenderer> renderers[kWorkers];
    const std::string soundFont = plat::GeneralMidiSoundFont();
    if (soundFont.empty()) throw std::runtime_error("no General MIDI soundfont is installed");
    for (auto& r : renderers) r = std::make_unique<MusicRenderer>(soundFont);
    std::exception_ptr failures[kWorkers];
    std::vector<std::thread> workers;
    for (int w = 0; w < kWorkers; ++w) {
        workers.emplace_back([&ctx, &failures, &renderers, w] {
            try {
                for (size_t i = w; i < std::size(kPieces); i += kWorkers)
                    BuildPiece(ctx, *renderers[w], kPieces[i]);
            } catch (...) {
                failures[w] = std::current_exception();
            }
        });
    }
    for (auto& t : workers) t.join();
    for (const auto& f : failures)
        if (f) std::rethrow_exception(f);
}

}  // namespace

VUMI_GENERATOR("60-music", BuildMusic);

}  // namespace assets

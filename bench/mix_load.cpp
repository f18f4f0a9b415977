// A load for the mixer, played through the SDL back end for bench/mix_callgrind.sh: voices looping
// the game's effects (the nth plays the (n mod 23)th effect by name), over a piece of music.
//   mix_load <effects folder> <voices> <music file | -> <seconds>
// A MIDI piece is played again at each end; "ready" is printed once every callback renders it
// (the soundfont read and the piece sounding), or at once without MIDI.
// The target mix_load of a tree with the benchmarks, which the script builds in the tree it is given.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "platform/audio.h"
#include "platform/backend.h"
#include "platform/music.h"
#include "platform/sdl/midi_sdl.h"

namespace {

// The format and samples of a RIFF wave file, as the game's effects are.
bool LoadWave(const std::string& path, plat::WaveFormat* format, std::vector<uint8_t>* pcm) {
    std::ifstream in(path, std::ios::binary);
    const std::vector<uint8_t> b((std::istreambuf_iterator<char>(in)), {});
    bool found = false;
    for (size_t at = 12; at + 8 <= b.size();) {
        uint32_t size;
        std::memcpy(&size, &b[at + 4], 4);
        if (std::memcmp(&b[at], "fmt ", 4) == 0 && at + 24 <= b.size()) {
            std::memcpy(&format->formatTag, &b[at + 8], 2);
            std::memcpy(&format->channels, &b[at + 10], 2);
            std::memcpy(&format->samplesPerSec, &b[at + 12], 4);
            std::memcpy(&format->avgBytesPerSec, &b[at + 16], 4);
            std::memcpy(&format->blockAlign, &b[at + 20], 2);
            std::memcpy(&format->bitsPerSample, &b[at + 22], 2);
            found = true;
        } else if (std::memcmp(&b[at], "data", 4) == 0) {
            pcm->assign(b.begin() + static_cast<long>(at + 8),
                        b.begin() + static_cast<long>(std::min<size_t>(b.size(), at + 8 + size)));
        }
        at += 8 + size + (size & 1);
    }
    return found && !pcm->empty();
}

void Say(const char* line) {
    std::printf("%s\n", line);
    std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 5) {
        std::fprintf(stderr, "usage: mix_load <effects folder> <voices> <music file | -> <seconds>\n");
        return 2;
    }
    const int voices = std::atoi(argv[2]);
    const std::string music = argv[3];
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(std::atoi(argv[4]));
    plat::SelectBackend(plat::BackendKind::Sdl);
    if (!plat::AudioOpen()) return 3;
    std::vector<std::string> effects;
    for (const auto& e : std::filesystem::directory_iterator(argv[1]))
        if (e.path().extension() == ".wav") effects.push_back(e.path());
    std::sort(effects.begin(), effects.end());
    for (int i = 0; i < voices && !effects.empty(); ++i) {
        plat::WaveFormat format;
        std::vector<uint8_t> pcm;
        if (!LoadWave(effects[static_cast<size_t>(i) % effects.size()], &format, &pcm)) return 4;
        const plat::Voice v = plat::CreateVoice(format, pcm.data(), static_cast<uint32_t>(pcm.size()));
        if (!v || !plat::PlayVoice(v, true)) return 5;
    }
    uint16_t device = 0;
    const bool midi = music != "-" && !music.ends_with(".ogg");
    if (music != "-") {
        plat::MciOpenParams open;
        open.deviceType = midi ? "sequencer" : "oggvorbis";
        open.elementName = music.c_str();
        if (plat::MciSendCommand(0, plat::mci::Open,
                                 plat::mci::Wait | plat::mci::OpenType | plat::mci::OpenElement, &open) != 0)
            return 6;
        device = open.deviceId;
        plat::MciPlayParams play;
        if (plat::MciSendCommand(device, plat::mci::Play, plat::mci::From, &play) != 0) return 7;
    }
    while (midi && (plat::sdl::MidiSoundFontReading() || !plat::sdl::MidiPlaying())) {
        if (std::chrono::steady_clock::now() > end) return 8;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    Say("ready");
    while (std::chrono::steady_clock::now() < end) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        if (midi && !plat::sdl::MidiPlaying()) {
            plat::MciPlayParams again;
            plat::MciSendCommand(device, plat::mci::Play, plat::mci::From, &again);
        }
    }
    // Ends at once, the mixer still playing: the figures are taken before this.
    std::_Exit(0);
}

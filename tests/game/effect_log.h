#pragma once
// Sound effects a scene plays, read back from the headless wave log: every effect file is a tiny
// wave whose length names its effect number.
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "game/services/sound.h"
#include "platform/headless/audio_headless.h"

namespace effect_log {

constexpr uint32_t kBaseBytes = 100;

// Writes se/ into the working directory; call before the context (and its sound manager) is made.
inline void WriteEffectFiles() {
    std::filesystem::create_directories("se");
    for (int e = 0; e < VumiSound::kEffects; ++e) {
        const uint32_t bytes = kBaseBytes + static_cast<uint32_t>(e);
        std::vector<uint8_t> w = {'R', 'I', 'F', 'F', 0, 0, 0,   0,   'W', 'A',  'V',  'E', 'f', 'm',  't',
                                  ' ', 16,  0,   0,   0, 1, 0,   1,   0,   0x22, 0x56, 0,   0,   0x22, 0x56,
                                  0,   0,   1,   0,   8, 0, 'd', 'a', 't', 'a',  0,    0,   0,   0};
        std::memcpy(&w[40], &bytes, 4);
        w.resize(w.size() + bytes, 128);
        const uint32_t riff = static_cast<uint32_t>(w.size() - 8);
        std::memcpy(&w[4], &riff, 4);
        std::ofstream(VumiSound::kEffectFiles[e], std::ios::binary)
            .write(reinterpret_cast<const char*>(w.data()), static_cast<std::streamsize>(w.size()));
    }
}

// Which voice is which effect, learnt from the creation lines; then the plays, in order.
class EffectLog {
public:
    // Everything since the last call: new voices are learnt, plays returned, the log emptied.
    std::vector<int> Take() {
        std::vector<int> played;
        for (const std::string& line : plat::headless::AudioLog()) {
            std::istringstream in(line);
            std::string op, voice;
            in >> op >> voice;
            if (op == "create") {
                const size_t at = line.find("bytes=");
                if (at != std::string::npos)
                    effectOf[voice] = std::stoi(line.substr(at + 6)) - int(kBaseBytes);
            } else if (op == "duplicate") {
                std::string arrow, copy;
                in >> arrow >> copy;
                if (effectOf.count(voice)) effectOf[copy] = effectOf[voice];
            } else if (op == "play" && effectOf.count(voice)) {
                played.push_back(effectOf[voice]);
            }
        }
        plat::headless::ClearAudioLog();
        return played;
    }

private:
    std::map<std::string, int> effectOf;
};

}  // namespace effect_log

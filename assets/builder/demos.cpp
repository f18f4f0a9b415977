// data/DemoN.rep: the demo replays, built from their text form in assets/demos/DemoN.txt (the
// ship, the weapon, then runs of pad words). The file is one byte ship, one byte weapon and one
// little-endian 16-bit pad word per frame.
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "assets/builder/generator.h"

namespace {

// Turns each demo text into replay bytes: BuildDemos walks the source folder, ParseDemo expands
// one text in memory, and the result is written only once the whole text has parsed. A malformed
// text throws, which ends the build step at that file.
constexpr int64_t kMaxFrames = 1 << 20;

std::vector<uint8_t> ParseDemo(const std::filesystem::path& path) {
    std::ifstream in(path);
    if (!in) throw std::runtime_error("cannot read " + path.string());
    std::vector<uint8_t> out;
    int ship = -1;
    int weapon = -1;
    std::string line;
    int number = 0;
    // Captures number by reference, so the message names the line being read at the time of the
    // call.
    auto fail = [&](const char* what) {
        throw std::runtime_error(path.string() + ":" + std::to_string(number) + ": " + what);
    };
    while (std::getline(in, line)) {
        ++number;
        if (const size_t hash = line.find('#'); hash != std::string::npos) line.erase(hash);
        std::istringstream fields(line);
        std::string first, second, rest;
        if (!(fields >> first)) continue;
        if (!(fields >> second) || (fields >> rest)) fail("expected two fields");
        char* end = nullptr;
        // Base 0 takes hex as well as decimal, so 0x10 is 16, but a leading zero means octal: 010
        // is 8.
        const long value = std::strtol(second.c_str(), &end, 0);
        if (*end) fail("not a number");
        if (first == "ship" || first == "weapon") {
            if (value < 0 || value > 1) fail("ship and weapon are 0 or 1");
            (first == "ship" ? ship : weapon) = static_cast<int>(value);
            continue;
        }
        const long count = std::strtol(first.c_str(), &end, 10);
        if (*end || count < 1 || value < 0 || value > 0xFFFF) fail("expected \"<frames> <pad word>\"");
        if (ship < 0 || weapon < 0) fail("the ship and the weapon come first");
        // The two header bytes are fixed at the first run; a later ship or weapon line no longer
        // changes them.
        if (out.empty()) out = {static_cast<uint8_t>(ship), static_cast<uint8_t>(weapon)};
        // The header counts as one pair here, so the longest demo is 1,048,575 frames.
        if (static_cast<int64_t>(out.size()) / 2 + count > kMaxFrames) fail("too many frames");
        for (long i = 0; i < count; ++i) {
            // Low byte first: 0x0110 is stored as 10 01.
            out.push_back(static_cast<uint8_t>(value & 0xFF));
            out.push_back(static_cast<uint8_t>(value >> 8));
        }
    }
    if (out.empty()) throw std::runtime_error(path.string() + ": no frames");
    return out;
}

void BuildDemos(const assets::BuildContext& ctx) {
    const std::filesystem::path from = ctx.sourceDir / "demos";
    const std::filesystem::path dir = ctx.outDir / "data";
    std::filesystem::create_directories(dir);
    // A missing demos folder is not an error; the data folder has been created by then.
    if (!std::filesystem::is_directory(from)) return;
    for (const auto& entry : std::filesystem::directory_iterator(from)) {
        const std::string name = entry.path().stem().string();
        if (!entry.is_regular_file() || entry.path().extension() != ".txt" || name.rfind("Demo", 0) != 0)
            continue;
        const std::vector<uint8_t> bytes = ParseDemo(entry.path());
        assets::WriteGameFile(dir / (name + ".rep"), bytes);
    }
}

}  // namespace

VUMI_GENERATOR("56-demos", BuildDemos);

/*
 * Turns the text design of the 256-colour screen palette into colours and answers lookups on it.
 * LoadPalette parses the text line by line: a fixed entry sets one index, a ramp entry fills a run
 * of indices with shades computed from one key colour. Loading succeeds only when all 256 indices
 * have been set exactly once. The ramps are kept beside the colours, so a caller can find one with
 * RampIndex and pass the result to Shade to get a palette index.
 */
#include "assets/builder/palette.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace assets {

namespace {

constexpr double kKeyPosition = 0.7;  // where along a ramp the full hue sits
constexpr double kDarkFactor = 0.05;  // the darkest level as a fraction of the full hue
constexpr double kTopWhite = 0.88;    // how far the top level goes from the hue towards white

uint8_t Channel(double v) {
    return static_cast<uint8_t>(std::clamp(std::lround(v), 0L, 255L));
}

// Each channel follows two straight lines that meet at the full hue. With 11 levels and a channel
// of 200, level 0 gives 10, level 7 gives 200 and level 10 gives 200 + 55 * 0.88, stored as 248.
plat::Rgb RampLevel(const plat::Rgb& key, int level, int levels) {
    const double t = levels > 1 ? static_cast<double>(level) / (levels - 1) : 1.0;
    auto mix = [&](uint8_t k) {
        const double full = k;
        if (t <= kKeyPosition) {
            const double dark = full * kDarkFactor;
            return dark + (full - dark) * (t / kKeyPosition);
        }
        const double u = (t - kKeyPosition) / (1.0 - kKeyPosition);
        return full + (255.0 - full) * u * kTopWhite;
    };
    return {Channel(mix(key.r)), Channel(mix(key.g)), Channel(mix(key.b))};
}

// A missing or non-numeric word fails the same way as a number outside lo..hi; both ends are
// allowed.
int ReadInt(std::istringstream& in, int lo, int hi, int lineNo) {
    int v = 0;
    if (!(in >> v) || v < lo || v > hi)
        throw std::runtime_error("palette.txt line " + std::to_string(lineNo) + ": bad number");
    return v;
}

}  // namespace

int PaletteDesign::RampIndex(std::string_view name) const {
    for (size_t i = 0; i < ramps.size(); ++i)
        if (ramps[i].name == name) return static_cast<int>(i);
    throw std::runtime_error("no palette ramp named " + std::string(name));
}

uint8_t PaletteDesign::Shade(int ramp, double brightness) const {
    // The cast makes a negative ramp huge, so at() throws for it as for one past the end.
    const PaletteRamp& r = ramps.at(static_cast<size_t>(ramp));
    // With first 20 and 11 levels, brightness 0.5 gives level 5, so index 25.
    const int level = static_cast<int>(std::lround(std::clamp(brightness, 0.0, 1.0) * (r.levels - 1)));
    return static_cast<uint8_t>(r.first + level);
}

PaletteDesign LoadPalette(const std::filesystem::path& assetsDir) {
    const auto path = assetsDir / "palette" / "palette.txt";
    std::ifstream file(path);
    if (!file) throw std::runtime_error("cannot read " + path.string());
    PaletteDesign design;
    // Tracked apart from the colours, because a colour alone cannot tell whether its entry was
    // set.
    std::array<bool, 256> set{};
    std::string line;
    int lineNo = 0;
    while (std::getline(file, line)) {
        ++lineNo;
        std::istringstream in(line);
        std::string word;
        if (!(in >> word) || word[0] == '#') continue;
        if (word == "fixed") {
            const int index = ReadInt(in, 0, 255, lineNo);
            const uint8_t r = static_cast<uint8_t>(ReadInt(in, 0, 255, lineNo));
            const uint8_t g = static_cast<uint8_t>(ReadInt(in, 0, 255, lineNo));
            const uint8_t b = static_cast<uint8_t>(ReadInt(in, 0, 255, lineNo));
            if (set[index]) throw std::runtime_error("palette.txt: index set twice");
            design.colours[index] = {r, g, b};
            set[index] = true;
        } else if (word == "ramp") {
            PaletteRamp ramp;
            if (!(in >> ramp.name)) throw std::runtime_error("palette.txt: ramp without a name");
            ramp.first = ReadInt(in, 0, 255, lineNo);
            // The limit depends on the first index just read, so a ramp cannot run past 255: one
            // starting at 250 has at most 6 levels.
            ramp.levels = ReadInt(in, 2, 256 - ramp.first, lineNo);
            ramp.key.r = static_cast<uint8_t>(ReadInt(in, 0, 255, lineNo));
            ramp.key.g = static_cast<uint8_t>(ReadInt(in, 0, 255, lineNo));
            ramp.key.b = static_cast<uint8_t>(ReadInt(in, 0, 255, lineNo));
            for (int i = 0; i < ramp.levels; ++i) {
                const int index = ramp.first + i;
                if (set[index]) throw std::runtime_error("palette.txt: index set twice");
                design.colours[index] = RampLevel(ramp.key, i, ramp.levels);
                set[index] = true;
            }
            design.ramps.push_back(ramp);
        } else {
            throw std::runtime_error("palette.txt line " + std::to_string(lineNo) + ": unknown entry " +
                                     word);
        }
    }
    if (std::find(set.begin(), set.end(), false) != set.end())
        throw std::runtime_error("palette.txt leaves palette entries unset");
    return design;
}

std::vector<uint8_t> PaletteToBgrx(const PaletteDesign& palette) {
    std::vector<uint8_t> out;
    out.reserve(1024);
    for (const plat::Rgb& c : palette.colours) {
        out.push_back(c.b);
        out.push_back(c.g);
        out.push_back(c.r);
        out.push_back(0);
    }
    return out;
}

}  // namespace assets

#include "tools/run_options.h"

#include <cstdlib>
#include <sstream>

namespace {

bool ParseNumber(const char* text, int64_t* value) {
    if (!text || !*text) return false;
    char* end = nullptr;
    const long long v = std::strtoll(text, &end, 0);
    if (*end || v < 0) return false;
    *value = v;
    return true;
}

struct OptionHelp {
    const char* option;  // with its arguments
    const char* text;
};

constexpr OptionHelp kOptionHelp[] = {
    {"--frames N",
     "stop after N game frames (without it: at the title after a run played, not a demo, or a quit)"},
    {"--seed S", "start the random source from S (default 1)"},
    {"--input FILE", "press keys by FILE: lines \"<frame> <key> down|up\" or \"<frame> pad <word>\""},
    {"--png-every K DIR", "write every K-th frame as DIR/frame_NNNNNN.png"},
    {"--hash-every K", "print a hash of every K-th frame's picture"},
    {"--stats", "at the end, print the last frame's scene, score, time, gauge, stage and ship"},
    {"--stages", "print a line at every change of the stage code or jump of its frame: frame, kills, time"},
    {"--timing", "print the frames per second of the run and its slowest frame"},
    {"--autopilot", "let the automatic pilot press through the menus and fly the ship"},
    {"--autopilot-touch", "the same, flying into the final boss once its last form can be touched"},
    {"--record-demo", "record the stage played into its data/DemoN.rep, stop after the demo's length"},
    {"--start-stage N", "relogin at stage N: 0 Origin 1 Chaos 2 Mirage 3 Mebius 4 Eschatology 6 Roam"},
    {"--help", "print this help"},
};

constexpr const char* kPadKeys[7] = {"Up", "Down", "Right", "Left", "Z", "X", "C"};

}  // namespace

std::string RunUsage() {
    // One line: every line after it is an option's.
    std::string text =
        "usage: vumi-run [option...]: plays in the current folder, or where it holds no game data in the "
        "run/ folder beside vumi-run; messages go to standard error\n";
    for (const OptionHelp& o : kOptionHelp) {
        std::string line = "  " + std::string(o.option);
        line.resize(22, ' ');
        text += line + o.text + "\n";
    }
    return text;
}

bool ParseRunOptions(int argc, const char* const* argv, RunOptions* o, std::string* error) {
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        const char* next = i + 1 < argc ? argv[i + 1] : nullptr;
        int64_t v = 0;
        if (a == "--frames" && ParseNumber(next, &v)) {
            o->frames = v;
            ++i;
        } else if (a == "--seed" && ParseNumber(next, &v) && v <= 0xFFFFFFFFLL) {
            o->seed = static_cast<uint32_t>(v);
            ++i;
        } else if (a == "--input" && next) {
            o->inputPath = next;
            ++i;
        } else if (a == "--png-every" && ParseNumber(next, &v) && v > 0 && i + 2 < argc) {
            o->pngEvery = v;
            o->pngDir = argv[i + 2];
            i += 2;
        } else if (a == "--hash-every" && ParseNumber(next, &v) && v > 0) {
            o->hashEvery = v;
            ++i;
        } else if (a == "--stats") {
            o->stats = true;
        } else if (a == "--stages") {
            o->stages = true;
        } else if (a == "--timing") {
            o->timing = true;
        } else if (a == "--autopilot") {
            o->autopilot = true;
        } else if (a == "--autopilot-touch") {
            o->autopilot = true;
            o->touch = true;
        } else if (a == "--start-stage" && ParseNumber(next, &v) && v <= 6 && v != 5) {
            // Index 5 has no stage.
            o->startStage = static_cast<int32_t>(v);
            ++i;
        } else if (a == "--record-demo") {
            o->recordDemo = true;
        } else if (a == "--help" || a == "-h") {
            o->help = true;
        } else {
            if (error) *error = "bad argument: " + a;
            return false;
        }
    }
    return true;
}

bool ParseInputScript(const std::string& text, std::vector<FrameKey>* keys, std::string* error) {
    std::istringstream in(text);
    std::string line;
    int number = 0;
    uint16_t pad = 0;
    while (std::getline(in, line)) {
        ++number;
        if (const size_t hash = line.find('#'); hash != std::string::npos) line.erase(hash);
        std::istringstream fields(line);
        std::string frameText, key, state;
        if (!(fields >> frameText)) continue;
        int64_t frame = 0;
        bool ok = ParseNumber(frameText.c_str(), &frame) && frame >= 1 && (fields >> key >> state);
        std::string rest;
        if (ok && (fields >> rest)) ok = false;
        if (ok && key == "pad") {
            int64_t word = 0;
            ok = ParseNumber(state.c_str(), &word) && word <= 0xFFFF;
            for (int bit = 0; ok && bit < 7; ++bit) {
                const bool was = pad & (1u << bit);
                const bool now = word & (1u << bit);
                if (was != now) keys->push_back({frame, kPadKeys[bit], now});
            }
            if (ok) pad = static_cast<uint16_t>(word);
        } else if (ok) {
            ok = state == "down" || state == "up";
            if (ok) keys->push_back({frame, key, state == "down"});
        }
        if (!ok) {
            if (error)
                *error = "line " + std::to_string(number) +
                         ": expected \"<frame> <key> down|up\" or \"<frame> pad <word>\"";
            return false;
        }
    }
    return true;
}

std::string KeyScriptFor(const std::vector<FrameKey>& keys, uint32_t startMs) {
    std::string script;
    // The clock wraps: an event further ahead than half its range could not be told from one in
    // the past, and no run gets that far, so such events are left out.
    constexpr int64_t kReach = (int64_t{1} << 31) / 25;
    for (const FrameKey& k : keys) {
        // Frame n runs at startMs + (n - 1) * 25 and reads the keys the messages before it set:
        // an event becomes due one frame earlier, so the pump after frame n - 1 applies it.
        const int64_t frame = k.frame < 2 ? 2 : k.frame;
        if (frame - 2 >= kReach) continue;
        const uint32_t at = startMs + static_cast<uint32_t>((frame - 2) * 25);
        script += std::to_string(at) + " " + k.key + (k.down ? " down\n" : " up\n");
    }
    return script;
}

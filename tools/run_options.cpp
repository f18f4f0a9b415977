#include "tools/run_options.h"

#include <strings.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <sstream>
#include <vector>

#include "platform/files.h"
#include "settings/game_folder.h"

namespace {

// A whole decimal number from low to high: no sign, no other base, nothing after it.
bool ParseDecimal(const char* text, int64_t low, int64_t high, int64_t* value) {
    if (!text || !*text) return false;
    int64_t v = 0;
    for (const char* p = text; *p; ++p) {
        if (*p < '0' || *p > '9') return false;
        v = v * 10 + (*p - '0');
        if (v > high) return false;
    }
    if (v < low) return false;
    *value = v;
    return true;
}

struct OptionHelp {
    std::string option;  // with its arguments
    std::string text;
};

std::vector<OptionHelp> OptionHelpLines() {
    const std::string frames = std::to_string(kRunMaxFrames);
    return {
        {"--frames N",
         "stop after N frames, 1 to " + frames + ", counted on the game's clock (a paused frame too)"},
        {"--seed S", "start the random source from S, 0 to 4294967295 (default 1)"},
        {"--input FILE", "press keys by FILE, a regular file of at most " +
                             std::to_string(kRunLargestInput >> 20) +
                             " MiB: lines \"<frame> <key> down|up\" or \"<frame> pad <word>\""},
        {"--png-every K DIR", "write every K-th frame as DIR/frame_NNNNNN.png"},
        {"--hash-every K", "print a hash of every K-th frame's picture"},
        {"--stats", "at the end, print the last frame's scene, score, time, gauge, stage and ship"},
        {"--stages",
         "print a line at every change of the stage code or jump of its frame: frame, kills, time"},
        {"--timing", "print the frames per second of the run and its slowest frame"},
        {"--autopilot", "let the automatic pilot press through the menus and fly the ship"},
        {"--autopilot-touch", "the same, flying into the final boss once its last form can be touched"},
        {"--record-demo",
         "record the stage played into data/DemoN.rep of the save folder, stop after the demo's length"},
        {"--start-stage N", "relogin at stage N: 0 Origin 1 Chaos 2 Mirage 3 Mebius 4 Eschatology 6 Roam"},
        {"--save-folder DIR",
         "write what the game writes (Config.inf, data/score.dat, ...) in DIR, laid out as the game folder, "
         "and read DIR's own files first; without it, what the game writes is kept in memory"},
        {"--help", "print this help"},
    };
}

// The named keys of input lines, besides the letters, the digits and F1 to F12.
constexpr const char* kNamedKeys[] = {"Left",  "Right", "Up",    "Down",    "Escape", "Esc",  "Return",
                                      "Enter", "Space", "Shift", "Control", "Tab",    "Back", "Snapshot"};

constexpr int64_t kLargestPadWord = 127;
constexpr const char* kPadKeys[7] = {"Up", "Down", "Right", "Left", "Z", "X", "C"};

// A piece of an input line or an argument as a message may show it: escaped, and a long piece cut.
std::string Shown(const std::string& text) {
    constexpr size_t kShownBytes = 60;
    if (text.size() <= kShownBytes) return EscapedText(text, /*asciiOnly=*/true);
    return EscapedText(text.substr(0, kShownBytes), /*asciiOnly=*/true) + "...";
}

// The first byte of the line that no input line may hold: a control byte other than the tab
// (a CR at its end, from an editor of another system, is taken off before); npos when none.
size_t ControlByteIn(const std::string& line) {
    for (size_t i = 0; i < line.size(); ++i) {
        const auto c = static_cast<unsigned char>(line[i]);
        if ((c < 0x20 && c != '\t') || c == 0x7F) return i;
    }
    return std::string::npos;
}

std::string KeyNames() {
    std::string names = "A-Z, 0-9, F1-F12";
    for (const char* name : kNamedKeys) names += std::string(", ") + name;
    return names;
}

}  // namespace

std::string RunUsage() {
    // One line, then a line for each option, then a blank line and the input's keys and the end.
    std::string text =
        "usage: vumi-run [option...]: plays the game folder it starts in, or else the run/ beside "
        "vumi-run, and writes nothing on disk but what its options name; messages go to standard error\n";
    for (const OptionHelp& o : OptionHelpLines()) {
        std::string line = "  " + o.option;
        line.resize(22, ' ');
        text += line + o.text + "\n";
    }
    text += "\ninput keys (any case): " + KeyNames() + "; frames and pad words are decimal, words 0 to " +
            std::to_string(kLargestPadWord) + "\n";
    text +=
        "without --frames a run ends at a quit, back at the title after the run it played (not a demo), "
        "or once its input is spent (never with the pilot) and the game has waited " +
        std::to_string(kRunWaitFrames) + " frames for a key outside a run or in a pause\n";
    return text;
}

bool ParseRunOptions(int argc, const char* const* argv, RunOptions* o, std::string* error) {
    auto refuse = [&](const std::string& message) {
        if (error) *error = message;
        return false;
    };
    // What a numeric option takes, and the value it was given when it was one.
    auto numberFor = [&](int i, const char* name, int64_t low, int64_t high, int64_t* value) {
        const char* text = i + 1 < argc ? argv[i + 1] : nullptr;
        if (ParseDecimal(text, low, high, value)) return true;
        std::string message = std::string(name) + " takes a decimal number from " + std::to_string(low) +
                              " to " + std::to_string(high);
        return refuse(message + (text ? ", not \"" + Shown(text) + "\"" : ""));
    };
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        int64_t v = 0;
        if (a == "--frames") {
            if (!numberFor(i, "--frames", 1, kRunMaxFrames, &v)) return false;
            o->frames = v;
            ++i;
        } else if (a == "--seed") {
            if (!numberFor(i, "--seed", 0, 0xFFFFFFFFLL, &v)) return false;
            o->seed = static_cast<uint32_t>(v);
            ++i;
        } else if (a == "--input") {
            if (i + 1 >= argc) return refuse("--input takes a file");
            o->inputPath = argv[++i];
        } else if (a == "--png-every") {
            if (!numberFor(i, "--png-every", 1, kRunMaxFrames, &v)) return false;
            if (i + 2 >= argc) return refuse("--png-every takes a number and a folder");
            o->pngEvery = v;
            o->pngDir = argv[i + 2];
            i += 2;
        } else if (a == "--hash-every") {
            if (!numberFor(i, "--hash-every", 1, kRunMaxFrames, &v)) return false;
            o->hashEvery = v;
            ++i;
        } else if (a == "--start-stage") {
            // Index 5 has no stage.
            const char* text = i + 1 < argc ? argv[i + 1] : nullptr;
            if (!ParseDecimal(text, 0, 6, &v) || v == 5)
                return refuse(std::string("--start-stage takes a stage index: 0, 1, 2, 3, 4 or 6") +
                              (text ? ", not \"" + Shown(text) + "\"" : ""));
            o->startStage = static_cast<int32_t>(v);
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
        } else if (a == "--record-demo") {
            o->recordDemo = true;
        } else if (a == "--save-folder") {
            if (i + 1 >= argc || !*argv[i + 1]) return refuse("--save-folder takes a folder");
            o->saveFolder = argv[++i];
        } else if (a == "--help" || a == "-h") {
            o->help = true;
        } else {
            return refuse("unknown option \"" + Shown(a) + "\" (vumi-run --help lists them)");
        }
    }
    // Without a save folder the recording would go with the run's memory.
    if (o->recordDemo && o->saveFolder.empty() && !o->help)
        return refuse("--record-demo takes a --save-folder to keep the recording in");
    return true;
}

bool IsRunKeyName(const std::string& name) {
    if (name.size() == 1) {
        const char c = name[0];
        return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
    }
    if ((name[0] == 'F' || name[0] == 'f') && name[1] >= '1' && name[1] <= '9') {
        int64_t n = 0;
        return ParseDecimal(name.c_str() + 1, 1, 12, &n);
    }
    for (const char* known : kNamedKeys)
        if (strcasecmp(known, name.c_str()) == 0) return true;
    return false;
}

bool ParseInputScript(const std::string& text, std::vector<FrameKey>* keys, std::string* error) {
    std::istringstream in(text);
    std::string line;
    int number = 0;
    uint16_t pad = 0;
    while (std::getline(in, line)) {
        ++number;
        auto refuse = [&](const std::string& what) {
            if (error) *error = "line " + std::to_string(number) + ": " + what;
            return false;
        };
        if (!line.empty() && line.back() == '\r') line.pop_back();
        // A NUL would end a key's name early, and other control bytes are no part of a text of keys.
        if (const size_t at = ControlByteIn(line); at != std::string::npos)
            return refuse("a control byte (" + Shown(line.substr(at, 1)) + ") in \"" + Shown(line) + "\"");
        if (const size_t hash = line.find('#'); hash != std::string::npos) line.erase(hash);
        std::istringstream fields(line);
        std::string frameText, key, state, rest;
        if (!(fields >> frameText)) continue;
        if (!(fields >> key >> state) || (fields >> rest))
            return refuse("expected \"<frame> <key> down|up\" or \"<frame> pad <word>\"");
        int64_t frame = 0;
        if (!ParseDecimal(frameText.c_str(), 1, kRunMaxFrames, &frame))
            return refuse("the frame is a decimal number from 1 to " + std::to_string(kRunMaxFrames) +
                          ", not \"" + Shown(frameText) + "\"");
        if (key == "pad") {
            int64_t word = 0;
            if (!ParseDecimal(state.c_str(), 0, kLargestPadWord, &word))
                return refuse("a pad word is a decimal number from 0 to " + std::to_string(kLargestPadWord) +
                              ", not \"" + Shown(state) + "\"");
            for (int bit = 0; bit < 7; ++bit) {
                const bool was = pad & (1u << bit);
                const bool now = word & (1u << bit);
                if (was != now) keys->push_back({frame, kPadKeys[bit], now});
            }
            pad = static_cast<uint16_t>(word);
            continue;
        }
        if (!IsRunKeyName(key))
            return refuse("no key is called \"" + Shown(key) + "\"; the keys: " + KeyNames());
        if (state != "down" && state != "up")
            return refuse("a key goes \"down\" or \"up\", not \"" + Shown(state) + "\"");
        keys->push_back({frame, key, state == "down"});
    }
    return true;
}

bool ReadInputScript(const std::string& path, std::vector<FrameKey>* keys, std::string* error) {
    auto refuse = [&](const std::string& what) {
        if (error) *error = what;
        return false;
    };
    // The path as given (a command line names it in this system's spelling), opened without
    // waiting, so that a FIFO or a device is refused at once rather than read for ever.
    uint64_t size = 0;
    FILE* file = plat::OpenRegularFile(path, &size);
    if (!file) {
        if (errno == EISDIR) return refuse("a folder, not a file of keys");
        if (errno == EINVAL) return refuse("not a regular file");
        return refuse(std::string("cannot be read: ") + std::strerror(errno));
    }
    std::vector<uint8_t> bytes;
    bool read = false;
    int failure = EFBIG;
    if (size <= kRunLargestInput) {
        // At most the bound and a byte: a file that grew past it since the open is refused too.
        read = plat::ReadWithin(file, kRunLargestInput, &bytes);
        failure = errno;
    }
    std::fclose(file);
    if (!read) {
        if (failure == EFBIG)
            return refuse("larger than " + std::to_string(kRunLargestInput >> 20) +
                          " MiB, more than any input");
        return refuse(std::string("cannot be read: ") + std::strerror(failure));
    }
    return ParseInputScript(std::string(bytes.begin(), bytes.end()), keys, error);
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

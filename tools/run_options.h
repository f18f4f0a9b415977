#pragma once
// The headless runner's command line and its input file.
#include <cstdint>
#include <string>
#include <vector>

// The furthest frame a run or an input line may name: the game's clock (25 ms a frame) tells a
// time ahead from one behind within half its range, a little over 85 million frames.
constexpr int64_t kRunMaxFrames = 80000000;
// Without --frames, a run whose input is spent ends once the game has waited this many frames for
// a key (a minute of its time) outside a played run, or in a pause.
constexpr int64_t kRunWaitFrames = 2400;

struct RunOptions {
    int64_t frames = 0;  // 0: not given (the run ends by itself, see RunUsage)
    uint32_t seed = 1;
    std::string inputPath;
    int64_t pngEvery = 0;
    std::string pngDir;
    int64_t hashEvery = 0;
    bool stats = false;
    bool stages = false;  // a line at every change of the stage code
    bool timing = false;  // report frames per second and the slowest frame
    bool autopilot = false;
    bool touch = false;  // the pilot flies into the final boss once its last form allows it
    bool recordDemo = false;
    bool help = false;        // print the usage and stop
    int32_t startStage = -1;  // stage index to continue at, as the title's relogin would; -1: none
    std::string saveFolder;   // where what the game writes goes and stays; empty: kept in memory
};

// The usage line, one line for each option (what it does), then the key names of input files and
// when a run ends.
std::string RunUsage();

// False with a one-line message for a bad command line: the option and what it takes.
bool ParseRunOptions(int argc, const char* const* argv, RunOptions* options, std::string* error);

// A key going down or up, by the number of the first game frame that sees it (frames count from 1;
// the script is read after frame 1, so frame 2 is the earliest that can see a key, and a line for
// frame 1 is seen there).
struct FrameKey {
    int64_t frame;
    std::string key;
    bool down;
};

// True for a key name an input line may use (RunUsage lists them; letters in any case).
bool IsRunKeyName(const std::string& name);

// Lines "<frame> <key> down|up" or "<frame> pad <word>" (the pad word held from that frame on:
// bits 1 up, 2 down, 4 right, 8 left, 16 Z, 32 X, 64 C); '#' starts a comment. Numbers are
// decimal; fields are split by spaces and tabs, and a CR before the line end is taken off. False on
// a bad line (a NUL or other control byte in it among them), with a message naming it and what it
// may hold, which shows the line's bytes escaped (printable ASCII as it is, others as \xNN).
bool ParseInputScript(const std::string& text, std::vector<FrameKey>* keys, std::string* error);

// The largest input file taken. A script that changed a key in every frame of a whole run, from
// the title to the first guardian's end (50,000 frames), holds less than 1 MiB; two leave room above
// that, while the keys a file of the bound becomes (up to seven from a pad line of ten bytes) stay
// well under half a GB.
constexpr uint64_t kRunLargestInput = uint64_t{2} << 20;

// The keys of the input file at `path`, exactly as given: a regular file (a folder, a FIFO or a
// device is refused at once) of at most kRunLargestInput bytes, parsed by ParseInputScript. False
// with a one-line message on a file that cannot be read, is larger or holds a bad line (the path
// is the caller's to name).
bool ReadInputScript(const std::string& path, std::vector<FrameKey>* keys, std::string* error);

// The headless key script for those events, the first frame starting at startMs, 25 ms apart.
std::string KeyScriptFor(const std::vector<FrameKey>& keys, uint32_t startMs);

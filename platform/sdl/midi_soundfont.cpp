// Reading the soundfont: once a process, on a thread of its own, every font of the list through
// the checked file; and the settings each synthesiser of the music is made with.
#include <SDL.h>
#include <SDL_mixer.h>
#include <fluidsynth.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/sdl/midi_sdl.h"
#include "platform/sdl/midi_sdl_internal.h"
#include "platform/sdl/mixer_sdl.h"
#include "platform/soundfont.h"

namespace plat::sdl {

using namespace midi;

namespace {

// The synthesiser's gain: the level MIDI music has always had here (peaks near the Ogg files'),
// well below full scale so that the effects have room above it.
constexpr float kGain = 0.09375f;

// The list SDL_SOUNDFONTS may hold: paths split at ';' or ':'.
std::vector<std::string> FontFiles(const std::string& list) {
    std::vector<std::string> files;
    size_t at = 0;
    while (at <= list.size()) {
        size_t end = list.find_first_of(";:", at);
        if (end == std::string::npos) end = list.size();
        if (end > at) files.push_back(list.substr(at, end - at));
        at = end + 1;
    }
    return files;
}

// Set as the process ends: the reading thread stops at its next look at the file.
std::atomic<bool> g_stopReading{false};
pid_t g_readingProcess = 0;  // the process that started the read (a forked child has no such thread)

// What the reading thread learns of the font it is loading; its loader callbacks, which are given
// nothing but a path, find it here.
struct FontLoad {
    std::string why;       // why the font was refused, when it was
    bool stopped = false;  // the synthesiser's own reader could not load it
};
thread_local FontLoad* t_load = nullptr;

// The synthesiser reads every font through these: each open is checked first, never blocks, and
// reads the file no further than the size it was checked at.
void* OpenFont(const char* path) {
    if (g_stopReading.load()) return nullptr;
    std::string why;
    SoundFontFile* file = SoundFontFile::Open(path, &why);
    if (!file && t_load && t_load->why.empty()) t_load->why = why.empty() ? "cannot be read" : why;
    return file;
}
// The synthesiser asks for all the sample data in one call: it is read in slices, so that the end of
// the process waits for one slice at most.
int ReadFont(void* buffer, fluid_long_long_t count, void* file) {
    if (count < 0) return FLUID_FAILED;
    auto* out = static_cast<char*>(buffer);
    for (auto left = static_cast<uint64_t>(count); left > 0;) {
        if (g_stopReading.load()) return FLUID_FAILED;
        const uint64_t slice = std::min(left, SoundFontFile::kWindow);
        if (!static_cast<SoundFontFile*>(file)->Read(out, slice)) return FLUID_FAILED;
        out += slice;
        left -= slice;
    }
    return g_stopReading.load() ? FLUID_FAILED : FLUID_OK;
}
int SeekFont(void* file, fluid_long_long_t offset, int origin) {
    return static_cast<SoundFontFile*>(file)->Seek(offset, origin) ? FLUID_OK : FLUID_FAILED;
}
fluid_long_long_t TellFont(void* file) {
    return static_cast<fluid_long_long_t>(static_cast<SoundFontFile*>(file)->Tell());
}
int CloseFont(void* file) {
    delete static_cast<SoundFontFile*>(file);
    return FLUID_OK;
}

// Tried after the reader above, in place of the synthesiser's other readers, which would read a
// refused font again by its path, unchecked: it takes the font as an empty one and notes the
// refusal, so the font is let go.
const char* EmptyFontName(fluid_sfont_t*) {
    return "";
}
fluid_preset_t* NoPreset(fluid_sfont_t*, int, int) {
    return nullptr;
}
int FreeEmptyFont(fluid_sfont_t* font) {
    delete_fluid_sfont(font);
    return 0;
}
fluid_sfont_t* StopLoading(fluid_sfloader_t*, const char*) {
    if (t_load) t_load->stopped = true;
    return new_fluid_sfont(EmptyFontName, NoPreset, nullptr, nullptr, FreeEmptyFont);
}

}  // namespace

int midi::LoadFonts(fluid_settings_t* settings, fluid_synth_t* synth, const std::string& list,
                    std::vector<std::string>* refused) {
    // Loaders added later are tried first.
    fluid_sfloader_t* stop = new_fluid_sfloader(StopLoading, delete_fluid_sfloader);
    fluid_sfloader_t* reader = new_fluid_defsfloader(settings);
    if (!stop || !reader) {
        if (stop) delete_fluid_sfloader(stop);
        if (reader) delete_fluid_sfloader(reader);
        refused->push_back(list + ": the synthesiser cannot be made");
        return 0;
    }
    fluid_sfloader_set_callbacks(reader, OpenFont, ReadFont, SeekFont, TellFont, CloseFont);
    fluid_synth_add_sfloader(synth, stop);
    fluid_synth_add_sfloader(synth, reader);
    int loaded = 0;
    // Later fonts take precedence over earlier ones, as the list is read everywhere.
    for (const std::string& file : FontFiles(list)) {
        FontLoad load;
        t_load = &load;
        const int id = fluid_synth_sfload(synth, file.c_str(), 1);
        t_load = nullptr;
        if (id != FLUID_FAILED && !load.stopped) {
            ++loaded;
            continue;
        }
        if (id != FLUID_FAILED) fluid_synth_sfunload(synth, id, 1);
        refused->push_back(file + ": " + (load.why.empty() ? "damaged" : load.why));
    }
    return loaded;
}

fluid_settings_t* midi::NewSettings(int rate) {
    fluid_settings_t* settings = new_fluid_settings();
    if (settings) {
        fluid_settings_setnum(settings, "synth.sample-rate", rate);
        // Every call on it is made under Synth::mutex.
        fluid_settings_setint(settings, "synth.threadsafe-api", 0);
        fluid_settings_setnum(settings, "synth.gain", kGain);
    }
    return settings;
}

void midi::SilenceTheSynthesiser() {
    for (int level : {FLUID_ERR, FLUID_WARN, FLUID_INFO, FLUID_DBG})
        fluid_set_log_function(level, nullptr, nullptr);
}

namespace {

// Tells the refusals of one list, a line each; off marks the last when MIDI music has nothing left
// to play through.
void SayRefused(const std::vector<std::string>& refused, bool off) {
    for (size_t i = 0; i < refused.size(); ++i) {
        const bool last = off && i + 1 == refused.size();
        std::fprintf(stderr, "MIDI music%s: cannot read the soundfont %s\n", last ? " is off" : "",
                     refused[i].c_str());
    }
}

// The reading thread. It has its own copy of all it needs (the list, and the system's font for a
// list that cannot be read), and the rest it touches lives as long as the process. It touches
// nothing of SDL, which the main thread may shut down meanwhile: the settings come made. The end
// of the process stops it at its next look at the file, and waits for it (MidiEnd).
void ReadSoundFont(fluid_settings_t* settings, std::string list, std::string systemFont) {
    fluid_synth_t* synth = settings ? new_fluid_synth(settings) : nullptr;
    int loaded = 0;
    if (synth) {
        std::vector<std::string> refused;
        loaded = LoadFonts(settings, synth, list, &refused);
        // Stopped as the process ends: nothing more is read, and nothing is said.
        const bool stopped = loaded == 0 && g_stopReading.load();
        if (stopped) refused.clear();
        if (loaded == 0 && refused.empty() && !stopped) refused.push_back(list + ": it names no file");
        // A list of the player's own with nothing in it to read: the system's font, said so.
        std::string fallback = loaded == 0 && !stopped ? systemFont : "";
        const std::vector<std::string> named = FontFiles(list);
        if (std::find(named.begin(), named.end(), fallback) != named.end())
            fallback.clear();  // refused already
        SayRefused(refused, loaded == 0 && fallback.empty());
        if (!fallback.empty()) {
            std::fprintf(stderr,
                         "MIDI music: no soundfont of SDL_SOUNDFONTS can be read: it plays through %s\n",
                         fallback.c_str());
            refused.clear();
            loaded = LoadFonts(settings, synth, fallback, &refused);
            SayRefused(refused, loaded == 0);
        }
    } else {
        SayRefused({list + ": the synthesiser cannot be made"}, true);
    }
    Synth& s = S();
    std::unique_lock lock(s.mutex);
    if (loaded > 0) {
        s.settings = settings;
        s.synth = synth;
        s.state = FontState::Ready;
        s.readEnded.notify_all();
        // A piece that waited for the soundfont is looked at now.
        const std::string said = s.playing ? HearOut(s) : std::string();
        lock.unlock();
        if (!said.empty()) std::fprintf(stderr, "%s\n", said.c_str());
        return;
    }
    if (synth) delete_fluid_synth(synth);
    if (settings) delete_fluid_settings(settings);
    s.state = FontState::Failed;
    s.readEnded.notify_all();
    // A piece that waited for the soundfont ends without sound and without a notice.
    s.playing = false;
    s.piece.reset();
}

}  // namespace

void MidiPrepare() {
    Synth& s = S();
    int rate = 0;
    {
        std::lock_guard lock(s.mutex);
        if (s.state != FontState::NotRead) return;
        int channels = 0;
        Uint16 format = 0;
        if (Mix_QuerySpec(&rate, &format, &channels) == 0) return;
        s.state = FontState::Reading;
        g_readingProcess = getpid();
        s.rate = rate;  // the synthesiser's for good: the mixer keeps one rate too
        ++s.reads;
    }
    SilenceTheSynthesiser();
    // Made here, on the thread that holds the mixer open: the synthesiser's settings ask SDL for its
    // audio devices as they are made, and the device list must not be freed under them.
    fluid_settings_t* settings = NewSettings(rate);
    // Detached: nothing waits for a read of 150 MB. The end of the process stops it (MidiEnd).
    std::thread(ReadSoundFont, settings, SoundFontPath(), GeneralMidiSoundFont()).detach();
}

void MidiEnd() {
    Synth& s = S();
    std::unique_lock lock(s.mutex);
    if (g_readingProcess != getpid()) return;
    g_stopReading.store(true);
    s.readEnded.wait(lock, [&] { return s.state != FontState::Reading; });
}

bool MidiSoundFontReadStopped() {
    return g_stopReading.load();
}

bool MidiSoundFontReading() {
    Synth& s = S();
    std::lock_guard lock(s.mutex);
    return s.state == FontState::Reading;
}

bool MidiUnavailable() {
    Synth& s = S();
    std::lock_guard lock(s.mutex);
    return s.state == FontState::Failed;
}

int MidiSoundFontReads() {
    Synth& s = S();
    std::lock_guard lock(s.mutex);
    return s.reads;
}

}  // namespace plat::sdl

#include <SDL.h>
#include <SDL_mixer.h>
#include <dlfcn.h>

#include "platform/music.h"
#include "platform/music_engine.h"
#include "platform/sdl/cdrom_linux.h"
#include "platform/sdl/mixer_sdl.h"
#include "platform/sdl/sdl_backend.h"

namespace plat {

namespace {

// Music volume (of 128) for MIDI pieces: their peaks then sit near the Ogg files' level.
constexpr int kMidiVolume = 10;

// The synthesiser spreads the loading of its soundfont over an OpenMP team as wide as the machine:
// for the second or two a piece takes to open, every core would be busy and the frames would wait
// for one. The loading thread keeps its teams to itself. The runtime is looked up among what is
// already loaded (it is there only when the synthesiser brought it); nothing is loaded for this.
void LoadOnThisThreadAlone() {
    thread_local bool done = false;
    if (done) return;
    done = true;
    using SetNumThreads = void (*)(int);
    if (auto set = reinterpret_cast<SetNumThreads>(dlsym(RTLD_DEFAULT, "omp_set_num_threads"))) set(1);
}

// Runs on the audio thread (or inside Mix_HaltMusic): it only posts.
void OnMusicFinished() {
    MusicStreamEnded();
}

class SdlEngine : public MusicEngine {
public:
    int MidiOutputs() override { return sdl::SoundFontPath().empty() ? 0 : 1; }

    uint32_t LoadStream(FILE* file, bool midi, void** handle) override {
        if (!sdl::MixerAcquire()) {
            std::fclose(file);
            return midi ? mci::ErrCannotLoadDriver : mci::ErrHardware;
        }
        Mix_HookMusicFinished(OnMusicFinished);
        if (midi) LoadOnThisThreadAlone();
        SDL_RWops* source = SDL_RWFromFP(file, SDL_TRUE);
        if (!source) {
            std::fclose(file);
            sdl::MixerRelease();
            return mci::ErrInvalidFile;
        }
        // The mixer owns the source from here, also when it refuses it. A sequencer plays MIDI
        // whatever the file's name; anything else is told by its content.
        Mix_Music* music = Mix_LoadMUSType_RW(source, midi ? MUS_MID : MUS_NONE, 1);
        if (!music) {
            sdl::MixerRelease();
            return mci::ErrInvalidFile;
        }
        *handle = music;
        return 0;
    }
    void FreeStream(void* handle) override {
        if (!handle) return;
        Mix_FreeMusic(static_cast<Mix_Music*>(handle));
        sdl::MixerRelease();
    }
    uint32_t StartStream(void* handle, bool repeat, uint32_t fromMs) override {
        auto* music = static_cast<Mix_Music*>(handle);
        // The synthesiser's gain follows the music volume and at full volume is several times
        // its own default, which clips; the Ogg files already carry their level.
        Mix_VolumeMusic(Mix_GetMusicType(music) == MUS_MID ? kMidiVolume : MIX_MAX_VOLUME);
        if (Mix_PlayMusic(music, repeat ? -1 : 0) != 0) return mci::ErrHardware;
        if (fromMs > 0) Mix_SetMusicPosition(fromMs / 1000.0);  // not every decoder can seek
        return 0;
    }
    void HaltStream() override { Mix_HaltMusic(); }
    // SDL keeps an error buffer for every thread that calls it, and frees it by itself only for
    // the threads it made.
    void ThreadEnds() override { SDL_TLSCleanup(); }
    bool StreamPlaying() override { return Mix_PlayingMusic() != 0; }

    uint32_t CdOpen(CdToc* toc) override { return cd.Open(toc); }
    void CdClose() override { cd.Close(); }
    uint32_t CdPlay(uint32_t fromFrame, uint32_t toFrame) override { return cd.Play(fromFrame, toFrame); }
    void CdStop() override { cd.Stop(); }
    bool CdPlaying() override { return cd.Playing(); }

private:
    sdl::LinuxCdDrive cd;
};

}  // namespace

MusicEngine& sdl::MusicEngineSdl() {
    static SdlEngine engine;
    return engine;
}

}  // namespace plat

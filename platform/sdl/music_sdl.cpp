#include <SDL.h>
#include <SDL_mixer.h>

#include <atomic>
#include <cstdio>
#include <memory>
#include <string>

#include "platform/midi_file.h"
#include "platform/music.h"
#include "platform/music_engine.h"
#include "platform/sdl/cdrom_linux.h"
#include "platform/sdl/midi_sdl.h"
#include "platform/sdl/mixer_sdl.h"
#include "platform/sdl/sdl_backend.h"

namespace plat {

using sdl::MidiPlay;
using sdl::MidiPlaying;
using sdl::MidiPlays;
using sdl::MidiPrepare;
using sdl::MidiRelease;
using sdl::MidiStop;
using sdl::MidiUnavailable;
using sdl::MixerAcquire;
using sdl::MixerRelease;
using sdl::SoundFontPath;

namespace {

// The play the mixer's own player plays or played last.
std::atomic<uint32_t> g_oggPlay{0};

// Runs on the audio thread (or inside Mix_HaltMusic): it only posts.
void OnMusicFinished() {
    MusicStreamEnded(g_oggPlay.load());
}

// What an open device holds: an Ogg piece for the mixer's own player, or a MIDI piece for ours.
struct Stream {
    Mix_Music* music = nullptr;
    std::shared_ptr<const MidiPiece> midi;
    std::string name;
};

class SdlEngine : public MusicEngine {
public:
    // The engine is a static, so this runs as the process ends. The mixer's callbacks reach the
    // engine and the message queue: they stop first, and the piece with them. The soundfont's
    // reader is stopped and waited for, and the disc's watcher stops with the drive, a member.
    ~SdlEngine() override {
        if (sdl::MixerEnd()) MidiStop();
        sdl::MidiEnd();
    }
    int MidiOutputs() override { return SoundFontPath().empty() || MidiUnavailable() ? 0 : 1; }

    uint32_t LoadMidi(const std::string& name, std::shared_ptr<const MidiPiece> piece,
                      void** handle) override {
        if (!MixerAcquire()) return mci::ErrCannotLoadDriver;
        // The soundfont is read once, in the background.
        MidiPrepare();
        auto stream = std::make_unique<Stream>();
        stream->midi = std::move(piece);
        stream->name = name;
        *handle = stream.release();
        return 0;
    }
    uint32_t LoadOgg(FILE* file, void** handle) override {
        if (!MixerAcquire()) {
            std::fclose(file);
            return mci::ErrHardware;
        }
        Mix_HookMusicFinished(OnMusicFinished);
        SDL_RWops* source = SDL_RWFromFP(file, SDL_TRUE);
        if (!source) {
            std::fclose(file);
            MixerRelease();
            return mci::ErrInvalidFile;
        }
        // The mixer owns the source from here, also when it refuses it; it tells the file's kind
        // by its content.
        auto stream = std::make_unique<Stream>();
        stream->music = Mix_LoadMUSType_RW(source, MUS_NONE, 1);
        if (!stream->music) {
            MixerRelease();
            return mci::ErrInvalidFile;
        }
        *handle = stream.release();
        return 0;
    }
    void FreeStream(void* handle) override {
        if (!handle) return;
        auto* stream = static_cast<Stream*>(handle);
        if (stream->music) Mix_FreeMusic(stream->music);
        if (stream->midi && MidiPlays(stream->midi.get())) MidiStop();
        delete stream;
        MixerRelease();
    }
    uint32_t StartStream(void* handle, bool repeat, uint32_t fromMs, uint32_t play) override {
        auto* stream = static_cast<Stream*>(handle);
        if (stream->midi) {
            if (MidiUnavailable()) return mci::ErrCannotLoadDriver;
            Mix_HaltMusic();
            MidiPlay(stream->midi, stream->name, fromMs, play);
            return 0;
        }
        MidiRelease();
        g_oggPlay = play;
        Mix_VolumeMusic(MIX_MAX_VOLUME);  // the Ogg files carry their level
        if (Mix_PlayMusic(stream->music, repeat ? -1 : 0) != 0) return mci::ErrHardware;
        if (fromMs > 0) Mix_SetMusicPosition(fromMs / 1000.0);  // not every decoder can seek
        return 0;
    }
    void HaltStream() override {
        Mix_HaltMusic();
        MidiStop();
    }
    // SDL keeps an error buffer for every thread that calls it, and frees it by itself only for
    // the threads it made.
    void ThreadEnds() override { SDL_TLSCleanup(); }
    bool StreamPlaying() override { return Mix_PlayingMusic() != 0 || MidiPlaying(); }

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

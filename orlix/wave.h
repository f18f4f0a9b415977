#pragma once
// Short RIFF WAVE sounds in numbered slots, played through the platform's wave voices: up to four
// instances of a wave sound at once, once or looping.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/audio.h"
#include "platform/types.h"

// The sound back end in use.
enum : int32_t {
    kSoundNotInitialised = 0,
    kSoundSingleVoice = 1,  // one sound at a time
    kSoundWaveMix = 2,      // never available here
    kSoundVoices = 3,
    kSoundNone = -1,
};

constexpr int32_t kMaxWaveSlots = 1024;

struct WaveSlot {
    int32_t instances = 0;       // 0 = free
    std::vector<uint8_t> image;  // the whole RIFF file
    int32_t pan = 0;
    int32_t volume = 0;
    int32_t fromFile = 0;
    int32_t nextBuffer = 0;
    plat::Voice buffers[4] = {};
    uint32_t frequency = 0;  // as created; 0 when reading it failed
};

struct WaveChannel {
    int32_t slot = -1;  // -1 = free
    int32_t looping = 0;
};

// What the parser found inside one RIFF image; pointers into it.
struct RiffChunks {
    const uint8_t* format = nullptr;
    uint32_t formatSize = 0;
    const uint8_t* data = nullptr;
    uint32_t dataSize = 0;
};
// Finds the "fmt " and "data" chunks of a RIFF WAVE image, never reading outside [image, image +
// size): a chunk that claims to run past the end is cut at the end.
bool FindRiffChunks(const uint8_t* image, size_t size, RiffChunks* out);
// The format fields of a "fmt " chunk (14 bytes or more).
plat::WaveFormat ReadWaveFormat(const uint8_t* format, uint32_t size);

int32_t OrlixWaveInit(void* instance, plat::Hwnd window);
int32_t OrlixWaveLoad(const char* name, int32_t fromFile, int32_t slot, int32_t maximum);
int32_t OrlixWavePlay(int32_t slot, uint32_t flags);  // flags bit 0: loop
void OrlixWaveStop(int32_t slot, int32_t instance);   // instance -1: all
void OrlixFreeWave(int32_t slot);
void OrlixWaveFreeAll();
void OrlixWaveEnd();
void OrlixWaveActivate(bool active);
bool OrlixWaveSetVolume(int32_t slot, int32_t volume, int32_t buffer);
bool OrlixWaveSetPan(int32_t slot, int32_t pan, int32_t buffer);
void OrlixWaveSetFrequency(int32_t slot, int32_t buffer, uint32_t frequency);
uint32_t OrlixWaveGetFrequency(int32_t slot, int32_t buffer);
bool OrlixWaveIsPlaying(int32_t slot, int32_t buffer);
void WaveMixPump();

namespace Orlix {

class GWave {
public:
    GWave() = default;
    ~GWave() { Free(); }
    GWave(const GWave&) = delete;
    GWave& operator=(const GWave&) = delete;

    // 1 when loaded. instance names the module of wave resources (none here: files only).
    int32_t Load(void* instance, plat::Hwnd window, const char* name, int32_t fromFile, int32_t maximum);
    void Free();
    // -1 when not loaded or without sound; else the instance used.
    int32_t Play(uint32_t flags);

    int32_t loaded = 0;
    int32_t slot = 0;
    int32_t soundOk = 1;
};

}  // namespace Orlix

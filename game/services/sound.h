#pragma once
// The sound manager: effects and music pieces by number, music in the mode the settings ask for.
#include <cstdint>
#include <memory>

#include "platform/types.h"

namespace Orlix {
class GWave;
class GMci;
class Vox;
}  // namespace Orlix

using SoundEffect = int32_t;  // 0 to 22, the index in the effect file list
using BgmNumber = int32_t;    // 0 to 13, the index in the music file lists; CD track n + 2

// The value of the BGM setting; anything else acts as off.
enum BgmMode : int32_t { kBgmOff = 0, kBgmMidi = 1, kBgmOgg = 2, kBgmCd = 3 };

class VumiSound {
public:
    static constexpr int32_t kEffects = 23;
    static constexpr int32_t kPieces = 14;

    VumiSound();
    ~VumiSound();
    VumiSound(const VumiSound&) = delete;
    VumiSound& operator=(const VumiSound&) = delete;

    // While SOUND is 1: plays once (loop 0) or looping (1); true unless the library refused.
    bool PlaySe(SoundEffect effect, int32_t loop = 0);
    // Starts a looping effect unless it already loops.
    bool StartSeLoop(SoundEffect effect);
    // While SOUND is 1: stops every instance and clears the loop mark.
    bool StopSe(SoundEffect effect);
    // Switches the music; -1 restarts the current piece. False only when the Ogg player cannot start.
    bool PlayBgm(BgmNumber piece);
    // Stops the music (-1: the current piece). Always true.
    bool StopBgm(BgmNumber piece);
    // The device whose completion notices restart the music; 0 when none.
    uint16_t GetBgmDeviceId();
    // Starts the Ogg player; a failure is shown in a box owned by owner.
    bool LoadVox(plat::Hwnd owner);

    // Makes the Ogg player; the built-in one unless a test puts another in.
    using VoxFactory = Orlix::Vox* (*)();
    static VoxFactory voxFactory;

    static const char* const kEffectFiles[kEffects];
    static const char* const kMidiFiles[kPieces];
    static const char* const kOggFiles[kPieces];

    plat::Hwnd notifyWindow = nullptr;
    Orlix::GWave* effects[kEffects] = {};
    Orlix::GMci* music[kPieces] = {};
    std::unique_ptr<Orlix::GMci> cd;
    uint8_t looping[kEffects] = {};
    bool voxLibrary = false;  // the Ogg player has been started
    int32_t current = -1;
};

/*
 * Plays effects and background music by number. The constructor loads one wave per effect and
 * makes one sequencer device per MIDI piece, while the Ogg player and the CD device start when
 * their mode needs them. PlayBgm, StopBgm and GetBgmDeviceId read g_config.bgm afresh at each call
 * to pick the back end, and share current, the piece last asked for, or -1 for none. Requests that
 * the settings turn off, or whose number is out of range, count as success.
 */
#include "game/services/sound.h"

#include "orlix/app.h"
#include "orlix/mci.h"
#include "orlix/vox.h"
#include "orlix/wave.h"
#include "platform/message_box.h"
#include "settings/config.h"

namespace {
// The Ogg player, one per process; null until the Ogg mode first starts it.
Orlix::Vox* g_vox = nullptr;
}  // namespace
VumiSound::VoxFactory VumiSound::voxFactory = CreateVox;

// The position is the effect number that callers pass, so the order must not change: the ship's
// wave asks for 7, malthen_wave.wav.
const char* const VumiSound::kEffectFiles[kEffects] = {
    "se/bomb00.wav",     "se/bomb01.wav",      "se/switch00.wav",    "se/warning.wav",
    "se/fire.wav",       "se/boss_bomb.wav",   "se/decide.wav",      "se/malthen_wave.wav",
    "se/clush.wav",      "se/device2.wav",     "se/click.wav",       "se/tracinglaser.wav",
    "se/enemy_shot.wav", "se/warps.wav",       "se/get.wav",         "se/enemylaser.wav",
    "se/damage.wav",     "se/laserready.wav",  "se/noise_short.wav", "se/noise_short2.wav",
    "se/noise_long.wav", "se/vovizerorod.wav", "se/noise_min.wav",
};

const char* const VumiSound::kMidiFiles[kPieces] = {
    "bgm/selectplayer.mid", "bgm/NetworkRoot.mid",     "bgm/Cracking.mid",    "bgm/result.mid",
    "bgm/chaos3.mid",       "bgm/SheNeverWakesUp.mid", "bgm/roam.mid",        "bgm/mirage.mid",
    "bgm/Cracking2.mid",    "bgm/mebius3.mid",         "bgm/eschatology.mid", "bgm/GoddessDoesntSmileUs.mid",
    "bgm/ending.mid",       "bgm/twinz.mid",
};

// The order must match kMidiFiles, because the same piece number is used in either mode.
const char* const VumiSound::kOggFiles[kPieces] = {
    "bgm/selectplayer.ogg", "bgm/NetworkRoot.ogg",     "bgm/Cracking.ogg",    "bgm/result.ogg",
    "bgm/chaos3.ogg",       "bgm/SheNeverWakesUp.ogg", "bgm/roam.ogg",        "bgm/mirage.ogg",
    "bgm/Cracking2.ogg",    "bgm/mebius3.ogg",         "bgm/eschatology.ogg", "bgm/GoddessDoesntSmileUs.ogg",
    "bgm/ending.ogg",       "bgm/twinz.ogg",
};

namespace {

bool ValidEffect(SoundEffect e) {
    return e >= 0 && e < VumiSound::kEffects;
}
// The constructor opens the sequencers by this answer, and PlayBgm and StopBgm leave them open by
// it, so the setting must hold still while a VumiSound exists.
bool Preloading() {
    return g_config.soundPreload == 1;
}

plat::Hwnd MainWindow() {
    return g_app != nullptr && g_app->mainWindow != nullptr ? g_app->mainWindow->hwnd : nullptr;
}

}  // namespace

VumiSound::VumiSound() : cd(std::make_unique<Orlix::GMci>()) {
    void* instance = g_app != nullptr ? g_app->instance : nullptr;
    for (int i = 0; i < kEffects; ++i) {
        effects[i] = new Orlix::GWave;
        effects[i]->Load(instance, MainWindow(), kEffectFiles[i], 1, -1);
        looping[i] = 0;
    }
    for (int i = 0; i < kPieces; ++i) {
        music[i] = new Orlix::GMci;
        if (Preloading()) music[i]->Open("sequencer", kMidiFiles[i]);
    }
    voxLibrary = false;
    // The result is dropped here: on failure voxLibrary stays false, and the next PlayBgm tries
    // again and turns the music off if that fails too.
    if (g_config.bgm == kBgmOgg) LoadVox(nullptr);
    current = -1;
}

VumiSound::~VumiSound() {
    for (Orlix::GWave*& e : effects) {
        delete e;
        e = nullptr;
    }
    for (Orlix::GMci*& m : music) {
        m->Close();
        delete m;
        m = nullptr;
    }
    if (g_vox != nullptr) {
        g_vox->Close();
        g_vox->Release();
        g_vox = nullptr;
    }
    voxLibrary = false;
    cd.reset();
}

bool VumiSound::PlaySe(SoundEffect effect, int32_t loop) {
    if (g_config.sound != 1 || !ValidEffect(effect)) return true;
    return effects[effect]->Play(loop == 1 ? 1u : 0u) != 0;
}

// The mark in looping lets a caller ask again frame after frame: until StopSe clears it, further
// calls start nothing and return true.
bool VumiSound::StartSeLoop(SoundEffect effect) {
    if (g_config.sound != 1 || !ValidEffect(effect) || looping[effect] != 0) return true;
    looping[effect] = 1;
    return PlaySe(effect, 1);
}

bool VumiSound::StopSe(SoundEffect effect) {
    if (g_config.sound != 1 || !ValidEffect(effect)) return true;
    if (effects[effect]->loaded) OrlixWaveStop(effects[effect]->slot, -1);
    looping[effect] = 0;
    return true;
}

// For -1 the stopped piece moves into n and current becomes -1, so the test against current lets
// it start again: with current 3, n becomes 3, 3 differs from -1, piece 3 plays and current is 3
// once more. With no current piece both stay -1 and nothing starts.
bool VumiSound::PlayBgm(BgmNumber n) {
    if (n < -1 || n >= kPieces) return true;  // no such piece
    switch (g_config.bgm) {
        case kBgmMidi: {
            if (current != -1) {
                music[current]->SendCommand(MCI_STOP, false);
                if (!Preloading()) music[current]->Close();
            }
            if (n == -1) {
                n = current;
                current = -1;
            }
            // The piece that was playing is only stopped: asking for it again is a toggle.
            if (n != current && n != -1) {
                Orlix::GMci& m = *music[n];
                // MCI_NOTIFY makes MCI post a message to the callback window when the piece ends;
                // without a window no notice is asked for.
                if (notifyWindow != nullptr) {
                    m.params.callback = notifyWindow;
                    m.pendingFlags |= MCI_NOTIFY;
                }
                if (!Preloading()) m.Open("sequencer", kMidiFiles[n]);
                // A preloaded device was only stopped and keeps its position, so the start is
                // given explicitly.
                m.params.from = 0;
                m.pendingFlags |= MCI_FROM;
                m.SendCommand(MCI_PLAY, false);
            }
            current = n;
            return true;
        }
        case kBgmOgg: {
            if (!voxLibrary && !LoadVox(nullptr)) {
                // Without a player the music stays off for the rest of the run (and in Config.inf).
                current = -1;
                g_config.bgm = kBgmOff;
                return false;
            }
            if (current != -1) {
                g_vox->Stop();
                g_vox->Close();
            }
            if (n == -1) {
                n = current;
                current = -1;
            }
            if (n != current && n != -1) {
                g_vox->Load(kOggFiles[n]);
                g_vox->Play();
            }
            current = n;
            return true;
        }
        case kBgmCd: {
            if (cd->deviceId == 0) cd->Open("CDAudio", nullptr);
            if (n == -1) {
                n = current;
                current = -1;
            }
            if (n == -1) return true;  // nothing to restart
            // The track's span is asked first, so the queries cannot take the play's flags.
            const uint32_t from = cd->Status(MCI_STATUS_ITEM | MCI_TRACK, MCI_STATUS_POSITION, n + 2);
            // Piece n is track n + 2 and ends where the next track starts: piece 3 plays from the
            // start of track 5 to the start of track 6.
            const uint32_t to = cd->Status(MCI_STATUS_ITEM | MCI_TRACK, MCI_STATUS_POSITION, n + 3);
            if (notifyWindow != nullptr) {
                cd->params.callback = notifyWindow;
                cd->pendingFlags |= MCI_NOTIFY;
            }
            cd->params.from = from;
            cd->params.to = to;
            cd->pendingFlags |= MCI_FROM | MCI_TO;
            cd->SendCommand(MCI_PLAY, false);
            current = n;
            return true;
        }
        default:
            // With music off the number is still kept, so PlayBgm(-1) starts that piece once a
            // mode is chosen.
            current = n;
            return true;
    }
}

// A MIDI piece has its own device, so n selects what is stopped; in Ogg and CD mode the single
// player stops for whichever valid n is given. Either way current ends at -1.
bool VumiSound::StopBgm(BgmNumber n) {
    if (n == -1) n = current;
    if (n < -1 || n >= kPieces) return true;
    if (n != -1) {
        switch (g_config.bgm) {
            case kBgmMidi:
                music[n]->SendCommand(MCI_STOP, false);
                if (!Preloading()) music[n]->Close();
                break;
            case kBgmOgg:
                if (g_vox != nullptr) {
                    g_vox->Stop();
                    g_vox->Close();
                }
                break;
            case kBgmCd:
                cd->Close();
                break;
            default:
                break;
        }
    }
    current = -1;
    return true;
}

// The CD is opened here if need be, so asking can itself start the device; the Ogg player is no
// MCI device and gives 0.
uint16_t VumiSound::GetBgmDeviceId() {
    switch (g_config.bgm) {
        case kBgmMidi:
            return current >= 0 && current < kPieces ? music[current]->deviceId.load() : 0;
        case kBgmCd:
            if (cd->deviceId == 0) cd->Open("CDAudio", nullptr);
            return cd->deviceId;
        default:
            return 0;
    }
}

// May be called repeatedly: once voxLibrary is set it returns true without making a second player,
// while after a failure the next call tries again and can show the box again.
bool VumiSound::LoadVox(plat::Hwnd owner) {
    if (!voxLibrary) {
        // The player is built in; it fails only when the system cannot play music at all.
        g_vox = voxFactory != nullptr ? voxFactory() : nullptr;
        if (g_vox == nullptr) {
            plat::MessageBox(owner, "DLLの読み込みに失敗しました。", "ZORVEK/MALTHEN", plat::kMbOk);
            return false;
        }
        voxLibrary = true;
    }
    return true;
}
